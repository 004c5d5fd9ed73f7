#!/usr/bin/env bash
# zemtool.exe and zem.dll beside a stranger's WINSPOOL.DRV, with Wine told to
# take a DLL found on the search path before its own (as Windows takes any
# WINSPOOL.DRV it finds, for it is no KnownDLL): zemtool.exe never loads that
# one, neither at start-up nor for the library, for any command. A host that
# imports zem.dll the ordinary way shows that the stranger is found there:
# under Wine it is loaded, since Wine does not apply the DependentLoadFlags
# that keep zem.dll's own imports to System32 on Windows 10 and later.
#   system_library_search_test.sh ZEMTOOL LIBRARY PLANTED-WINSPOOL HOST EXAMPLE.json EMULATOR...
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
tool=$1 library=$2 planted=$3 host=$4 example=$5
shift 5
emulator=("$@")

make_scratch
mkdir "$scratch/tools" "$scratch/work"
cp "$tool" "$library" "$host" "$scratch/tools/"
cp "$planted" "$scratch/tools/WINSPOOL.DRV"
marker=$scratch/work/planted-winspool-was-loaded
cd "$scratch/work"
export ZEM_WINEDLLOVERRIDES="winspool.drv=n,b"
run() { "${emulator[@]}" "$scratch/tools/$(basename "$tool")" "$@"; }

run new > new.json 2> err || fail "new: $(cat err)"
[ ! -e "$marker" ] || fail "new loaded the WINSPOOL.DRV beside zemtool.exe"
run build "$example" -o sampad.zem 2> err || fail "build: $(cat err)"
# A path, and a bare name, which zemtool and the library look up in the
# printer-driver folder (through WINSPOOL.DRV), each with the status it ends
# with: a crash (125 under Wine) is never taken for an answer.
for case in "0 check sampad.zem" "0 show sampad.zem" "3 check -v no-such-file.zem" "1 show no-such-file.zem"; do
  expected=${case%% *} command=${case#* }
  # shellcheck disable=SC2086  # the command's words
  run $command > out 2> err
  status=$?
  [ $status -eq "$expected" ] || fail "$command exits $status, not $expected: $(head -c 300 err)"
  [ ! -e "$marker" ] || { fail "$command loaded the WINSPOOL.DRV beside zemtool.exe"; rm -f "$marker"; }
done
run show sampad.zem > out 2> err || fail "show: $(cat err)"
grep -q "^entries at level 2: 3" out || fail "show printed: $(head -c 300 out)"

# The control: an ordinary host beside the same files does load it under Wine.
"${emulator[@]}" "$scratch/tools/$(basename "$host")" sampad.zem > /dev/null 2>&1
if [ -e "$marker" ]; then
  echo "control: a host importing zem.dll the ordinary way loaded the planted WINSPOOL.DRV (Wine ignores DependentLoadFlags)"
else
  fail "the control host did not load the planted WINSPOOL.DRV: the override or the planted DLL does not work, and the checks above prove nothing"
fi

finish
