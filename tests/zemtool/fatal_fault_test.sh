#!/usr/bin/env bash
# Every fault zemtool cannot recover from ends it with a status other than 0:
# the probe installs zemtool's own handlers and faults as asked.
#   fatal_fault_test.sh PROBE [EMULATOR...]
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
probe=$1
shift
emulator=("$@")
err=$(mktemp)
trap 'rm -f "$err"' EXIT

"${emulator[@]}" "$probe" none || fail "the probe without a fault exits $?"
for fault in stack-overflow access-violation abort terminate uncaught after-threads; do
  "${emulator[@]}" "$probe" "$fault" > /dev/null 2> "$err"
  status=$?
  echo "$fault: status $status"
  [ $status -ne 0 ] || fail "$fault exits 0"
  # Windows: the handler's own line, not the system's silence.
  if [ ${#emulator[@]} -gt 0 ]; then
    grep -q "^zemtool: ended by .*(code 0x" "$err" || fail "$fault says: $(head -c 300 "$err")"
  fi
done
finish
