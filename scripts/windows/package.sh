#!/usr/bin/env bash
# Makes dist/Vokaru-windows-x64.zip: the program folder a learner unzips anywhere they can
# write and starts by double-clicking Vokaru.exe. Everything sits in that one folder, since
# the installer copies only its files: the two programs, the eight word lists, the Qt and
# MinGW DLLs they load (found by reading their imports), Qt's platform plugin, the Japanese
# voice and Open JTalk's dictionary, the licence notices of Qt, the MinGW runtime and the
# voices. Binaries are stripped.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/windows/build.sh
qt="$(cat build-windows/qt-prefix)"
voices="$(cat build-windows/voices-prefix)"
bin=build-windows/x64/bin
gcc_dir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
search=("$qt/bin" "$gcc_dir" /usr/x86_64-w64-mingw32/lib)

stage=dist/Vokaru
rm -rf "$stage" dist/Vokaru-windows-x64.zip
mkdir -p "$stage/licences"
cp "$bin/Vokaru.exe" "$bin/Vokaru_Installer.exe" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/"
lists=("$bin"/*.dat)
if ((${#lists[@]} != 8)); then
    echo "package.sh: expected the eight word lists in $bin, found ${#lists[@]}" >&2
    exit 1
fi
cp "${lists[@]}" "$stage/"
# The Japanese voice and Open JTalk's dictionary, beside the program like everything else.
cp "$bin/nitech_jp_atr503_m001.htsvoice" "$bin/nitech_jp_atr503_m001.COPYING" "$stage/"
cp "$bin"/{char.bin,matrix.bin,sys.dic,unk.dic} "$stage/"

# The DLLs the programs and the plugin import, and theirs in turn; system DLLs stay out.
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=("$stage/Vokaru.exe" "$stage/Vokaru_Installer.exe" "$stage/qwindows.dll")
while ((${#queue[@]})); do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    while read -r dll; do
        [[ -e "$stage/$dll" ]] && continue
        for dir in "${search[@]}"; do
            if [[ -f "$dir/$dll" ]]; then
                cp "$dir/$dll" "$stage/"
                queue+=("$stage/$dll")
                break
            fi
        done
    done < <(imports "$file")
done
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll
# Qt's Japanese buttons and menus, found beside the program.
cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/"

cp /usr/share/doc/libqt6core6/copyright "$stage/licences/Qt.txt"
cp /usr/share/common-licenses/LGPL-3 "$stage/licences/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/licences/GPL-3.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/MinGW-GCC-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/MinGW-w64.txt"
# flite and Open JTalk are inside Vokaru.exe; the dictionary is Open JTalk's NAIST-jdic.
for notice in "$voices"/notices/*.COPYING; do
    cp "$notice" "$stage/licences/$(basename "$notice" .COPYING).txt"
done

# Every Japanese name (the lists) marked as UTF-8, or Windows unpacks it in its OEM code page.
python3 scripts/windows/zipfolder.py make dist/Vokaru-windows-x64.zip "$stage"
echo "dist/Vokaru-windows-x64.zip: $(du -h dist/Vokaru-windows-x64.zip | cut -f1)"
