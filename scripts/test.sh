#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Starts a silent sound server
# when none runs, so the speech tests hear the real engine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
if ! pactl info >/dev/null 2>&1; then
    pulseaudio -D --exit-idle-time=-1 -n \
        --load="module-null-sink sink_name=null" \
        --load=module-native-protocol-unix >/dev/null 2>&1 || true
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
cd build
# The soak test (label soak) takes a minute or more; CI runs it on its own: ctest -L soak.
ctest --output-on-failure -j2 -LE soak
