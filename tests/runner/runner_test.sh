#!/usr/bin/env bash
# The test of the test runners themselves: run_test.sh (every test program's
# runner) and the emulator (tests/wine/run-under-wine.sh, which also runs every
# Windows program a test script starts) count each way a program can end
# early as a failure. runner_probe ends in each of those ways in turn: crashes
# (after other threads ran, in another thread, by stack overflow, with and
# without the programs' crash report), an exception out of a thread, status 0
# in the middle of the run, a kill, a failed expectation, no test at all.
#   runner_test.sh PROBE [EMULATOR...]
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
probe=$1
shift
emulator=("$@")
runner="$(cd "$(dirname "$0")" && pwd)/run_test.sh"

# The probe's test | the probe's option | what the runner's verdict says (an
# extended regular expression; empty: the run passes).
cases=(
  "Passes||"
  "DISABLED_CrashesAfterOtherThreadsRan||ended with status [1-9]"
  "DISABLED_CrashesAfterOtherThreadsRan|--without-crash-report|ended with status [1-9]"
  "DISABLED_CrashesInAnotherThread||ended with status [1-9]"
  "DISABLED_CrashesInAnotherThread|--without-crash-report|ended with status [1-9]"
  "DISABLED_OverflowsTheStack||ended with status [1-9]|without GoogleTest's final summary"
  "DISABLED_ThrowsOutOfAThread||ended with status [1-9]"
  "DISABLED_EndsWithStatusZero||without GoogleTest's final summary"
  "DISABLED_IsKilled||killed by SIGKILL|without GoogleTest's final summary"
  "DISABLED_FailsAnExpectation||ended with status [1-9]"
  "NoSuchTest||ran no test"
)
for case in "${cases[@]}"; do
  IFS='|' read -r test option verdict <<< "$case"
  arguments=(--gtest_also_run_disabled_tests --gtest_filter="RunnerProbe.$test")
  [ -z "$option" ] || arguments=("$option" "${arguments[@]}")
  output=$("$runner" --gtest "${emulator[@]}" "$probe" "${arguments[@]}" 2>&1)
  status=$?
  last=$(printf '%s\n' "$output" | tail -n 1)
  if [ -z "$verdict" ]; then
    [ $status -eq 0 ] || fail "$test $option: the runner failed it: $last"
  elif [ $status -eq 0 ]; then
    fail "$test $option: the runner passed it; the probe printed:"$'\n'"$output"
  elif ! printf '%s\n' "$last" | grep -Eq "^run_test.sh: FAILED: .*($verdict)"; then
    fail "$test $option: the runner's verdict is '$last', expected /$verdict/"
  else
    echo "counted as a failure: $test $option: ${last#run_test.sh: FAILED: }"
  fi
done

# A program a test script starts runs through the emulator alone: its status
# shows the crash, whatever the program's own.
for test in CrashesAfterOtherThreadsRan CrashesInAnotherThread OverflowsTheStack; do
  for option in "" --without-crash-report; do
    arguments=(--gtest_also_run_disabled_tests --gtest_filter="RunnerProbe.DISABLED_$test")
    [ -z "$option" ] || arguments=("$option" "${arguments[@]}")
    "${emulator[@]}" "$probe" "${arguments[@]}" > /dev/null 2>&1
    status=$?
    if [ $status -eq 0 ]; then
      fail "$test $option, started by a script: status 0"
    else
      echo "started by a script: $test $option: status $status"
    fi
  done
done

# The runner's other two checks.
check_output() {  # EXPECTED-STATUS MODE EXPECTED SCRIPT
  "$runner" "$2" "$3" sh -c "$4" > /dev/null 2>&1
  local status=$?
  [ $status -eq "$1" ] || fail "run_test.sh $2 '$3' over '$4': status $status, not $1"
}
check_output 0 --last-line "all passed" 'echo one; echo all passed'
check_output 1 --last-line "all passed" 'echo all passed; echo one'
check_output 1 --last-line "all passed" 'echo all passed; exit 3'
check_output 1 --last-line "all passed" 'echo all passed; kill -KILL $$'
check_output 0 --output "set 1.*entry 2" 'echo set 1; echo entry 2'
check_output 1 --output "set 1.*entry 2" 'echo set 1'
check_output 1 --output "set 1.*entry 2" 'echo set 1; echo entry 2; exit 1'

finish
