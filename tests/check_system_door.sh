#!/usr/bin/env bash
# zemtool asks the system through one door, tools/zemtool/system/: only the
# files there test _WIN32, and besides them only the data view's sources of one
# system (tools/data_view/*_win32.cpp, *_posix.cpp, of which the build compiles
# one) include a system header (an angle-bracket header ending in .h, which no
# C++ standard header does, or windows_api.h). Every other file of zemtool and
# of the data view is the same on every system.
#   check_system_door.sh SOURCE-ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
door=tools/zemtool/system

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
count=0
door_tests=0
while read -r file; do
  count=$((count + 1))
  case "$file" in
    "$door"/*)
      if grep -q '_WIN32' "$root/$file"; then door_tests=$((door_tests + 1)); fi
      continue ;;
  esac
  while IFS=: read -r line _; do
    fail "$file:$line tests _WIN32; only $door/ asks which system it runs on"
  done < <(grep -n '_WIN32' "$root/$file" || true)
  case "$file" in
    tools/data_view/*_win32.cpp | tools/data_view/*_posix.cpp) continue ;;
  esac
  while IFS=: read -r line text; do
    header=$(sed 's/.*include[[:space:]]*//' <<<"$text")
    fail "$file:$line includes the system header $header; only $door/ does"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*(<[^>]*\.h>|"windows_api\.h")' "$root/$file" || true)
done < <(cd "$root" && find tools/zemtool tools/data_view \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)

echo "check_system_door: $count files read, $door_tests of the door's test _WIN32"
[ "$count" -gt 0 ] || fail "no source of zemtool found"
# The door itself is where the systems part: a door that tests nothing means
# the files moved, and this check would read nothing that matters.
[ "$door_tests" -gt 0 ] || fail "no file of $door tests _WIN32"
exit $status
