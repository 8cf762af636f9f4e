#!/usr/bin/env bash
# Takes docs/mainwindow.png (the main window as it opens) and docs/displaymode.png (a list
# shown in display mode, with a search match selected), under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
command -v xwd >/dev/null || need+=(x11-apps)
command -v xwdtopnm >/dev/null || need+=(netpbm)
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
command -v xdotool >/dev/null || need+=(xdotool)
if ((${#need[@]})); then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
[ -x build/bin/Vokaru ] || bash scripts/build.sh
xvfb-run -a -s "-screen 0 640x480x24 -dpi 96" bash -c '
    build/bin/Vokaru & pid=$!
    sleep 3
    xwd -silent -name Vokaru | xwdtopnm 2>/dev/null | pnmtopng > docs/mainwindow.png
    # Clicks at points of the window: 設定, then 試験or表示 in the dialog, its box away,
    # then 高校1年(d), a search text and 検索.
    main=$(xdotool search --name "^Vokaru\$" | head -1)
    xdotool mousemove --window "$main" 391 312 click 1
    sleep 1
    xdotool mousemove --window "$(xdotool search --name "^設定\$" | head -1)" 53 116 click 1
    sleep 1
    xdotool key Return
    sleep 1
    xdotool mousemove --window "$main" 347 28 click 1
    sleep 1
    xdotool mousemove --window "$main" 206 313 click 1
    xdotool type --delay 50 act
    xdotool mousemove --window "$main" 289 311 click 1
    sleep 1
    xdotool mousemove --window "$main" 289 311 click 1
    sleep 1
    xwd -silent -id "$main" | xwdtopnm 2>/dev/null | pnmtopng > docs/displaymode.png
    kill $pid'
echo "docs/mainwindow.png docs/displaymode.png"
