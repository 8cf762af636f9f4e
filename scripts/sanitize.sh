#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang) into
# build-asan/ and runs every test there; any report, leaks included, fails the run.
# Arguments go to ctest (for example -R listfile); the soak test (label soak) is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVOKARU_SANITIZE=ON -DVOKARU_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
source scripts/silent-sound.sh
start_silent_sound
trap stop_silent_sound EXIT
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp:print_suppressions=0
cd build-asan
ctest --output-on-failure -j2 -LE soak "$@"
