#!/usr/bin/env bash
# The git recipe of docs/zemtool.md ("Git"), run in a real repository: with
# "*.zem diff=zem" and zemtool dump as the textconv, git diff and git log -p
# show a data file's change as the fields that changed, not as "Binary files
# differ".
#   git_textconv_test.sh ZEMTOOL EXAMPLE.json [EMULATOR...]
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
tool=$1
example=$2
shift 2
emulator=("$@")
run() { "${emulator[@]}" "$tool" "$@"; }

make_scratch

repo=$scratch/repo
git init -q "$repo" || { echo "FAILED: git init" >&2; exit 1; }
g() { git -C "$repo" -c user.name=zem -c user.email=zem@example.invalid "$@"; }
# The recipe as docs/zemtool.md gives it, with the program's own path.
echo '*.zem diff=zem' > "$repo/.gitattributes"
g config diff.zem.textconv "$(printf '%q ' "${emulator[@]}" "$tool") dump --textconv"

run build "$example" -o "$repo/sampad.zem" || fail "build of the example"
g add .gitattributes sampad.zem && g commit -qm "the example" || fail "the first commit"
run dump "$repo/sampad.zem" | sed 's/"Sample media set"/"Renamed set"/' |
  run build - -o "$repo/sampad.zem" || fail "the edit"
g commit -qam "renamed" || fail "the second commit"

for command in "diff HEAD~1 HEAD" "log -p -1"; do
  # shellcheck disable=SC2086
  out=$(g $command 2>&1) || fail "git $command: $out"
  case $out in *"Binary files"*) fail "git $command shows no fields: $out" ;; esac
  grep -qx -- '-  "setName": "Sample media set",' <<< "$out" || fail "git $command lacks the old value: $out"
  grep -qx -- '+  "setName": "Renamed set",' <<< "$out" || fail "git $command lacks the new value: $out"
  [ "$(grep -c '^[-+] ' <<< "$out")" -eq 2 ] || fail "git $command shows more than the one field: $out"
done

# A blob that is no data file the library accepts never stops git: one whose
# magic is not "ZEMF", an empty one and one cut short each show a first line
# that says so, then what can be read, and git goes through every commit.
run dump "$repo/sampad.zem" | sed 's/"ZEMF"/"ZEMX"/' | run build --force - -o "$repo/sampad.zem" 2> /dev/null ||
  fail "the refused file"
g commit -qam "refused" || fail "the refused commit"
: > "$repo/sampad.zem"
g commit -qam "empty" || fail "the empty commit"
git -C "$repo" show HEAD~2:sampad.zem | head -c 300 > "$repo/sampad.zem"
g commit -qam "truncated" || fail "the truncated commit"

out=$(g log -p 2>&1)
status=$?
[ $status -eq 0 ] || fail "git log -p over refused, empty and cut files exits $status: $out"
[ "$(grep -c '^commit ' <<< "$out")" -eq 5 ] || fail "git log -p shows not all five commits: $out"
grep -q '^+zemtool: not a data file the library accepts: magic bytes 5A 45 4D 58, expected 5A 45 4D 46 ("ZEMF")$' \
  <<< "$out" || fail "git log -p does not say the magic is wrong: $out"
grep -q '^+zemtool: not a data file the library accepts: the file is empty$' <<< "$out" ||
  fail "git log -p does not say the file is empty: $out"
grep -q '^+zemtool: not a data file the library accepts: totalSize .* is beyond the file size 300$' <<< "$out" ||
  fail "git log -p does not say the file is cut short: $out"
grep -q '^-  "magic": "ZEMX",$' <<< "$out" || fail "git log -p does not show the refused file's fields: $out"
out=$(g diff HEAD~3 HEAD 2>&1) || fail "git diff from a good file to a cut one: $out"
grep -q '^+  "entries": \[\],$' <<< "$out" || fail "git diff shows not the fields of the cut file: $out"
# Short of a header, the byte view.
printf 'ZEMF\0\0\0\1' > "$repo/sampad.zem"
out=$(g diff 2>&1) || fail "git diff to a file shorter than a header: $out"
grep -q '^+00000000    5a 45 4d 46 ' <<< "$out" || fail "git diff shows no byte view of a file shorter than a header: $out"

# Plain dump keeps failing for what is no data file.
printf 'not a data file' > "$scratch/text.txt"
run dump "$scratch/text.txt" > /dev/null 2>&1
status=$?
[ $status -eq 1 ] || fail "dump of a text file exits $status"
: > "$scratch/empty.zem"
run dump --force "$scratch/empty.zem" > /dev/null 2>&1
[ $? -ne 0 ] || fail "dump --force of an empty file exits 0"

finish
