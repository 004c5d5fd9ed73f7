#!/usr/bin/env bash
# Each folder of the tree is a room with the rooms it may include, written once
# in the table below (docs/ARCHITECTURE.md explains it). This check reads every
# quoted include of every source file, finds the file it names as the compiler
# would, and fails when that file's room is neither the includer's own room nor
# one its row allows, or when the name leads to no file or to several. The core
# rooms (common, datafile, query, interface) also include no system header: of
# angle-bracket includes they take the C++ standard headers and the compiler's
# intrinsics only, so that the platform layer stays the one door to the system.
#   check_rooms.sh SOURCE-ROOT
set -euo pipefail
root=$(cd "$1" && pwd)

# room                 rooms it may include besides itself
rules='
include
examples               include
src/common             include
src/platform           include src/common
src/platform/win32     include src/common src/platform
src/platform/posix     include src/common src/platform
src/platform/web       include src/common src/platform
src/datafile           include src/common src/platform
src/query              include src/common src/platform src/datafile
src/interface          include src/common src/platform src/datafile src/query
tools/builder          include src/common src/datafile
tools/library_host     include
tools/zemtool          include src/common src/datafile src/query src/interface tools/builder tools/library_host
tests/support          include src/common src/datafile tools/builder
tests/unit             include src/common src/platform src/platform/posix src/platform/web src/datafile src/query src/interface tools/builder tests/support
tests                  include src/common src/datafile src/query tools/builder tools/library_host tools/zemtool tests/support
fuzz                   include src/common src/datafile src/query src/platform/posix src/interface tools/builder tools/zemtool tests/support
bench                  include src/common src/datafile src/query src/interface tools/builder tools/library_host tests/support
web                    include src/common src/platform src/platform/web src/datafile src/query src/interface tools/builder tools/library_host tools/zemtool
'
core_rooms=" src/common src/datafile src/query src/interface "

rooms=$(sed -n 's/^\([^ ]\{1,\}\).*/\1/p' <<<"$rules")
room_of() {  # the longest room that holds this path (relative to the root)
  local path=$1 room best=
  for room in $rooms; do
    case "$path" in
      "$room"/*) [ "${#room}" -gt "${#best}" ] && best=$room ;;
    esac
  done
  echo "$best"
}
allowed_from() {  # the rooms a room may include
  sed -n "s|^$1  *||p" <<<"$rules"
}

# An include is looked for as the compiler looks: beside the including file,
# then from src/ (the core's headers are named by their folder,
# "datafile/format.h"), then in include/ (zem.h, the generated zem_version.h);
# any other name is a header of a folder on its target's include path (tools/,
# tests/), which must be the only file of that name in the tree, or a header that
# both platform folders have.
tree_files=$(cd "$root" && find src tools tests fuzz bench web -type f -not -path '*/build/*' \
               -not -path '*/node_modules/*' | LC_ALL=C sort)
resolve() {  # FILE NAME: the included file, relative to the root
  local file=$1 name=$2 dir candidates
  dir=$(dirname "$file")
  if [ -f "$root/$dir/$name" ]; then
    realpath --relative-to="$root" "$root/$dir/$name"
  elif [ -f "$root/src/$name" ]; then
    echo "src/$name"
  elif [ -f "$root/include/$name" ] || [ -f "$root/include/$name.in" ]; then
    echo "include/$name"
  else
    candidates=$(awk -v tail="/$name" \
                   'substr("/" $0, length($0) + 2 - length(tail)) == tail' <<<"$tree_files")
    if [ "$(wc -w <<<"$candidates")" -eq 1 ]; then
      echo "$candidates"
    elif [ -z "$(grep -v "^src/platform/[a-z0-9]*/$name\$" <<<"$candidates")" ]; then
      # A header of each platform folder, reached through the chosen one's
      # include path: it belongs to the platform layer as a whole.
      echo "src/platform/$name"
    fi
  fi
}

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
count=0
while read -r file; do
  room=$(room_of "$file")
  if [ -z "$room" ]; then
    fail "$file lies in no room of the table"
    continue
  fi
  allowed=" $room $(allowed_from "$room") "
  while read -r name; do
    [ -n "$name" ] || continue
    count=$((count + 1))
    target=$(resolve "$file" "$name") || true
    if [ -z "$target" ]; then
      fail "$file includes \"$name\", which names no single file of the tree"
      continue
    fi
    target_room=$(room_of "$target")
    case "$allowed" in
      *" $target_room "*) ;;
      *) fail "$file ($room) includes $target ($target_room)" ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$root/$file")
  case "$core_rooms" in
    *" $room "*)
      while read -r name; do
        case "$name" in
          ''|*intrin.h) ;;
          *.h) fail "$file ($room) includes the system header <$name>" ;;
        esac
      done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$root/$file")
      ;;
  esac
done < <(cd "$root" && find include examples src tools tests fuzz bench web \
           \( -name '*.h' -o -name '*.c' -o -name '*.cpp' -o -name '*.h.in' \) -not -path '*/build/*' \
           -not -path '*/node_modules/*' |
         LC_ALL=C sort)

echo "check_rooms: $count quoted includes read"
[ "$count" -gt 0 ] || fail "no include read"
exit $status
