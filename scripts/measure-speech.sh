#!/usr/bin/env bash
# Measures speech as the learner hears it, on the silent sound server's sink.
# The default speech, in Vokaru's own process:
#   synth        every text of the word lists in data/ (both columns) and the fixed texts
#                synthesized once, as spoken but without playing: failures, silent texts;
#   local_start  start to first prompt heard, against a bare Qt window's start;
#   local_answer key press of an answer to the next question's word heard;
#   click        a click on the word asked to its sound, English and Japanese shown;
#   levels       peak and speech level of every text of the lists and the fixed texts,
#                as the engines make them and as they are played (levelled), by kind;
#   heard        the texts Open JTalk once drove to full scale, a verdict and a prompt,
#                spoken into the silent sink and recorded from its monitor: sox's peak and
#                RMS level of each recording;
#   long         a 10,000-letter word, 100,000 characters of English and of Japanese:
#                call to first sound heard, growth of the peak RSS, a cancel to silence.
#   rss          resident memory at rest, speech off and speech on, against a bare Qt
#                window with a Japanese label;
#   jtalk        Japanese synthesis: CPU time a text (bench_openjtalk: 1 to 64
#                characters, whence the fixed part and the part a character) and the
#                real-time factor over every Japanese meaning of the lists.
# speech-dispatcher (VOKARU_SPEECH=speech-dispatcher), each run through a daemon of its
# own (its own runtime folder), so a daemon that other programs use is left alone:
#   texts        every text spoken once: how many failed;
#   kanji        the Japanese texts that keep a kanji after their reading;
#   start        start to first prompt heard, against a bare Qt window plus spd-say,
#                with speech-dispatcher running and not running;
#   answer       key press of an answer to the next question's word heard.
# What is said (Open JTalk's voice is VOKARU_JTALK_VOICE, else the one in build/):
#   readings     Open JTalk's analysis of what the program sends for each Japanese text
#                of the lists, against the reading table (texts that differ); and how
#                many of the table's readings the program's own analysis would get
#                otherwise, in the kana for speech-dispatcher and in Open JTalk's voice;
#   pitch        the pitch spread of 20 Japanese meanings as Open JTalk says what the
#                program sends, and as espeak-ng says their kana;
#   english      300 English entries (fixed seed) as the program words them, said by
#                flite's rms voice and recognised by pocketsphinx with a grammar of just
#                those entries: how many it picks right.
# Usage: bash scripts/measure-speech.sh [PART]... (default: the in-process parts, kanji,
# readings, pitch, english, rss, jtalk)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# What only the measurements use: the engines' own command-line programs, a recogniser
# with its US English model, and sox.
measure_packages=(flite espeak-ng pocketsphinx pocketsphinx-en-us sox)
missing=()
for p in "${measure_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash scripts/build.sh
cmake --build build --target speechmeasure speechlevels speechcost bench_openjtalk >/dev/null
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

# A program folder as a learner's, with speech on. The measuring program runs from it,
# where it finds the voices.
prog="$work/prog"
mkdir "$prog"
cp build/bin/Vokaru build/bin/*.dat build/bin/nitech_jp_atr503_m001.* "$prog/"
cp build/tests/speech/speechmeasure build/tests/speech/speechlevels build/tests/speech/speechcost "$prog/"
measure="$prog/speechmeasure"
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
        XDG_RUNTIME_DIR="$dir" VOKARU_SPEECH=speech-dispatcher setsid "$measure" texts data "$shard" 3 \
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
            vokaru=$(XDG_RUNTIME_DIR="$dir" VOKARU_SPEECH=speech-dispatcher \
                "$measure" onset "$prog/Vokaru" 2>/dev/null | tail -1)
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

jtalk_voice() {
    local voice="${VOKARU_JTALK_VOICE:-$(find build -name nitech_jp_atr503_m001.htsvoice -print -quit)}"
    [ -f "$voice" ] || { echo "no Open JTalk voice: set VOKARU_JTALK_VOICE" >&2; return 1; }
    echo "$voice"
}
japanese_lists() {
    find data -name '*.txt' ! -name CMakeLists.txt | sort
}

run_readings() {
    echo "== Japanese texts whose spoken reading (Open JTalk's analysis) differs from the table"
    cmake --build build --target readingcompare >/dev/null
    mapfile -t lists < <(japanese_lists)
    build/tests/speech/readingcompare --voice "$(jtalk_voice)" --measure data/readings.tsv "${lists[@]}" \
        | tail -n 30
    echo "== Readings of the table's texts, had they no reviewed reading (kana to speech-dispatcher, Open JTalk)"
    build/tests/speech/readingcompare --voice "$(jtalk_voice)" --analyses data/readings.tsv | tail -n 1
}

run_pitch() {
    echo "== Pitch spread of 20 Japanese meanings (semitones, 5th to 95th percentile)"
    cmake --build build --target readingcompare pitchspread >/dev/null
    local voice dir=$work/pitch
    voice=$(jtalk_voice)
    mkdir -p "$dir"
    # Every 200th Japanese text of the lists that has no English in it, from the 7th.
    japanese_lists | xargs cat | cut -d, -f2- | sed 's/,[01]$//' | grep -v '[A-Za-z]' \
        | awk 'NR % 200 == 7 && ++n <= 20' >"$dir/texts"
    local i=0
    while IFS= read -r text; do
        i=$((i + 1))
        printf '%s\n' "$text" | build/tests/speech/readingcompare --runs \
            | awk -F'\t' '$1 == "ja" { printf "%s、", $2 }' >"$dir/jtalk-$i.txt"
        open_jtalk -x /var/lib/mecab/dic/open-jtalk/naist-jdic -m "$voice" \
            -ow "$dir/jtalk-$i.wav" "$dir/jtalk-$i.txt" 2>/dev/null
        # espeak-ng is given the table's kana, as the speech-dispatcher path gives it.
        kana=$(awk -F'\t' -v t="$text" '$1 == t { print $2 }' data/readings.tsv)
        espeak-ng -v ja -w "$dir/espeak-$i.wav" "$kana"
    done <"$dir/texts"
    echo "Open JTalk, as the program sends it:"
    build/tests/speech/pitchspread "$dir"/jtalk-*.wav | tail -n 1
    echo "espeak-ng, the same texts as kana:"
    build/tests/speech/pitchspread "$dir"/espeak-*.wav | tail -n 1
}

run_english() {
    echo "== English entries understood by a recogniser (flite rms, 300 entries, seed 16)"
    cmake --build build --target readingcompare >/dev/null
    local dir=$work/english model=/usr/share/pocketsphinx/model/en-us
    mkdir -p "$dir/wav"
    japanese_lists | xargs cat | cut -d, -f1 | sort -u \
        | awk 'BEGIN { srand(16) } { print rand() "\t" $0 }' | sort -n | cut -f2- | awk 'NR <= 300' \
        >"$dir/entries"
    build/tests/speech/readingcompare --runs <"$dir/entries" \
        | awk -F'\t' '/^$/ { print line; line = ""; next } { line = line (line ? ", " : "") $2 }' \
        >"$dir/spoken"
    # What the recogniser should hear: the spoken words, lower case, no marks.
    sed -e 's/[^A-Za-z'"'"' -]/ /g' -e 's/ - / /g' -e 's/-/ /g' -e 's/  */ /g' -e 's/^ //' -e 's/ $//' \
        "$dir/spoken" | tr 'A-Z' 'a-z' >"$dir/expected"
    # A grammar of just these entries; words the dictionary lacks get flite's phones.
    { echo '#JSGF V1.0;'; echo 'grammar entries;'
      printf 'public <entry> = ( %s );\n' "$(paste -sd'|' "$dir/expected" | sed 's/|/ | /g')"; } >"$dir/entries.jsgf"
    cp "$model/cmudict-en-us.dict" "$dir/dict"
    tr ' ' '\n' <"$dir/expected" | sort -u | while IFS= read -r word; do
        [ -n "$word" ] || continue
        grep -q "^$word " "$model/cmudict-en-us.dict" && continue
        phones=$(flite -voice rms -ps -t "$word" -o none 2>/dev/null | sed -e 's/pau//g' -e 's/ax/ah/g' \
            | tr 'a-z' 'A-Z' | xargs)
        echo "$word $phones" >>"$dir/dict"
    done
    local i=0
    : >"$dir/ctl"
    while IFS= read -r said; do
        i=$((i + 1))
        flite -voice rms -t "$said" -o "$dir/raw.wav"
        sox "$dir/raw.wav" -r 16000 -c 1 -b 16 "$dir/wav/$i.wav"
        echo "$i" >>"$dir/ctl"
    done <"$dir/spoken"
    pocketsphinx_batch -hmm "$model/en-us" -dict "$dir/dict" -jsgf "$dir/entries.jsgf" \
        -ctl "$dir/ctl" -cepdir "$dir/wav" -cepext .wav -adcin yes -hyp "$dir/hyp" \
        -logfn /dev/null >/dev/null 2>&1
    # The hypothesis file holds "words (id score)" in the order of the list.
    sed 's/ *([^()]*)$//' "$dir/hyp" >"$dir/heard"
    paste -d'\t' "$dir/entries" "$dir/expected" "$dir/heard" \
        | awk -F'\t' '{ n++; if ($2 == $3) ok++; else print "missed: " $1 "\theard: " $3 }
            END { printf "recognised %d of %d (%.1f %%)\n", ok, n, 100 * ok / n }'
}

run_answer() {
    echo "== Key press of an answer to the next question's word heard"
    own_sink
    dir=$(fresh_runtime)
    XDG_RUNTIME_DIR="$dir" VOKARU_SPEECH=speech-dispatcher "$measure" answer "$prog" 5 2>/dev/null
    stop_daemon "$dir"
}

run_synth() {
    echo "== Every text of data/*.txt and the fixed texts, synthesized once in Vokaru's process"
    nice "$measure" synth data | grep -v '^$' | grep -E '^(FAILED|SILENT|texts)' || true
}

# An idle null sink renders ahead in blocks of over a second, and the first sound of a
# new client waits for the block to end; a sound card does not. A silent stream at low
# latency keeps the sink rendering in short blocks, as a card would.
keep_sink_short() {
    pacat --latency-msec=10 --raw --rate=48000 --channels=1 /dev/zero &
    keeper=$!
    sleep 1
}

run_local_start() {
    echo "== Start to first prompt heard, in-process voices (seconds; five runs)"
    own_sink
    keep_sink_short
    for _ in 1 2 3 4 5; do
        vokaru=$("$measure" onset "$prog/Vokaru" 2>/dev/null | tail -1)
        window=$("$measure" startup "$measure" window 2>/dev/null | tail -1)
        echo "Vokaru $vokaru; bare window $window; beyond the window" \
            "$(awk -v a="$vokaru" -v b="$window" 'BEGIN { print a - b }')"
    done
    kill "$keeper"
}

run_local_answer() {
    echo "== Key press of an answer to the next question's word heard, in-process voices"
    own_sink
    "$measure" answer "$prog" 10 2>/dev/null
}

run_click() {
    own_sink
    echo "== A click on the word to its sound, English shown"
    "$measure" click "$prog" 5 2>/dev/null
    echo "== A click on the word to its sound, Japanese shown"
    printf 'False,True,True,10\r\n' >"$prog/EJSW"
    "$measure" click "$prog" 5 2>/dev/null
    printf 'True,True,True,10\r\n' >"$prog/EJSW"
}

run_levels() {
    echo "== Peak and speech level of every text (dBFS), as made and as played"
    nice "$prog/speechlevels" levels data
}

run_heard() {
    echo "== Heard on the silent sink (sox: peak and RMS level of each recording, dBFS)"
    own_sink
    local text file
    for text in '浮かぶ、浮く' '難民' 'ほお' '住む、生きる' '22番目の' 'live' 'Good!!' 'Bad!!' "$prompt"; do
        file="$work/heard.wav"
        parec -d "$VOKARU_MEASURE_SOURCE" --file-format=wav --rate=48000 --channels=1 "$file" &
        local rec=$!
        sleep 0.5
        "$prog/speechlevels" say "$text"
        sleep 0.3
        kill "$rec"; wait "$rec" 2>/dev/null || true
        sox "$file" -n stats 2>&1 | awk -v t="$text" '
            /^Pk lev dB/ { pk = $4 } /^RMS lev dB/ { rms = $4 } /^RMS Pk dB/ { rmspk = $4 }
            END { printf "%s: peak %s, RMS %s, loudest 50 ms RMS %s\n", t, pk, rms, rmspk }'
    done
}

run_long() {
    echo "== Long texts: first sound, peak RSS, cancel"
    own_sink
    keep_sink_short
    for kind in word english japanese; do
        "$prog/speechlevels" long "$kind" 2>/dev/null
    done
    kill "$keeper"
}

# rss_of COMMAND...: resident memory (MiB) of COMMAND after 8 s at rest; the command is
# ended afterwards.
rss_of() {
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 8
    awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

run_rss() {
    echo "== Resident memory at rest (MiB; three runs each)"
    own_sink
    for _ in 1 2 3; do
        label=$(rss_of "$prog/speechcost" label)
        printf 'True,True,False,10\r\n' >"$prog/EJSW"
        off=$(rss_of "$prog/Vokaru")
        printf 'True,True,True,10\r\n' >"$prog/EJSW"
        on=$(rss_of "$prog/Vokaru")
        echo "bare window with a Japanese label $label; Vokaru speech off $off" \
            "(+$(awk -v a="$off" -v b="$label" 'BEGIN { print a - b }')), speech on $on" \
            "(+$(awk -v a="$on" -v b="$label" 'BEGIN { print a - b }'))"
    done
}

run_jtalk() {
    echo "== Japanese synthesis in Vokaru's process: CPU time a text (ms)"
    build/bench/bench_openjtalk --benchmark_format=console 2>/dev/null | grep -E '^(synthesis|loading)'
    echo "== Real-time factor over every Japanese meaning of the lists"
    "$prog/speechcost" rtf data
}

for part in "${@:-local_start local_answer click synth levels heard long kanji readings pitch english rss jtalk}"; do
    for p in $part; do "run_$p"; done
done
