#!/usr/bin/env bash
# zemtool reaches the core through its inspection interface: it may include at
# most three of the core's headers, and none of the platform layer, directly or
# through the core headers it includes. Its files are those of every layer of
# tools/zemtool and of the data view it shares with the page (tools/data_view).
#   check_tool_includes.sh SOURCE-ROOT
set -euo pipefail
root=$1
core_header() {  # the core header an include names (from src/, or by its name alone), if any
  if [ -f "$root/src/$1" ]; then
    echo "$root/src/$1"
  else
    find "$root/src" -name "$(basename "$1")" -path "*/$1" -print -quit
  fi
}
includes_of() {  # the quoted includes of the given files
  sed -n 's/^#include "\([^"]*\)".*/\1/p' "$@" | sort -u
}

direct=()
mapfile -t files < <(find "$root/tools/zemtool" "$root/tools/data_view" -name '*.h' -o -name '*.cpp' | sort)
[ "${#files[@]}" -gt 0 ] || { echo "FAIL: no source of zemtool found" >&2; exit 1; }
for name in $(includes_of "${files[@]}"); do
  [ -n "$(core_header "$name")" ] && direct+=("$name")
done
status=0
echo "core headers zemtool includes: ${direct[*]:-none}"
if [ "${#direct[@]}" -gt 3 ]; then
  echo "FAIL: ${#direct[@]} core headers, at most 3 allowed" >&2
  status=1
fi

# Every core header reached from those, followed through the core's own includes.
seen=" "
pending=("${direct[@]}")
while [ "${#pending[@]}" -gt 0 ]; do
  name=${pending[0]}
  pending=("${pending[@]:1}")
  case "$seen" in *" $name "*) continue ;; esac
  seen="$seen$name "
  path=$(core_header "$name")
  [ -n "$path" ] || continue
  case "$path" in
    "$root/src/platform/"*)
      echo "FAIL: zemtool reaches the platform layer: $name" >&2
      status=1 ;;
  esac
  for next in $(includes_of "$path"); do pending+=("$next"); done
done
exit $status
