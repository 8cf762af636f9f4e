#!/usr/bin/env bash
# Cross-builds Vokaru.exe, Vokaru_Installer.exe and the tests for 64-bit Windows into
# build-windows/ (the program folder is build-windows/x64/bin). Qt for MinGW and the voices'
# engines come from build-qt.sh and build-voices.sh (built once, then taken from their
# caches); the word lists are converted by a listgen built for this machine.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
# Everything the Windows build needs, on its own on a fresh machine (the Linux set-up is
# not needed first).
bash scripts/windows/deps.sh
qt="$(bash scripts/windows/build-qt.sh | tail -n1)"
voices="$(bash scripts/windows/build-voices.sh | tail -n1)"
jobs="${JOBS:-2}"
# Qt's Japanese texts (buttons, menus) are the same file on every platform: Debian's.
install -D -m 644 /usr/share/qt6/translations/qtbase_ja.qm "$qt/translations/qtbase_ja.qm"

cmake -S . -B build-windows/host -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVOKARU_HOST_TOOLS_ONLY=ON >/dev/null
cmake --build build-windows/host --target listgen --parallel "$jobs"

cmake -S . -B build-windows/x64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/mingw-toolchain.cmake" \
    -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DVOKARU_LISTGEN="$root/build-windows/host/data/listgen" -DVOKARU_BUILD_BENCH=OFF \
    -DVOKARU_VOICES_PREFIX="$voices" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/env;VOKARU_QT_PREFIX=$qt;$root/scripts/windows/wine-test.sh"
cmake --build build-windows/x64 --parallel "$jobs"
echo "$qt" >build-windows/qt-prefix
echo "$voices" >build-windows/voices-prefix
