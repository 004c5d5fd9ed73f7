#!/usr/bin/env bash
# Checks the unpacked packages: each binary is stripped and names its debug file
# in a debug link, the -dbg package puts that file beside it, and gdb, reading
# the stripped binary, finds its functions and their source lines through the
# link. On Windows both import libraries and the .def file are there.
#   check_contents.sh BUILD native|windows OBJDUMP OBJCOPY
set -euo pipefail
build=$1 kind=$2 objdump=$3 objcopy=$4
package=$(echo "$build"/package-test/unpacked/zem-*)
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$kind" = windows ]; then
  binaries=("bin/zem.dll ^ZEM_InitializeA" "bin/zemtool.exe ^main")
  for file in lib/zem.lib lib/libzem.dll.a lib/zem.def share/zem/mingw-toolchain.cmake; do
    [ -f "$package/$file" ] || fail "the package has no $file"
  done
else
  library=lib/$(basename "$(readlink -f "$package/lib/libzem.so")")   # the file the links name
  binaries=("$library ^ZEM_InitializeA" "bin/zemtool ^main")
fi

for archive in "$build"/packages/zem-*; do
  debug_files=$(cmake -E tar tf "$archive" | grep -c '\.debug$' || true)
  case "$archive" in
    *-dbg.*) [ "$debug_files" -eq ${#binaries[@]} ] || fail "$archive holds $debug_files debug files" ;;
    *) [ "$debug_files" -eq 0 ] || fail "$archive holds debug files" ;;
  esac
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for entry in "${binaries[@]}"; do
  read -r binary function <<< "$entry"
  name=$(basename "$binary")
  sections=$("$objdump" -h "$package/$binary")
  ! grep -q '\.debug_info' <<< "$sections" || fail "$binary is not stripped"
  grep -q '\.gnu_debuglink' <<< "$sections" || fail "$binary has no debug link"
  "$objcopy" --dump-section .gnu_debuglink="$scratch/link" "$package/$binary" "$scratch/copy"
  linked=$(tr '\0' '\n' < "$scratch/link" | head -n 1)
  [ "$linked" = "$name.debug" ] || fail "$binary links '$linked', not $name.debug"
  [ -f "$package/$(dirname "$binary")/$name.debug" ] || fail "$name.debug is not beside $binary"
  functions=$(gdb -batch -ex "info functions $function" "$package/$binary" 2>&1)
  grep -q '^File ' <<< "$functions" || fail "gdb finds no debug information for $binary"
  echo "$binary: $(stat -c %s "$package/$binary") bytes, $name.debug $(stat -c %s "$package/$binary.debug") bytes, gdb reads it"
done
