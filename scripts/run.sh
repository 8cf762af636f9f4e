#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vokaru from build/bin/ with the shipped lists.
# Without a display it runs under a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh --programs
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/Vokaru
else
    exec xvfb-run -a build/bin/Vokaru
fi
