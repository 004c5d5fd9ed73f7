#!/usr/bin/env bash
# zemtool as a separate program, on what it delivers: output written as it goes
# and every write checked, bounded input, no temporary file left by an
# interrupted build, no file written that the library refuses (unless forced),
# output that JSON readers take whole, and the words of its messages.
#   delivery_test.sh ZEMTOOL [EMULATOR...]
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
tool=$1
shift
emulator=("$@")
run() { "${emulator[@]}" "$tool" "$@"; }
native() { [ ${#emulator[@]} -eq 0 ]; }

make_scratch
export ZEM_PRINTER_DRIVER_DIR=$scratch
# Whether stderr (in $scratch/err) holds the text.
says() { grep -qF -- "$1" "$scratch/err"; }

# The largest data file there is: 256 entries, 92,566 bytes.
run new --entries 256 | run build - -o "$scratch/big.zem" || fail "build of a 256-entry file"
[ "$(wc -c < "$scratch/big.zem")" -eq 92566 ] || fail "the 256-entry file is not 92,566 bytes"

# Output under a small address space: whole, or a status that is not 0. The
# byte views of 300 such files come to some 340 MB, far more than the limit.
# (Natively, where the program starts under the limit, which a sanitizer's
# reserved memory prevents.)
if native && (ulimit -v 200000 && run --version) > /dev/null 2>&1; then
  files=()
  for i in $(seq 1 300); do files+=("$scratch/big.zem"); done
  one=$(run dump --hex "$scratch/big.zem" | wc -c)
  heading=$(printf '==> %s <==\n' "$scratch/big.zem" | wc -c)
  want=$((300 * (one + heading) + 299))
  got=$( (ulimit -v 200000 && run dump --hex "${files[@]}"; echo $? > "$scratch/status") | wc -c)
  status=$(cat "$scratch/status")
  [ "$status" -ne 0 ] || [ "$got" -eq "$want" ] ||
    fail "dump --hex of 300 files under 200 MB wrote $got of $want bytes with status 0"
  [ "$status" -eq 0 ] || fail "dump --hex of 300 files under 200 MB exits $status (its memory is not flat)"
fi

# The 32-bit program holds no more than a file's output at once: the byte
# views of 250 files, some 280 MB, arrive whole. (Under Wine; natively the
# address-space limit above says more.)
if ! native; then
  files=()
  for i in $(seq 1 250); do files+=("$scratch/big.zem"); done
  one=$(run dump --hex "$scratch/big.zem" | wc -c)
  heading=$(printf '==> %s <==\n' "$scratch/big.zem" | wc -c)
  got=$( (run dump --hex "${files[@]}"; echo $? > "$scratch/status") | wc -c)
  [ "$(cat "$scratch/status")" -eq 0 ] || fail "dump --hex of 250 files exits $(cat "$scratch/status")"
  [ "$got" -eq $((250 * (one + heading) + 249)) ] || fail "dump --hex of 250 files wrote $got bytes"
fi

# A failed write is status 1 with a message, at any point of the output: a
# full disk, and a pipe whose reader has gone (with SIGPIPE ignored, as some
# callers start programs; on Windows a pipe says so by a failed write alone).
if [ -w /dev/full ]; then
  run dump --hex "$scratch/big.zem" "$scratch/big.zem" > /dev/full 2> "$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "dump --hex > /dev/full exits $status"
  says "standard output cannot be written: " || fail "dump --hex > /dev/full says: $(cat "$scratch/err")"
  # The system's reason, and the first failed write ends the run: the
  # missing file after it is never reached.
  if native; then reason="No space left on device"; else reason="Disk full"; fi
  run dump --hex "$scratch/big.zem" "$scratch/missing.zem" > /dev/full 2> "$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "dump --hex big.zem missing.zem > /dev/full exits $status"
  [ "$(tr -d '\r' < "$scratch/err")" = "zemtool: standard output cannot be written: $reason" ] ||
    fail "dump --hex big.zem missing.zem > /dev/full says: $(cat "$scratch/err")"
fi

# The textconv never fails, for git shows whatever it prints: a missing file
# or a folder is said to be no data file, on standard output, status 0; its
# JSON names no file (git shows the name itself); --force is no choice there.
mkdir -p "$scratch/a-folder"
for what in missing.zem a-folder; do
  run dump --textconv "$scratch/$what" > "$scratch/out" 2> "$scratch/err"
  status=$?
  [ $status -eq 0 ] || fail "dump --textconv of $what exits $status"
  grep -q "^zemtool: not a data file: the file cannot be read: " "$scratch/out" ||
    fail "dump --textconv of $what prints: $(cat "$scratch/out" "$scratch/err")"
done
run dump --textconv "$scratch/big.zem" | grep -q '"file"' && fail "the textconv's JSON names the file"
run dump --force --textconv "$scratch/big.zem" > /dev/null 2> "$scratch/err"
status=$?
[ $status -eq 2 ] || fail "dump --force --textconv exits $status"
says "--force and --textconv exclude each other" || fail "dump --force --textconv says: $(cat "$scratch/err")"
( trap '' PIPE; run dump --hex "$scratch/big.zem" "$scratch/big.zem" "$scratch/big.zem" 2> "$scratch/err";
  echo $? > "$scratch/status" ) | head -c 10 > /dev/null
status=$(cat "$scratch/status")
[ "$status" -eq 1 ] || fail "dump --hex into a closed pipe exits $status"
says "standard output cannot be written: " || fail "dump --hex into a closed pipe says: $(cat "$scratch/err")"
# Output reaches a pipe as it is made, not at the end: the first line of three
# files' byte views arrives while the program is still writing.
first=$(run dump --hex "$scratch/big.zem" "$scratch/big.zem" "$scratch/big.zem" 2> /dev/null | head -n 1)
[ "$first" = "==> $scratch/big.zem <==" ] || fail "the first line of three byte views is: $first"

# build reads at most 16,777,216 bytes of JSON, in bounded memory: a pipe that
# never ends is refused too.
head -c 16777217 /dev/zero | run build - -o "$scratch/never.zem" 2> "$scratch/err"
status=$?
[ $status -eq 1 ] || fail "build of 16 MiB + 1 byte exits $status"
says 'zemtool: -: is more than 16,777,216 bytes, far more than the JSON of any data file; nothing built' ||
  fail "build of 16 MiB + 1 byte says: $(cat "$scratch/err")"
# The limit is inclusive: a data file's JSON padded with spaces to exactly
# 16,777,216 bytes builds.
run new > "$scratch/padded.json"
size=$(wc -c < "$scratch/padded.json")
{ cat "$scratch/padded.json"; head -c $((16777216 - size)) /dev/zero | tr '\0' ' '; } > "$scratch/exact.json"
[ "$(wc -c < "$scratch/exact.json")" -eq 16777216 ] || fail "the padded JSON is not 16 MiB"
run build "$scratch/exact.json" -o "$scratch/exact.zem" 2> "$scratch/err" ||
  fail "build of JSON of exactly 16,777,216 bytes: $(cat "$scratch/err")"
if native && (ulimit -v 200000 && run --version) > /dev/null 2>&1; then
  (ulimit -v 200000 && timeout 60 "$tool" build - -o "$scratch/never.zem" < /dev/zero) 2> "$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "build - < /dev/zero under 200 MB exits $status"
  says "is more than 16,777,216 bytes" || fail "build - < /dev/zero says: $(cat "$scratch/err")"
fi
[ ! -e "$scratch/never.zem" ] || fail "a refused build wrote its output"

# An interrupted build leaves the old file and no temporary one. strace holds
# the flush of the new file back while the signal comes. (Natively, where
# strace can watch; under Wine a console's Ctrl-C and close cannot be sent.)
if native && command -v strace > /dev/null && strace -qq -o /dev/null true 2> /dev/null; then
  run new > "$scratch/new.json"
  # Every signal whose default action ends the process, but the faults'.
  for signal in TERM INT HUP QUIT PIPE ALRM XCPU XFSZ USR1 USR2 VTALRM PROF; do
    mkdir -p "$scratch/$signal"
    printf 'the old file' > "$scratch/$signal/out.zem"
    # Job control, so that the background build does not ignore SIGINT.
    set -m
    ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e inject=fsync:delay_enter=1500000 \
      "$tool" build "$scratch/new.json" -o "$scratch/$signal/out.zem" &
    tracer=$!
    set +m
    for _ in $(seq 1 100); do
      ls "$scratch/$signal"/out.zem.tmp-* > /dev/null 2>&1 && break
      sleep 0.05
    done
    sleep 0.3
    pkill -"$signal" -P "$tracer" -x "$(basename "$tool")"
    wait "$tracer" 2> /dev/null
    left=$(cd "$scratch/$signal" && ls)
    [ "$left" = "out.zem" ] || fail "build interrupted by SIG$signal leaves: $left"
    [ "$(cat "$scratch/$signal/out.zem")" = "the old file" ] || fail "build interrupted by SIG$signal changed the old file"
  done
  # Started with SIGHUP ignored (nohup), the build is not ended by one.
  mkdir -p "$scratch/nohup"
  printf 'the old file' > "$scratch/nohup/out.zem"
  ( trap '' HUP
    exec env ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e inject=fsync:delay_enter=2000000 \
      "$tool" build "$scratch/new.json" -o "$scratch/nohup/out.zem" ) &
  tracer=$!
  for _ in $(seq 1 100); do
    ls "$scratch/nohup"/out.zem.tmp-* > /dev/null 2>&1 && break
    sleep 0.05
  done
  pkill -HUP -P "$tracer" -x "$(basename "$tool")"
  wait "$tracer"
  status=$?
  [ $status -eq 0 ] || fail "a build that ignores SIGHUP exits $status when sent one"
  cmp -s "$scratch/nohup/out.zem" <(run build "$scratch/new.json" -o -) ||
    fail "a build that ignores SIGHUP did not write its file when sent one"
fi

# A write that fails after the temporary file exists (the file size limit,
# its SIGXFSZ ignored, so that the write reports EFBIG): status 1, the old
# file as it was, no temporary file.
if native; then
  run new --entries 10 > "$scratch/ten.json"
  mkdir -p "$scratch/limit"
  printf 'the old file' > "$scratch/limit/out.zem"
  ( ulimit -f 1
    trap '' XFSZ
    exec "$tool" build "$scratch/ten.json" -o "$scratch/limit/out.zem" ) 2> "$scratch/limit.err"
  status=$?
  [ $status -eq 1 ] || fail "a build over the file size limit exits $status: $(cat "$scratch/limit.err")"
  [ "$(cd "$scratch/limit" && ls)" = "out.zem" ] || fail "a build over the file size limit leaves: $(ls "$scratch/limit")"
  [ "$(cat "$scratch/limit/out.zem")" = "the old file" ] || fail "a build over the file size limit changed the old file"
fi

# build writes no file the library refuses, with the reason check gives, and
# status 1; --force writes it, with a warning.
run new > "$scratch/new.json"
printf 'the old file' > "$scratch/kept.zem"
while IFS='|' read -r name edit reason; do
  sed "$edit" "$scratch/new.json" > "$scratch/$name.json"
  run build "$scratch/$name.json" -o "$scratch/kept.zem" 2> "$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "build of $name exits $status"
  says "$name.json: the library would refuse the file: $reason; nothing written (--force writes it all the same)" ||
    fail "build of $name says: $(cat "$scratch/err")"
  [ "$(cat "$scratch/kept.zem")" = "the old file" ] || fail "build of $name wrote over the old file"
  run build --force "$scratch/$name.json" -o "$scratch/$name.zem" 2> "$scratch/err" || fail "build --force of $name"
  says "$name.json: warning: the library will refuse the file: $reason; written as --force asks" ||
    fail "build --force of $name says: $(cat "$scratch/err")"
  [ "$(run check "$scratch/$name.zem" 2>&1)" = "$scratch/$name.zem: refused: $reason" ] ||
    fail "check of $name says: $(run check "$scratch/$name.zem" 2>&1)"
done << 'CASES'
magic-zemx|s/"ZEMF"/"ZEMX"/|magic bytes 5A 45 4D 58, expected 5A 45 4D 46 ("ZEMF")
magic-lower|s/"ZEMF"/"zemf"/|magic bytes 7A 65 6D 66, expected 5A 45 4D 46 ("ZEMF")
version-1|s/"version": 16777216/"version": 1/|version bytes 01 00 00 00, expected 00 00 00 01
count-3|s/"version": 16777216,/&"entryCount": 3,/|totalSize 511 says 1 entry, entryCount says 3 (totalSize 1233); the file's 511 bytes agree with totalSize
size-150|s/"version": 16777216,/&"totalSize": 150,/|totalSize 150 says 0 entries, entryCount says 1 (totalSize 511); the file's 511 bytes agree with entryCount
CASES
# A wrong magic behind an earlier failure (a totalSize past the file): no data
# file at all, which the refusal says first.
sed 's/"ZEMF"/"ZEMX"/;s/"version": 16777216,/&"totalSize": 100000,/' "$scratch/new.json" > "$scratch/magic-late.json"
run build "$scratch/magic-late.json" -o "$scratch/kept.zem" 2> "$scratch/err"
status=$?
[ $status -eq 1 ] || fail "build of magic-late exits $status"
says 'magic-late.json: the library would refuse the file: not a data file: magic bytes 5A 45 4D 58, expected 5A 45 4D 46 ("ZEMF"); nothing written' ||
  fail "build of magic-late says: $(cat "$scratch/err")"
# The template says what its version means, and builds as it stands.
grep -q '"//version": "16777216 is 0x01000000, stored as the bytes 00 00 00 01' "$scratch/new.json" ||
  fail "new says nothing of the version: $(head -n 4 "$scratch/new.json")"
run build "$scratch/new.json" -o "$scratch/new.zem" 2> "$scratch/err" && [ ! -s "$scratch/err" ] ||
  fail "build of the template: $(cat "$scratch/err")"

# The byte view marks the count that disagrees with the bytes: a 2-entry file
# that counts 3 is marked at entryCount (byte 12).
run new --entries 2 | sed 's/"version": 16777216,/&"entryCount": 3,/' | run build --force - -o "$scratch/count.zem" 2> /dev/null
[ "$(run check "$scratch/count.zem")" = \
  "$scratch/count.zem: refused: totalSize 872 says 2 entries, entryCount says 3 (totalSize 1233); the file's 872 bytes agree with totalSize" ] ||
  fail "check of a 2-entry file counting 3 says: $(run check "$scratch/count.zem")"
run dump --hex "$scratch/count.zem" 2> /dev/null | grep -q '^ *\^\^ refused here, byte 12: totalSize 872 says 2 entries' ||
  fail "the byte view does not mark entryCount: $(run dump --hex "$scratch/count.zem" 2> /dev/null | head -n 12)"

# Several files dumped are a stream of JSON documents, each naming its file,
# which a JSON reader takes whole; so are check --json and show --json.
run new --entries 2 | run build - -o "$scratch/two.zem"
documents() {
  python3 -c '
import json, sys
text, decoder, at, files = sys.stdin.read(), json.JSONDecoder(), 0, []
while text[at:].strip():
    at += len(text[at:]) - len(text[at:].lstrip())
    document, at = decoder.raw_decode(text, at)
    files.append(document["file"])
print(" ".join(files))'
}
for command in "dump" "check --json" "show --json"; do
  # shellcheck disable=SC2086
  got=$(run $command "$scratch/new.zem" "$scratch/two.zem" | documents)
  [ "$got" = "$scratch/new.zem $scratch/two.zem" ] || fail "$command of two files read as JSON names: $got"
done
# A document of such a dump builds the file again.
run dump "$scratch/two.zem" | run build - -o "$scratch/again.zem" && cmp -s "$scratch/two.zem" "$scratch/again.zem" ||
  fail "the dump of a file, naming it, does not build the file again"

# Text that is no UTF-8 keeps its bytes in every JSON output: two files that
# differ only in an extText1 byte, 0x80 and 0x81.
for byte in 80 81; do
  run new | sed "s/\"extText1\": \"\"/\"extText1\": {\"bytes\": \"${byte}000000000000000000000000000000\"}/" |
    run build - -o "$scratch/text$byte.zem" || fail "build of extText1 $byte"
done
run show --json --level 3 "$scratch/text80.zem" | tr -d ' \n' | grep -q '"extText1":{"bytes":"80"}' ||
  fail "show --json loses extText1's byte: $(run show --json --level 3 "$scratch/text80.zem")"
for how in "diff --json" "diff --merged --json"; do
  # shellcheck disable=SC2086
  got=$(run $how "$scratch/text80.zem" "$scratch/text81.zem" | tr -d ' \n')
  case $got in
    *'"old":{"bytes":"80'*'"new":{"bytes":"81'*) ;;
    *) fail "$how loses extText1's byte: $got" ;;
  esac
done

# Messages a producer reads.
ln -s "$scratch/loop" "$scratch/loop"
printf '{"narrowEncoding": "latin-1", "entries": []}' > "$scratch/latin.json"
run new | sed 's/"New data set"/"\\u202eevil\\u2066"/' | run build - -o "$scratch/bidi.zem"
while IFS='|' read -r want message command; do
  # shellcheck disable=SC2086
  eval "run $command" > /dev/null 2> "$scratch/err"
  status=$?
  [ $status -eq "$want" ] || fail "zemtool $command exits $status, not $want"
  says "$message" || fail "zemtool $command says: $(cat "$scratch/err")"
done << CASES
3|zemtool: "": cannot be read: the name is empty; name a file|check ''
1|zemtool: "": cannot be written: the name is empty; name a file|build "$scratch/new.json" -o ''
2|zemtool show: show opens files through the library, as a host does, and reads no standard input|show - < "$scratch/new.zem"
2|narrowEncoding: is "latin-1", but --narrow-encoding says utf-8; give one of them, or the same in both|build --narrow-encoding utf-8 "$scratch/latin.json" -o "$scratch/never.zem"
1|entries[0].keyName1: is 33 UTF-16 units, longer than its field of 32 (a host sees at most 31)|build - -o "$scratch/never.zem" < <(run new | sed 's/"KEY1"/"KEY1-4567890123456789012345678901"/')
CASES
[ ! -e "$scratch/never.zem" ] || fail "a refused build wrote its output"
# A loop of symbolic links is said to be one. (Natively: Windows programs under
# Wine see no such loop.)
if native; then
  run build "$scratch/new.json" -o "$scratch/loop" 2> "$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "build -o a loop of links exits $status"
  says "loop: cannot be written: is a symbolic link in a loop of links, which names no file" ||
    fail "build -o a loop of links says: $(cat "$scratch/err")"
fi
# Bidirectional controls are escaped in text output, as control characters are.
run show "$scratch/bidi.zem" | grep -qF '"\u{202e}evil\u{2066}"' || fail "show prints the bidirectional controls raw"
run check "$scratch/bidi.zem" > /dev/null || fail "check of the file with bidirectional controls"

finish
