#!/usr/bin/env bash
# Measures speech as the learner hears it, on the silent sound server's sink:
#   - every text of the word lists in data/ (both columns) and the fixed texts, spoken
#     once: how many failed; the Japanese texts that keep a kanji after their reading;
#   - start to first prompt heard, for Vokaru and for a bare Qt window plus spd-say,
#     with speech-dispatcher running and not running;
#   - key press of an answer to the next question's word heard.
# Every measurement speaks through a speech-dispatcher of its own (its own runtime
# folder), so a daemon that other programs use is left alone.
# Usage: bash scripts/measure-speech.sh [texts|kanji|start|answer]... (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
cmake --build build --target speechmeasure >/dev/null
if ! pactl info >/dev/null 2>&1; then
    pulseaudio -D --exit-idle-time=-1 -n \
        --load="module-null-sink sink_name=null" \
        --load=module-native-protocol-unix >/dev/null 2>&1 || true
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
# The runtime folders below change where clients look for the sound server.
server=$(pactl info | sed -n 's/^Server String: //p')
case "$server" in /*) export PULSE_SERVER="unix:$server" ;; *) export PULSE_SERVER="$server" ;; esac
export QT_QPA_PLATFORM=offscreen

measure=build/tests/speech/speechmeasure
work=$(mktemp -d)
sink_module=
cleanup() {
    for pid in "$work"/run-*/speech-dispatcher/pid/*.pid; do
        [ -f "$pid" ] && kill -9 "$(cat "$pid")" 2>/dev/null
    done
    rm -rf "$work"
    [ -n "$sink_module" ] && pactl unload-module "$sink_module"
    return 0
}
trap cleanup EXIT

# Timings are taken on a silent sink of their own, so that other programs' sound on
# the default sink does not count.
own_sink() {
    [ -n "$sink_module" ] && return 0
    sink_module=$(pactl load-module module-null-sink sink_name=vokaru_measure)
    export PULSE_SINK=vokaru_measure VOKARU_MEASURE_SOURCE=vokaru_measure.monitor
}

# fresh_runtime: prints a new runtime folder, where no daemon runs yet.
fresh_runtime() {
    mktemp -d "$work/run-XXXXXX"
}
# start_daemon DIR: starts speech-dispatcher in DIR and waits until it answers.
start_daemon() {
    XDG_RUNTIME_DIR="$1" speech-dispatcher --run-daemon --timeout 600 \
        --communication-method unix_socket --socket-path "$1/speech-dispatcher/speechd.sock"
    XDG_RUNTIME_DIR="$1" spd-say -w "" >/dev/null 2>&1 || true
}
stop_daemon() {
    local file="$1/speech-dispatcher/pid/speech-dispatcher.pid" pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    kill "$pid" 2>/dev/null || return 0
    for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
    kill -9 "$pid" 2>/dev/null || true
}

# A program folder as a learner's, with speech on.
prog="$work/prog"
mkdir "$prog"
cp build/bin/Vokaru build/bin/*.dat "$prog/"
printf 'True,True,True,10\r\n' >"$prog/EJSW"
prompt='どの学年の単語テストをしますか？'

run_texts() {
    echo "== Every text of data/*.txt and the fixed texts, spoken once (3 daemons in parallel)"
    local pids=() dirs=()
    for shard in 0 1 2; do
        dir=$(fresh_runtime)
        dirs+=("$dir")
        # A session of its own: the output modules of a daemon stay in the process group
        # of the program that started it, which must not end with the caller's.
        XDG_RUNTIME_DIR="$dir" setsid "$measure" texts data "$shard" 3 \
            >"$work/texts-$shard.txt" 2>&1 </dev/null &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || true; done
    for dir in "${dirs[@]}"; do stop_daemon "$dir"; done
    grep -h FAILED "$work"/texts-*.txt || true
    awk '/^texts/ { n += $2; f += $4 } END { printf "texts %d, failed %d\n", n, f }' "$work"/texts-*.txt
}

run_kanji() {
    echo "== Japanese texts that keep a kanji after their reading"
    "$measure" kanji data
}

run_start() {
    echo "== Start to first prompt heard (seconds; three runs each)"
    own_sink
    for state in "not running" "running"; do
        for _ in 1 2 3; do
            dir=$(fresh_runtime)
            [ "$state" = running ] && start_daemon "$dir"
            vokaru=$(XDG_RUNTIME_DIR="$dir" "$measure" onset "$prog/Vokaru" 2>/dev/null | tail -1)
            stop_daemon "$dir"
            dir=$(fresh_runtime)
            [ "$state" = running ] && start_daemon "$dir"
            window=$("$measure" startup "$measure" window 2>/dev/null | tail -1)
            spd=$(XDG_RUNTIME_DIR="$dir" "$measure" onset spd-say "$prompt" 2>/dev/null | tail -1)
            stop_daemon "$dir"
            echo "speech-dispatcher $state: Vokaru $vokaru; bare window $window + spd-say $spd" \
                "= $(awk -v a="$window" -v b="$spd" 'BEGIN { print a + b }')"
        done
    done
}

run_answer() {
    echo "== Key press of an answer to the next question's word heard"
    own_sink
    dir=$(fresh_runtime)
    XDG_RUNTIME_DIR="$dir" "$measure" answer "$prog" 5 2>/dev/null
    stop_daemon "$dir"
}

for part in "${@:-kanji start answer texts}"; do
    for p in $part; do "run_$p"; done
done
