#!/usr/bin/env bash
# Each folder of the tree is a room with the rooms it may include, written once
# in the table of docs/ARCHITECTURE.md ("The rooms"), which this check reads: the
# first column names a row's rooms, the last the rooms they may include besides
# themselves. It reads every quoted include of every source file, finds the file
# it names as the compiler would, and fails when that file's room is neither the
# includer's own room nor one its row allows, or when the name leads to no file
# or to several. The core rooms (common, datafile, query, interface) also
# include no system header: of angle-bracket includes they take the C++
# standard headers and the compiler's intrinsics only, so that the platform
# layer stays the one door to the system.
#   check_rooms.sh SOURCE-ROOT
set -euo pipefail
root=$(cd "$1" && pwd)

# "room  rooms it may include", one line per room, from the table's rows: the
# names in backquotes of its first and last cells.
rules=$(awk '
  /^## / { inside = ($0 == "## The rooms") ; next }
  inside && /^\| `/ {
    cells = split($0, cell, "|")
    allowed = ""
    count = split(cell[cells - 1], part, "`")
    for (i = 2; i <= count; i += 2) allowed = allowed " " part[i]
    count = split(cell[2], part, "`")
    for (i = 2; i <= count; i += 2) print part[i] allowed
  }' "$root/docs/ARCHITECTURE.md")
[ -n "$rules" ] || { echo "FAIL: no table of rooms in docs/ARCHITECTURE.md" >&2; exit 1; }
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
  elif [ -f "$root/$dir/$name.in" ]; then
    # A header the build makes from a template beside the includer.
    echo "$dir/$name.in"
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
