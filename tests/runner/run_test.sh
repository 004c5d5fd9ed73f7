#!/usr/bin/env bash
# Runs one test program (through its emulator, for a Windows one) and passes
# only when it ended with status 0 AND its output shows that it ran to the end:
# a program that crashes, is killed, or stops early with status 0 (as a
# Windows program that crashes after other threads ran can under Wine 8)
# fails, whatever its status says.
#   run_test.sh --gtest COMMAND...           a GoogleTest program: its final summary
#                                            must be there, with at least one test
#                                            run and every test run passed or skipped
#   run_test.sh --output REGEX COMMAND...    the whole output (standard output and
#                                            error, newlines included) must match
#                                            the extended REGEX
#   run_test.sh --last-line TEXT COMMAND...  the output's last line must be TEXT
# The output is passed on as it comes; the verdict, when it is a failure, is
# the last line, starting "run_test.sh: FAILED:".
set -uo pipefail

usage() {
  echo "usage: run_test.sh --gtest | --output REGEX | --last-line TEXT  COMMAND..." >&2
  exit 2
}
[ $# -ge 2 ] || usage
mode=$1
shift
case "$mode" in
  --gtest) expected= ;;
  --output|--last-line) expected=$1; shift ;;
  *) usage ;;
esac
[ $# -ge 1 ] || usage

# The program, for the verdict: the emulator's program when there is one.
program=$(basename "$1")
[ "$program" != run-under-wine.sh ] || [ $# -lt 4 ] || program=$(basename "$4")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
fail() { echo "run_test.sh: FAILED: $*" >&2; exit 1; }

"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# Windows programs end their lines with CR LF.
sed -i 's/\r$//' "$log"

if [ "$status" -ne 0 ]; then
  if [ "$status" -gt 128 ] && [ "$status" -le 192 ] && signal=$(kill -l $((status - 128)) 2> /dev/null); then
    fail "$program ended with status $status (killed by SIG$signal?)"
  fi
  fail "$program ended with status $status"
fi

case "$mode" in
  --gtest)
    # "[==========] 12 tests from 3 test suites ran. (5 ms total)", then
    # "[  PASSED  ] 11 tests." and "[  SKIPPED ] 1 test, listed below:".
    ran=$(sed -En 's/^\[==========\] ([0-9]+) tests? from [0-9]+ test (suites?|cases?) ran\..*/\1/p' "$log" | tail -n 1)
    passed=$(sed -En 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log" | tail -n 1)
    skipped=$(sed -En 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:$/\1/p' "$log" | tail -n 1)
    [ -n "$ran" ] && [ -n "$passed" ] ||
      fail "$program ended with status 0 but without GoogleTest's final summary: it stopped early"
    if grep -Eq '^\[  FAILED  \] [0-9]+ tests?, listed below:$' "$log"; then
      fail "$program ended with status 0 although tests failed"
    fi
    [ "$ran" -gt 0 ] || fail "$program ran no test"
    [ $((passed + ${skipped:-0})) -eq "$ran" ] ||
      fail "$program ran $ran tests, of which $passed passed and ${skipped:-0} were skipped"
    ;;
  --output)
    grep -Ezq -- "$expected" "$log" || fail "$program's output does not match: $expected" ;;
  --last-line)
    last=$(tail -n 1 "$log")
    [ "$last" = "$expected" ] || fail "$program's last line is '$last', not '$expected'" ;;
esac
exit 0
