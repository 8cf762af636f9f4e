#!/usr/bin/env bash
# Installs with apt-get what the Windows build and its tests need on Debian 12: MinGW-w64,
# Wine, Debian's Qt host tools, Open JTalk's dictionary and Debian's open_jtalk and flite
# (the tests compare the Windows voices with them), PulseAudio for a silent sound server,
# and the sources of qt6-base and the voices' engines (a deb-src line for bookworm main is
# added beside the existing apt source), and the Japanese voice (fetch-voice.sh).
set -euo pipefail
bash "$(dirname "$0")/../deb-src.sh"
pkgs=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 g++ cmake ninja-build dpkg-dev
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n wine64 wine xvfb xauth python3
    locales fonts-noto-cjk make open-jtalk open-jtalk-mecab-naist-jdic flite
    pulseaudio pulseaudio-utils)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
# A Japanese user under Wine (code page 932) needs the locale.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
    sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen
fi
bash "$(dirname "$0")/../fetch-voice.sh"
