#!/usr/bin/env bash
# Takes dist/Vokaru-windows-x64.zip as a learner would, under Wine on a virtual display:
# unzips it into a fresh folder, starts Vokaru.exe there, answers a whole test on 中学1年 by
# keyboard and checks that the list was written back in code page 932 and that its speech
# was heard on a silent sound server of the run's own (recorded from the sink's monitor);
# then runs the
# installer from the same folder and starts the installed program through the desktop
# shortcut it made. With --screenshot it also writes docs/mainwindow-windows.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
[[ -f dist/Vokaru-windows-x64.zip ]] || bash scripts/windows/package.sh
command -v xdotool >/dev/null && command -v xwdtopnm >/dev/null && command -v xwd >/dev/null \
    || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq xdotool netpbm x11-apps >/dev/null

export VOKARU_WINEPREFIX="$(mktemp -d /tmp/vokaru-wine.XXXXXX)"
work="$(mktemp -d /tmp/vokaru-smoke.XXXXXX)"
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
sound="$(mktemp -d /tmp/vokaru-sound.XXXXXX)"
source "$root/scripts/windows/silent-sink.sh"
cleanup() {
    WINEPREFIX="$VOKARU_WINEPREFIX" wineserver -k 2>/dev/null || true
    kill "$xvfb" "${recorder:-}" 2>/dev/null || true
    stop_silent_sink
    rm -rf "$work" "$VOKARU_WINEPREFIX" "$displayfile" "$sound"
}
trap cleanup EXIT
start_silent_sink "$sound"
for _ in $(seq 50); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfile")"
unset VOKARU_QT_PREFIX
wine() { bash "$root/scripts/windows/wine-run.sh" "$@"; }
fail() { echo "smoke.sh: $*" >&2; exit 1; }
# Waits up to 60 s for a window with exactly this title; prints its id.
window() {
    local id
    for _ in $(seq 120); do
        id="$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)" && [[ -n "$id" ]] \
            && { echo "$id"; return; }
        sleep 0.5
    done
    fail "no window \"$1\""
}

# The stretches of sound in a recording (16 kHz): 10 ms windows louder than -40 dBFS, apart
# by at least 0.3 s of quiet. Prints their number, the seconds of sound and the length of
# the first.
stretches() {
    od -An -v -td2 -w320 "$1" | awk '
        { e = 0; for (i = 1; i <= NF; i++) e += $i * $i; rms = sqrt(e / NF) }
        rms > 328 { if (quiet >= 30 || !n) { n++; if (n == 2) first = last - begin; begin = NR }
            quiet = 0; last = NR; l++; next }
        { quiet++ }
        END { if (n == 1) first = last - begin; printf "%d %.1f %.2f\n", n, l / 100, (first + 1) / 100 }'
}
# The prompt as Debian's Open JTalk says it lasts 2.04 s.
wholePrompt() { awk -v s="$1" 'BEGIN { exit !(s >= 1.9 && s <= 2.3) }'; }

# Unpacked by the zip format's rule on names, as Windows' Extract All and 7-Zip do: a name
# not marked as UTF-8 would come out garbled (it fails here).
python3 scripts/windows/zipfolder.py extract dist/Vokaru-windows-x64.zip "$work" \
    || fail "the zip does not unpack under its names on Windows"
folder="$work/Vokaru"
for name in 中学1年 中学2年 中学3年 高校1年 高校2年 高校3年 特別1 特別2; do
    [[ -f "$folder/$name.dat" ]] || fail "$name.dat is not in the unpacked zip under its name"
done
if [[ -d dist/Vokaru ]]; then
    diff <(cd dist/Vokaru && find . | sort) <(cd "$folder" && find . | sort) \
        || fail "the unpacked zip's names differ from the packaged folder's"
fi
list="$folder/中学1年.dat"
# Every word marked right beforehand, so that the test's write-back changes the file (the
# answers typed are "1": wrong three times in four, never all ten right but by a chance
# of one in a million); with the flags left at 0, ten wrong answers write the same bytes.
LC_ALL=C sed -i 's/,0\r$/,1\r/' "$list"
before="$(md5sum <"$list")"
lines="$(wc -l <"$list")"

# Speech on (English shown, test mode), as the settings dialog would save it.
printf 'False,True,True,1\r\n' >"$folder/EJSW"
parec -d null.monitor --rate=16000 --channels=1 --format=s16le >"$sound/heard.raw" &
recorder=$!
(cd "$folder" && wine Vokaru.exe) &
disown
main="$(window Vokaru)"
sleep 2
if [[ "${1:-}" == --screenshot ]]; then
    xwd -silent -id "$main" | xwdtopnm 2>/dev/null | pnmtopng >docs/mainwindow-windows.png
fi
xdotool windowfocus --sync "$main"
xdotool type --delay 100 a
sleep 5
# Each answer is spoken about: the word, the verdict and its pause take about 3 s, keys
# pressed meanwhile are not taken.
for _ in $(seq 10); do
    xdotool type 1
    sleep 5
done
# The tenth answer's pause, the summary and the write-back may still be running under a
# slow Wine.
for _ in $(seq 120); do [[ "$(md5sum <"$list")" != "$before" ]] && break; sleep 1; done
if [[ "$(md5sum <"$list")" == "$before" ]]; then
    xwd -silent -id "$main" | xwdtopnm 2>/dev/null | pnmtopng >"$root/dist/smoke-failed.png" || true
    fail "the list was not written back after the test (the window: dist/smoke-failed.png)"
fi
iconv -f CP932 -t UTF-8 "$list" >/dev/null || fail "the list is not valid code page 932"
[[ "$(wc -l <"$list")" == "$lines" ]] || fail "the list lost or gained lines"
grep -q $'\r$' "$list" || fail "the list lost its CR LF"
# What was said: the prompt, then each question's word and verdict, and the summary.
kill "$recorder"
echo "smoke.sh: recorded $(stat -c %s "$sound/heard.raw") bytes"
read -r stretches loud first < <(stretches "$sound/heard.raw")
echo "smoke.sh: heard $stretches stretches of speech, $loud s in all, the first $first s"
wholePrompt "$first" || fail "the first sound lasted $first s: not the whole prompt"
((stretches >= 21)) || fail "heard $stretches stretches of speech, not the prompt and ten words and verdicts"
[[ "$(cat "$folder/EJSW")" == $'False,True,True,1\r' ]] || fail "EJSW: $(cat "$folder/EJSW")"
xdotool windowclose "$main" 2>/dev/null || true
WINEPREFIX="$VOKARU_WINEPREFIX" wineserver -k 2>/dev/null || true
sleep 1

(cd "$folder" && wine Vokaru_Installer.exe) &
disown
installer="$(window 'Vokaru  Installer')"
xdotool windowfocus --sync "$installer"
xdotool key space
desktop="$(find "$VOKARU_WINEPREFIX/drive_c/users" -maxdepth 2 -name Desktop | grep -v /Public/ | head -n1)"
[[ -d "$desktop" && ! -L "$desktop" ]] || fail "the prefix's desktop is not a folder of its own"
for _ in $(seq 60); do [[ -f "$desktop/Vokaru.lnk" ]] && break; sleep 0.5; done
[[ -f "$desktop/Vokaru.lnk" ]] || fail "no Vokaru.lnk on the desktop"
installed="$(find "$VOKARU_WINEPREFIX/drive_c/users" -path '*/AppData/Local/Programs/Vokaru/Vokaru.exe' | head -n1)"
[[ -n "$installed" ]] || fail "Vokaru.exe was not installed under %LOCALAPPDATA%\\Programs\\Vokaru"
WINEPREFIX="$VOKARU_WINEPREFIX" wineserver -k 2>/dev/null || true
sleep 1
parec -d null.monitor --rate=16000 --channels=1 --format=s16le >"$sound/installed.raw" &
recorder=$!
wine start /unix "$desktop/Vokaru.lnk"
window Vokaru >/dev/null
# The installed copy speaks too: its voice and dictionary came along.
sleep 8
kill "$recorder"
read -r _ _ first < <(stretches "$sound/installed.raw")
wholePrompt "$first" || fail "the installed copy's first sound lasted $first s: not the prompt"
echo "smoke.sh: the zip's program ran and spoke a whole test; its installer made a working shortcut to a copy that speaks"
