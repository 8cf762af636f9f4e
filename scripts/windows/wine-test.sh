#!/usr/bin/env bash
# Runs one QtTest program under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR): Qt's test log
# does not reach a pipe under Wine, so it goes to a file that is printed afterwards, and so
# does Wine's own output: Wine's background services, started by the first program, would
# otherwise hold CTest's pipe open until the test times out. The exit status is the test's.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
log="$(mktemp /tmp/vokaru-test.XXXXXX)"
trap 'rm -f "$log" "$log.wine"' EXIT
program="$1"
shift
bash "$here/wine-run.sh" "$program" -o "Z:${log//\//\\},txt" "$@" </dev/null >"$log.wine" 2>&1
status=$?
cat "$log" "$log.wine"
exit "$status"
