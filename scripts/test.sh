#!/usr/bin/env bash
# Installs what is missing, builds everything (programs, tests, benchmarks) and runs every
# test. Starts a silent sound server when none runs, so the speech tests hear the real
# engine, and stops it again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
source scripts/silent-sound.sh
start_silent_sound
trap stop_silent_sound EXIT
cd build
# The soak test (label soak) takes a minute or more; CI runs it on its own: ctest -L soak.
ctest --output-on-failure -j2 -LE soak
