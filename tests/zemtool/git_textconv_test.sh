#!/usr/bin/env bash
# The README's git recipe, run in a real repository: with "*.zem diff=zem" and
# zemtool dump as the textconv, git diff and git log -p show a data file's
# change as the fields that changed, not as "Binary files differ".
#   git_textconv_test.sh ZEMTOOL EXAMPLE.json [EMULATOR...]
set -uo pipefail
tool=$1
example=$2
shift 2
emulator=("$@")
run() { "${emulator[@]}" "$tool" "$@"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

repo=$scratch/repo
git init -q "$repo" || { echo "FAILED: git init" >&2; exit 1; }
g() { git -C "$repo" -c user.name=zem -c user.email=zem@example.invalid "$@"; }
# The recipe as the README gives it, with the program's own path.
echo '*.zem diff=zem' > "$repo/.gitattributes"
g config diff.zem.textconv "$(printf '%q ' "${emulator[@]}" "$tool") dump"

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

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
