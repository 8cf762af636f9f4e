#!/usr/bin/env bash
# Runs a Windows program of this build under Wine, as CMake's CMAKE_CROSSCOMPILING_EMULATOR
# and the scripts do: Qt's and MinGW's DLLs on the search path, a Japanese user (code page
# 932), a prefix of the build's own with a Japanese face for the dialogs.
# Environment: VOKARU_QT_PREFIX (the Qt for MinGW; unset for a program folder that carries
# its own DLLs, as the zip does), VOKARU_WINEPREFIX (default: under /var/cache/vokaru).
# A display (DISPLAY) must be set for programs with windows.
set -euo pipefail
export WINEPREFIX="${VOKARU_WINEPREFIX:-/var/cache/vokaru/wineprefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer prompts, no menu entries on the build machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=ja_JP.UTF-8
unset QT_QPA_PLATFORM
unset QT_PLUGIN_PATH WINEPATH
if [[ -n "${VOKARU_QT_PREFIX:-}" ]]; then
    winpath() { printf 'Z:%s' "${1//\//\\}"; }
    gcc_dir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
    export WINEPATH="$(winpath "$VOKARU_QT_PREFIX/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
    export QT_PLUGIN_PATH="$(winpath "$VOKARU_QT_PREFIX/plugins")"
fi

if [[ ! -f "$WINEPREFIX/.vokaru-ready" ]]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v 'MS Shell Dlg' /t REG_SZ /d 'Noto Sans CJK JP' /f >/dev/null 2>&1
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v 'MS Shell Dlg 2' /t REG_SZ /d 'Noto Sans CJK JP' /f >/dev/null 2>&1
    wineserver -w
    # Wine links the user's Desktop and document folders to the home folder of this machine;
    # shortcuts made by tests stay inside the prefix instead.
    for link in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos,Templates}; do
        if [[ -L "$link" ]]; then
            rm "$link"
            mkdir "$link"
        fi
    done
    touch "$WINEPREFIX/.vokaru-ready"
fi
exec wine "$@"
