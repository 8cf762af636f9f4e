#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ into build-fuzz/ (clang, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs them.
#   bash scripts/fuzz.sh [TARGET|all] [SECONDS]   fuzz one target or each in turn (default
#                                                 all, 60 s each); new inputs are kept in
#                                                 build-fuzz/corpus/, failures in
#                                                 build-fuzz/artifacts/, output in build-fuzz/logs/
#   bash scripts/fuzz.sh --seeds                  run each target over its seed corpus only
# TARGET is listfile, listtext, settings or viewer (the file tests/fuzz/fuzz_TARGET.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
targets=()
for source in tests/fuzz/fuzz_*.cpp; do
    name=${source##*/fuzz_}
    targets+=("${name%.cpp}")
done

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVOKARU_FUZZ=ON -DVOKARU_BUILD_TESTS=OFF -DVOKARU_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
bin=build-fuzz/tests/fuzz
# The targets write a file or two per input; on a disk each atomic replace waits for a sync.
if [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
# An input may take a minute before it counts as a hang: on a busy machine a niced fuzzer
# waits seconds for the processor.
options=(-timeout=60 -rss_limit_mb=2048 -max_len=8192)

if [ "${1:-}" = --seeds ]; then
    mkdir -p build-fuzz/artifacts build-fuzz/logs
    status=0
    for t in "${targets[@]}"; do
        log=build-fuzz/logs/"$t"-seeds.log
        if "$bin"/fuzz_"$t" "${options[@]}" -runs=0 -artifact_prefix=build-fuzz/artifacts/ \
            tests/fuzz/seeds/"$t" >"$log" 2>&1; then
            echo "fuzz_$t: seed corpus passes ($(grep -c . <(ls tests/fuzz/seeds/"$t")) inputs)"
        else
            echo "fuzz_$t: seed corpus FAILS"
            grep -v '^INFO' "$log" | tail -n 40
            status=1
        fi
    done
    exit $status
fi

which=${1:-all}
seconds=${2:-60}
if [ "$which" != all ]; then
    [ -f tests/fuzz/fuzz_"$which".cpp ] || { echo "no fuzz target $which" >&2; exit 2; }
    targets=("$which")
fi
status=0
for t in "${targets[@]}"; do
    mkdir -p build-fuzz/corpus/"$t" build-fuzz/artifacts/"$t" build-fuzz/logs
    log=build-fuzz/logs/"$t".log
    echo "fuzz_$t: ${seconds}s, output in $log"
    "$bin"/fuzz_"$t" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix=build-fuzz/artifacts/"$t"/ \
        build-fuzz/corpus/"$t" tests/fuzz/seeds/"$t" >"$log" 2>&1 || status=1
    grep -E '^Done|stat::number_of_executed_units|ERROR|property failed' "$log" || true
done
exit $status
