#!/usr/bin/env bash
# Every file of the checkout keeps its bytes however Git is set up: checked
# out as Git for Windows does by default (core.autocrlf true), no text file
# gains a CR. The PDBs' MD5 checksums are over the LF sources. (A fixture that
# holds CRLF on purpose, marked -text, is bytes, kept as they are.)
#   check_line_ends.sh SOURCE-ROOT
set -euo pipefail
cd "$1"
if ! git rev-parse --git-dir > /dev/null 2>&1; then
  echo "not a Git checkout: nothing to check"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The same files checked out twice: as stored, and as Git for Windows would.
git -c core.autocrlf=false -c core.eol=lf checkout-index --all --prefix="$scratch/stored/"
git -c core.autocrlf=true -c core.eol=crlf checkout-index --all --prefix="$scratch/windows/"
count=$(find "$scratch/windows" -type f | wc -l)
[ "$count" -gt 100 ] || { echo "FAIL: only $count files checked out" >&2; exit 1; }
changed=$(cd "$scratch" && diff -rq stored windows | sed 's/^Files stored\/\(.*\) and windows.*/\1/' || true)
[ -z "$changed" ] || { echo "FAIL: checked out with CRLF: $changed" >&2; exit 1; }
echo "$count files checked out as on Windows (core.autocrlf true), every one with LF line ends"
