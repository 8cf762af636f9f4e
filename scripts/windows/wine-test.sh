#!/usr/bin/env bash
# Runs one QtTest program under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR): Qt's test log
# does not reach a pipe under Wine, so it goes to a file that is printed afterwards. The exit
# status is the test's.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
log="$(mktemp /tmp/vokaru-test.XXXXXX)"
trap 'rm -f "$log"' EXIT
program="$1"
shift
bash "$here/wine-run.sh" "$program" -o "Z:${log//\//\\},txt" "$@"
status=$?
cat "$log"
exit "$status"
