#!/usr/bin/env bash
# zemtool given a --library whose table and answers break zem.h's contract
# (tests/zemtool/broken_library.c, its fault chosen by ZEM_BROKEN): show and
# diff --merged refuse it with a message, status 1 and 2, and never crash,
# read past what it filled or ask for gigabytes; an empty --library is a
# usage error.
#   broken_library_test.sh ZEMTOOL BROKEN-LIBRARY EXAMPLE.json [EMULATOR...]
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
tool=$1 library=$2 example=$3
shift 3
emulator=("$@")
run() { "${emulator[@]}" "$tool" "$@"; }

make_scratch
cd "$scratch" || exit 1
run build "$example" -o x.zem 2> err || fail "build of the example: $(cat err)"
for case in "small-table|its table is not zem.h's: cbSize 8 came back" \
            "big-count|the library's answer breaks zem.h's two-call contract" \
            "huge-size|the library's answer breaks zem.h's two-call contract"; do
  fault=${case%%|*} words=${case#*|}
  ZEM_BROKEN=$fault run show --library "$library" x.zem > out 2> err
  status=$?
  [ $status -eq 1 ] || fail "show with a $fault library exits $status: $(head -c 300 err)"
  grep -qF "$words" err || fail "show with a $fault library says: $(head -c 300 err)"
  ZEM_BROKEN=$fault run diff --merged --library "$library" x.zem x.zem > out 2> err
  status=$?
  [ $status -eq 2 ] || fail "diff --merged with a $fault library exits $status: $(head -c 300 err)"
  grep -qF "$words" err || fail "diff --merged with a $fault library says: $(head -c 300 err)"
done
# Its honest answers are shown.
run show --library "$library" x.zem > out 2> err || fail "show with the library's honest answers: $(cat err)"
# One that does not load is named with the loader's words alone, not the hint
# about where zemtool looks for its own.
run show --library "$scratch/no-such-library" x.zem > out 2> err
status=$?
[ $status -eq 1 ] || fail "show --library of no file exits $status"
grep -qF "cannot be loaded" err || fail "show --library of no file says: $(cat err)"
! grep -qF "zemtool loads the library beside it" err || fail "show --library of no file adds the hint: $(cat err)"
run show --library "" x.zem > out 2> err
status=$?
[ $status -eq 2 ] || fail "show --library '' exits $status"
grep -qF -- "--library needs a file name, not an empty one" err || fail "show --library '' says: $(cat err)"

finish
