#!/usr/bin/env bash
# Checks that every C and C++ source of the tree is formatted as .clang-format
# says, with the one clang-format version pinned here: another version formats
# some constructs differently, so the check would depend on the machine. Names
# each file that differs, with the number of lines that would change, and fails;
# --fix rewrites those files in place instead.
#   check-format.sh [--fix]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
formatter=clang-format-16  # scripts/install-deps.sh installs it; 16 is the first to brace bodies (InsertBraces)

fix=0
case "${1:-}" in
  --fix) fix=1 ;;
  '') ;;
  *) echo "usage: check-format.sh [--fix]" >&2; exit 2 ;;
esac
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

# The tree's own sources, never a build's: git's list where there is one.
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Files not yet added count too (untracked ones that .gitignore does not hide).
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h' | LC_ALL=C sort -u)
else
  mapfile -t files < <(find include src tools tests fuzz bench examples \
                         \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -not -path '*/build/*' | LC_ALL=C sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "check-format: no source file found" >&2; exit 2; }

present=()
for file in "${files[@]}"; do
  [ -f "$file" ] && present+=("$file")  # a file deleted but not yet committed is left out
done
if [ $fix -eq 1 ]; then
  "$formatter" --style=file -i "${present[@]}"
  echo "check-format: ${#present[@]} files formatted with $("$formatter" --version)"
  exit 0
fi
# One run over every file: each place that would change is one warning,
# "FILE:LINE:COLUMN: warning: code should be clang-formatted"; the run itself
# fails only when clang-format cannot work (a .clang-format it cannot read).
report=$("$formatter" --style=file --dry-run "${present[@]}" 2>&1) || {
  head -n 10 <<<"$report" >&2
  echo "check-format: $formatter could not check the files" >&2
  exit 2
}
places=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' <<<"$report")
if [ -n "$places" ]; then
  LC_ALL=C sort <<<"$places" | uniq -c |
    while read -r count file; do echo "check-format: $file: $count places differ from .clang-format" >&2; done
  echo "check-format: $(LC_ALL=C sort -u <<<"$places" | wc -l) of ${#present[@]} files are not formatted;" \
       "scripts/check-format.sh --fix formats them" >&2
  exit 1
fi
echo "check-format: ${#present[@]} files formatted as .clang-format says ($("$formatter" --version))"
