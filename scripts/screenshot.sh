#!/usr/bin/env bash
# Takes docs/mainwindow.png: the main window as it opens, under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
command -v xwd >/dev/null || need+=(x11-apps)
command -v xwdtopnm >/dev/null || need+=(netpbm)
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
if ((${#need[@]})); then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
[ -x build/bin/Vokaru ] || bash scripts/build.sh
xvfb-run -a -s "-screen 0 640x480x24 -dpi 96" bash -c '
    build/bin/Vokaru & pid=$!
    sleep 3
    xwd -silent -name Vokaru | xwdtopnm 2>/dev/null | pnmtopng > docs/mainwindow.png
    kill $pid'
echo "docs/mainwindow.png"
