#!/usr/bin/env bash
# Configures and builds into build/; the program folder is build/bin/.
# With --programs only Vokaru, Vokaru_Installer and what lies beside them (lists, voice) are
# built, not the tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
parts=(-DVOKARU_BUILD_TESTS=ON -DVOKARU_BUILD_BENCH=ON)
[[ "${1:-}" == --programs ]] && parts=(-DVOKARU_BUILD_TESTS=OFF -DVOKARU_BUILD_BENCH=OFF)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${parts[@]}" "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)"
