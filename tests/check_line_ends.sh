#!/usr/bin/env bash
# Every file of the checkout keeps LF line ends however Git is set up: checked
# out as Git for Windows does by default (core.autocrlf true), no text file
# gains a CR. The PDBs' MD5 checksums are over the LF sources.
#   check_line_ends.sh SOURCE-ROOT
set -euo pipefail
cd "$1"
if ! git rev-parse --git-dir > /dev/null 2>&1; then
  echo "not a Git checkout: nothing to check"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git -c core.autocrlf=true -c core.eol=crlf checkout-index --all --prefix="$scratch/"
count=$(find "$scratch" -type f | wc -l)
[ "$count" -gt 100 ] || { echo "FAIL: only $count files checked out" >&2; exit 1; }
crlf=$(grep -rlI $'\r' "$scratch" | sed "s|^$scratch/||" || true)
[ -z "$crlf" ] || { echo "FAIL: checked out with CRLF: $crlf" >&2; exit 1; }
echo "$count files checked out as on Windows (core.autocrlf true), every one with LF line ends"
