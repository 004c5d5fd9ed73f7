#!/usr/bin/env bash
# zemtool.exe as Windows users run it, under Wine: names typed on its command
# line that the ANSI code page lacks, wildcards from a cmd.exe script, and the
# bytes that reach a console and a pipe.
#   windows_shell_test.sh ZEMTOOL.exe EXAMPLE.json EMULATOR...
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
tool=$1
example=$2
shift 2
emulator=("$@")
run() { "${emulator[@]}" "$tool" "$@"; }
# Wine turns the Unix arguments into the wide command line by the locale's
# character set: UTF-8, as a Windows console hands UTF-16 over.
export LC_ALL=C.UTF-8

make_scratch
cd "$scratch"
# Every file of the folder with its checksum.
contents() { find . -type f ! -name '*.log' -print0 | sort -z | xargs -0 -r md5sum; }

# The best-fit copy of each name is another file; nothing but the named file
# may change, and check names the file as typed and refuses it (1113).
echo victim > A.zem
echo victim > victim.zem
echo victim > I.zem
mkdir sub a
for name in "Ā.zem" "sub＼..＼victim.zem" "a∕victim.zem" "İ.zem"; do
  before=$(contents)
  run build "$example" -o "$name" 2> err.log || fail "build -o $name: $(cat err.log)"
  [ -f "./$name" ] || fail "build -o $name wrote no file of that name"
  after=$(contents | grep -vF "  ./$name")
  [ "$before" = "$after" ] || fail "build -o $name changed another file: $(diff <(echo "$before") <(echo "$after"))"
  run check "$name" > out.log 2> err.log
  status=$?
  [ $status -eq 1 ] || fail "check $name exits $status"
  grep -qF "$name: refused: no host can open it by this name: " out.log || fail "check $name says: $(cat out.log err.log)"
  grep -qF "(error 1113)" out.log || fail "check $name gives no code: $(cat out.log)"
  run show "$name" > /dev/null 2> err.log
  grep -qF "zemtool: $name: the library cannot take this name: " err.log || fail "show $name says: $(cat err.log)"
done
[ "$(cat A.zem victim.zem I.zem)" = "$(printf 'victim\nvictim\nvictim')" ] || fail "a best-fit name was written"

# A name the code page holds, as typed in messages and JSON, through the
# library's wide open.
run build "$example" -o "café.zem" || fail "build -o café.zem"
[ "$(run check café.zem)" = "café.zem: accepted, 3 entries" ] || fail "check café.zem says: $(run check café.zem)"
run check --json café.zem | grep -q '^{"file":"café.zem","verdict":"accepted"' ||
  fail "check --json café.zem says: $(run check --json café.zem)"
run show café.zem | head -n 1 | grep -qx "café.zem" || fail "show café.zem says: $(run show café.zem 2>&1 | head -n 2)"

# cmd.exe hands patterns over as typed, quoted or not.
mkdir patterns
cp café.zem patterns/one.zem
cp café.zem patterns/two.zem
echo "not a data file" > patterns/notes.zemx
windows_tool=$("${emulator[@]}" winepath -w "$tool" | tr -d '\r')
printf '%s\r\n' "@echo off" \
  "\"$windows_tool\" check *.zem" "echo status %ERRORLEVEL%" \
  "\"$windows_tool\" check \"*.zem\"" "echo status %ERRORLEVEL%" \
  "\"$windows_tool\" check nothing*.zem" "echo status %ERRORLEVEL%" > patterns/patterns.cmd
(cd patterns && "${emulator[@]}" cmd /c patterns.cmd) > cmd.log 2> cmd-errors.log
expected="one.zem: accepted, 3 entries
two.zem: accepted, 3 entries
status 0
one.zem: accepted, 3 entries
two.zem: accepted, 3 entries
status 0
status 3"
[ "$(tr -d '\r' < cmd.log)" = "$expected" ] || fail "the cmd.exe script printed: $(cat cmd.log)"
[ "$(tr -d '\r' < cmd-errors.log)" = "zemtool: nothing*.zem: no file matches this pattern" ] ||
  fail "the cmd.exe script's errors: $(cat cmd-errors.log)"

# A matched name is that very file: names ending in a dot or a space (which
# Windows' path rules would strip, opening the valid sibling) are judged as
# themselves, and a file named "-" is a file, never standard input.
mkdir siblings
cp café.zem siblings/dot.zem
cp café.zem siblings/sp.zem
for name in "dot.zem." "sp.zem " "-"; do
  head -c 600 /dev/urandom > "siblings/$name"
done
(cd siblings && run check '*' < ../café.zem) > siblings.log 2>&1
status=$?
[ $status -eq 1 ] || fail "check * over the siblings exits $status: $(cat siblings.log)"
folder=$("${emulator[@]}" winepath -w "$scratch/siblings" | tr -d '\r')
for refused in '.\-' "$(printf '\\\\?\\%s\\dot.zem.' "$folder")" "$(printf '\\\\?\\%s\\sp.zem ' "$folder")"; do
  grep -qF -- "$refused: refused: " siblings.log || fail "check * did not refuse '$refused': $(cat siblings.log)"
done
for accepted in "dot.zem" "sp.zem"; do
  grep -qxF "$accepted: accepted, 3 entries" <(tr -d '\r' < siblings.log) ||
    fail "check * did not accept $accepted: $(cat siblings.log)"
done
! grep -q "accepted" <(grep -vxE "(dot|sp)\.zem: accepted, 3 entries" <(tr -d '\r' < siblings.log)) ||
  fail "check * accepted a file other than the valid siblings: $(cat siblings.log)"

# Patterns as Windows users write them: a trailing star matches the empty run
# too, "*.*" every name (one without a dot among them), and names sort with
# case ignored.
mkdir order
cp café.zem order/one.zem
cp café.zem order/B.zem
cp café.zem order/a.zem
cp café.zem order/nodot
(cd order && run check 'one.zem*') > order.log 2>&1 || fail "check one.zem* exits $?: $(cat order.log)"
[ "$(tr -d '\r' < order.log)" = "one.zem: accepted, 3 entries" ] || fail "check one.zem* says: $(cat order.log)"
(cd order && run check '*.*') > order.log 2>&1 || fail "check *.* exits $?: $(cat order.log)"
[ "$(tr -d '\r' < order.log | cut -d: -f1 | tr '\n' ' ')" = "a.zem B.zem nodot one.zem " ] ||
  fail "check *.* lists: $(cat order.log)"
(cd order && run check '*.zem') > order.log 2>&1 || fail "check *.zem exits $?: $(cat order.log)"
[ "$(tr -d '\r' < order.log | cut -d: -f1 | tr '\n' ' ')" = "a.zem B.zem one.zem " ] ||
  fail "check *.zem lists: $(cat order.log)"

# A console gets UTF-16, which it shows in any code page; Wine's console on a
# terminal shows it as UTF-8, with cursor moves and spaces of its own (removed
# here). A pipe gets the UTF-8 bytes.
mkdir "ünï"
run build "$example" -o "ünï/ø.zem" || fail "build -o ünï/ø.zem"
if command -v script > /dev/null; then
  script -qec "$(printf '%q ' "${emulator[@]}" "$tool" check "ünï\\ø.zem")" /dev/null > console.log 2>&1
  shown=$(sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' console.log | tr -d '\r ')
  [ "$shown" = "ünï\\ø.zem:accepted,3entries" ] || fail "a console shows: $shown ($(od -c console.log | head -n 4))"
  # An error message naming such a file reaches the console as right.
  script -qec "$(printf '%q ' "${emulator[@]}" "$tool" check "ünï\\nö.zem")" /dev/null > console-error.log 2>&1
  shown=$(sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' console-error.log | tr -d '\r ')
  [ "$shown" = "zemtool:ünï\\nö.zem:cannotberead:Nosuchfileordirectory" ] ||
    fail "a console shows the error: $shown ($(od -c console-error.log | head -n 4))"

  # More than 64 KiB to a console goes in blocks; a character that straddles
  # the first block's end is shown whole. The first file's name, lengthened,
  # puts a character of each length across byte 65,536. (Wine's console shows
  # either half of a surrogate pair as U+FFFD, so for 4-byte characters the
  # test sees only that nothing else appears.)
  text="$(dirname "$0")/console_text.py"
  python3 "$text" wide-json "$example" wide.json && run build wide.json -o wide.zem > /dev/null ||
    fail "the wide data set does not build"
  cp wide.zem second.zem
  run show --level 1 wide.zem second.zem > pipe.log || fail "show of the wide data set to a pipe"
  [ "$(wc -c < pipe.log)" -gt 65536 ] || fail "show of the wide data set writes only $(wc -c < pipe.log) bytes"
  read -r -a shifts < <(python3 "$text" straddles pipe.log 65536) || fail "no character straddles byte 65,536"
  for shift in "${shifts[@]}"; do
    name="wide$(printf '%*s' "$shift" '' | tr ' ' _).zem"
    cp wide.zem "$name"
    run show --level 1 "$name" second.zem > pipe.log
    script -qec "$(printf '%q ' "${emulator[@]}" "$tool" show --level 1 "$name" second.zem)" /dev/null > console-wide.log 2>&1
    python3 "$text" compare pipe.log console-wide.log || fail "show of $name to a console"
  done
fi
hex() { od -An -tx1 | tr -d ' \n'; }
[ "$(run check "ünï\\ø.zem" | hex)" = "$(printf 'ünï\\ø.zem: accepted, 3 entries\n' | hex)" ] ||
  fail "a pipe gets: $(run check "ünï\\ø.zem" | od -c)"
run dump café.zem | grep -q '"setName": "Sample media set"' || fail "dump to a pipe"

finish
