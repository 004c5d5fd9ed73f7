#!/usr/bin/env bash
# zemtool as a separate program, as a shell runs it: what only a real process
# shows -- binary data through pipes, a full standard output, exit statuses.
#   process_test.sh ZEMTOOL EXAMPLE.json [EMULATOR...]
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
tool=$1
example=$2
shift 2
run() { "${emulator[@]}" "$tool" "$@"; }
emulator=("$@")

make_scratch
# Natively, the driver directory bare names are looked up in.
export ZEM_PRINTER_DRIVER_DIR=$scratch

run build "$example" -o "$scratch/a.zem" || fail "build of the example"

# dump | build - -o - gives the file's bytes back, byte for byte.
run dump "$scratch/a.zem" | run build - -o - > "$scratch/b.zem" || fail "the pipeline's status"
cmp -s "$scratch/a.zem" "$scratch/b.zem" || fail "dump | build - -o - changed the bytes"

# check - reads standard input.
[ "$(run check - < "$scratch/a.zem")" = "-: accepted, 3 entries" ] || fail "check - of the example"

# A write that fails is an error, never status 0.
if [ -w /dev/full ]; then
  run dump "$scratch/a.zem" > /dev/full 2> "$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "dump > /dev/full exits $status"
  grep -q "standard output cannot be written" "$scratch/err" || fail "dump > /dev/full says: $(cat "$scratch/err")"
fi

# A device is refused before a read, under a memory limit too: /dev/zero would
# fill any memory. (Only natively, and only where the program starts under the
# limit, which a sanitizer's reserved memory prevents.)
if [ ${#emulator[@]} -eq 0 ] && [ -r /dev/zero ] && (ulimit -v 400000 && run --version) > /dev/null 2>&1; then
  (ulimit -v 400000 && run check /dev/zero) > /dev/null 2> "$scratch/err"
  status=$?
  [ $status -eq 3 ] || fail "check /dev/zero under a memory limit exits $status"
  grep -q "/dev/zero: cannot be read: is not a regular file" "$scratch/err" ||
    fail "check /dev/zero under a memory limit says: $(cat "$scratch/err")"
fi

# Memory that grows with the input, not with a key's length times the values
# under it: 1.1 MB of JSON, a key of 100,000 characters over 500,000 numbers, is
# refused, with the key's place, within 256 MiB of address space. (Natively,
# where the program starts under the limit.)
if [ ${#emulator[@]} -eq 0 ] && (ulimit -v 262144 && run --version) > /dev/null 2>&1; then
  { printf '{"'; head -c 100000 /dev/zero | tr '\0' k; printf '": ['; yes 0, | head -n 499999 | tr -d '\n'
    printf '0]}'; } > "$scratch/long-key.json"
  (ulimit -v 262144 && run build "$scratch/long-key.json" -o "$scratch/never.zem") > /dev/null 2> "$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "build of a long key over many numbers under 256 MiB exits $status"
  grep -q "long-key.json:1:2: kkkkk*: is not a field of a data file$" "$scratch/err" ||
    fail "build of a long key over many numbers says: $(head -c 300 "$scratch/err")"
  # The figure, under the same limit.
  if [ -x /usr/bin/time ]; then
    (ulimit -v 262144 && /usr/bin/time -f "build of a long key over many numbers: peak %M KiB resident" \
      "$tool" build "$scratch/long-key.json" -o "$scratch/never.zem") 2>&1 >/dev/null | tail -n 1
  fi
fi

# The new file is on the disk before the rename, and the rename after it: the
# file, then the folder, are flushed. (Natively, where strace can watch.)
if [ ${#emulator[@]} -eq 0 ] && command -v strace > /dev/null &&
   strace -qq -o /dev/null true 2> /dev/null; then
  # No leak check under strace: LeakSanitizer cannot trace the process then.
  ASAN_OPTIONS=detect_leaks=0 strace -qq -e trace=fsync,fdatasync,rename,renameat,renameat2 -o "$scratch/calls" \
    "$tool" build "$example" -o "$scratch/synced.zem" || fail "build under strace"
  calls=$(sed 's/(.*//; s/^renameat2*$/rename/' "$scratch/calls" | tr '\n' ' ')
  [ "$calls" = "fsync rename fsync " ] || fail "build's flushes and rename were: $calls"
fi

# A failed open keeps the library's code until the message is written: a lost
# one reads "(error 0)" and says nothing.
run new | sed 's/"ZEMF"/"ZEMX"/' | run build --force - -o "$scratch/refused.zem" 2> /dev/null ||
  fail "build --force of a refused file"
run show "$scratch/refused.zem" 2> "$scratch/err"
grep -q "the library refuses it: .*(error 6)" "$scratch/err" || fail "show of a refused file says: $(cat "$scratch/err")"
run show "$scratch/none.zem" 2> "$scratch/err"
grep -q "none.zem: no such file: .*(error [23])" "$scratch/err" || fail "show of a missing file says: $(cat "$scratch/err")"

# A data file is binary: build -o - refuses a terminal and writes nothing to
# it. (script(1) gives the program a terminal; a Windows console under Wine.)
if command -v script > /dev/null; then
  script -qec "$(printf '%q ' "${emulator[@]}" "$tool" build "$example" -o -)" /dev/null > "$scratch/tty" 2>&1
  status=$?
  # Without the terminal's control sequences and the spaces, which a console
  # under Wine draws as cursor moves.
  shown=$(sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$scratch/tty" | tr -d '\r ')
  [ $status -eq 1 ] || fail "build -o - to a terminal exits $status"
  case $shown in
    *"-:standardoutputisaterminal,andadatafileisbinary"*) ;;
    *) fail "build -o - to a terminal says: $shown" ;;
  esac
  case $shown in *ZEMF*) fail "build -o - wrote the data file to a terminal" ;; esac
fi
# Not a terminal: the file passes, also to NUL on Windows (a character device).
run build "$example" -o - > /dev/null || fail "build -o - to /dev/null"

# The exit statuses: refused 1, usage 2, unreadable 3; a base file whose
# companion exists but does not merge 1, with -q too; diff 0 the same, 1
# different, 2 trouble.
printf 'not a data file' > "$scratch/text.txt"
cp "$scratch/a.zem" "$scratch/pairad.zem"
cp "$scratch/text.txt" "$scratch/paired.zem"
run dump "$scratch/a.zem" | sed 's/"setCode1": 1,/"setCode1": 9,/' | run build - -o "$scratch/other.zem" ||
  fail "build of a changed file"
for expected in "1 check $scratch/text.txt" "2 frob" "3 check $scratch/missing.zem" "0 check $scratch/a.zem" \
                "1 check $scratch/pairad.zem" "1 check -q $scratch/pairad.zem" "2 check -q -v $scratch/a.zem" \
                "0 diff $scratch/a.zem $scratch/b.zem" "1 diff $scratch/a.zem $scratch/other.zem" \
                "2 diff $scratch/a.zem $scratch/missing.zem" "1 diff --merged $scratch/a.zem $scratch/other.zem"; do
  set -- $expected
  want=$1
  shift
  run "$@" > /dev/null 2>&1
  status=$?
  [ $status -eq "$want" ] || fail "zemtool $* exits $status, not $want"
done

finish
