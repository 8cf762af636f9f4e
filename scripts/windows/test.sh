#!/usr/bin/env bash
# Builds for Windows (build.sh) and runs the Windows tests with CTest under Wine on a virtual
# display (Xvfb), with a silent sound server of the run's own that the tests play into and
# record from. Tests labelled posix are Linux-only and not built for Windows; ctest lists
# what runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/windows/build.sh
export WINEPREFIX="${VOKARU_WINEPREFIX:-/var/cache/vokaru/wineprefix}"
# A free display number, chosen by Xvfb itself.
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
sound="$(mktemp -d)"
source scripts/windows/silent-sink.sh
trap 'kill "$xvfb" 2>/dev/null || true; wineserver -k 2>/dev/null || true; stop_silent_sink
    rm -rf "$displayfile" "$sound"' EXIT
start_silent_sink "$sound"
for _ in $(seq 50); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfile")"
# Makes the Wine prefix once, then keeps one Wine server for the whole run: programs that
# start side by side with a server that is still starting can hang.
VOKARU_QT_PREFIX="$(cat build-windows/qt-prefix)" bash scripts/windows/wine-run.sh cmd /c ver >/dev/null
wineserver -w
wineserver -p
cd build-windows/x64
ctest --output-on-failure -LE soak "$@"
