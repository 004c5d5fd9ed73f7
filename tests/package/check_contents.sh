#!/usr/bin/env bash
# Checks the unpacked packages: each binary is stripped, the package and its
# -dbg package hold LICENSE, and the -dbg package holds the debug files.
#  - DWARF (natively): each binary names its NAME.debug in a debug link, the
#    file sits beside it, and gdb, reading the stripped binary, finds its
#    functions and their source lines through the link.
#  - PDB (the clang Windows build): NAME.pdb sits beside each binary and in the
#    symbol store's layout (symbols/NAME.pdb/<GUID><age>/NAME.pdb); the
#    binary's CodeView record names it by file name with the same GUID and
#    age; zem.pdb lists every external function in zem:: of the core's objects
#    the DLL is linked from, and line tables of each of their sources in src/;
#    llvm-symbolizer maps the address of ZEM_InitializeA to its source line.
# On Windows both import libraries and the .def file are there; zemtool's
# manual page and the examples are there on every system.
#   check_contents.sh BUILD native|windows OBJDUMP OBJCOPY dwarf|pdb [LLVM-BIN-FOLDER CORE-OBJECTS]
# CORE-OBJECTS: the objects of zem_objects, which zem.dll is linked from, joined by commas.
set -euo pipefail
build=$1 kind=$2 objdump=$3 objcopy=$4 format=$5 llvm=${6:-} objects=${7:-}
source_root=$(cd "$(dirname "$0")/../.." && pwd)
package=$(echo "$build"/package-test/unpacked/zem-*)
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$kind" = windows ]; then
  binaries=("bin/zem.dll ^ZEM_InitializeA" "bin/zemtool.exe ^main")
  for file in lib/zem.lib lib/libzem.dll.a lib/zem.def share/zem/mingw-toolchain.cmake \
              share/zem/mingw_runtime.cmake; do
    [ -f "$package/$file" ] || fail "the package has no $file"
  done
else
  library=lib/$(basename "$(readlink -f "$package/lib/libzem.so")")   # the file the links name
  binaries=("$library ^ZEM_InitializeA" "bin/zemtool ^main")
fi

# The manual page goes with zemtool; the example pair's JSON and the host
# example with the documents.
[ -s "$package/share/man/man1/zemtool.1" ] || fail "the package has no share/man/man1/zemtool.1"
# The README is the package's: it names no file of the repository's.
tr '\n' ' ' < "$package/share/doc/zem/README.md" | grep -q "This is the README of the installed package" ||
  fail "the package's README.md is not the package's own"
! grep -qE '(scripts|tests|docs)/' "$package/share/doc/zem/README.md" || fail "the package's README names the repository's files"
for example in sampad.json samped.json host_example.c; do
  cmp -s "$source_root/examples/$example" "$package/share/doc/zem/examples/$example" ||
    fail "the package's share/doc/zem/examples/$example is not the repository's"
done

for archive in "$build"/packages/zem-*; do
  listing=$(cmake -E tar tf "$archive")
  grep -q '/share/doc/zem/LICENSE$' <<< "$listing" || fail "$archive holds no LICENSE"
  if [ "$format" = pdb ]; then
    debug_files=$(grep -c '/bin/[^/]*\.pdb$' <<< "$listing" || true)
  else
    debug_files=$(grep -c '\.debug$' <<< "$listing" || true)
  fi
  case "$archive" in
    *-dbg.*) [ "$debug_files" -eq ${#binaries[@]} ] || fail "$archive holds $debug_files debug files" ;;
    *) [ "$debug_files" -eq 0 ] || fail "$archive holds debug files" ;;
  esac
done
cmp -s "$source_root/LICENSE" "$package/share/doc/zem/LICENSE" || fail "the packages' LICENSE is not the repository's"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A CodeView record's GUID as the registry writes it, from llvm-readobj's bytes.
record_guid() {  # BINARY
  "$llvm/llvm-readobj" --coff-debug-directory "$1" |
    sed -n 's/^ *PDBGUID: (\(.*\))$/\1/p' |
    awk '{printf "%s%s%s%s-%s%s-%s%s-%s%s-%s%s%s%s%s%s\n", $4,$3,$2,$1, $6,$5, $8,$7, $9,$10, $11,$12,$13,$14,$15,$16}'
}

check_pdb() {  # BINARY
  local binary=$1 name stem pdb dump guid age summary stored
  name=$(basename "$binary")
  stem=${name%.*}
  pdb="$package/$(dirname "$binary")/$stem.pdb"
  [ -f "$pdb" ] || fail "$stem.pdb is not beside $binary"
  dump=$("$llvm/llvm-readobj" --coff-debug-directory "$package/$binary")
  [ "$(sed -n 's/^ *PDBFileName: //p' <<< "$dump")" = "$stem.pdb" ] ||
    fail "$binary's debug record names '$(sed -n 's/^ *PDBFileName: //p' <<< "$dump")', not $stem.pdb"
  guid=$(record_guid "$package/$binary")
  age=$(sed -n 's/^ *PDBAge: //p' <<< "$dump")
  [ -n "$guid" ] && [ -n "$age" ] || fail "$binary has no CodeView record"
  summary=$("$llvm/llvm-pdbutil" dump -summary "$pdb")
  grep -q "GUID: {$guid}" <<< "$summary" || fail "$stem.pdb's GUID is not $binary's ($guid)"
  grep -q "Age: $age\$" <<< "$summary" || fail "$stem.pdb's age is not $binary's ($age)"
  stored="$package/symbols/$stem.pdb/${guid//-/}$(printf '%X' "$age")/$stem.pdb"
  cmp -s "$pdb" "$stored" || fail "the symbol store has no copy of $stem.pdb at ${stored#"$package/"}"
  # The version resource's LegalCopyright (UTF-16 strings, the name then its value).
  strings -el "$package/$binary" | grep -A1 -x LegalCopyright | tail -n 1 |
    grep -qx 'Copyright (c) 2026 the zem authors; MIT License' || fail "$binary's version resource has no license"
  echo "$binary: $(stat -c %s "$package/$binary") bytes, $stem.pdb $(stat -c %s "$pdb") bytes, GUID $guid age $age"
}

check_core_in_pdb() {  # the DLL's PDB against the objects the DLL is linked from ($objects)
  local pdb="$package/bin/zem.pdb" procedures lines expected missing object source
  procedures=$("$llvm/llvm-pdbutil" dump -symbols "$pdb" | sed -n 's/.*S_[GL]PROC32 .*`\(.*\)`$/\1/p' | sort -u)
  # The core's external functions, by name without their parameters.
  expected=$(tr , '\n' <<< "$objects" | xargs "${objdump%objdump}nm" --defined-only |
             awk '$2 == "T" {print $3}' | sed 's/^_*ZN/_ZN/' | c++filt | grep '^zem::[A-Za-z_:]*(' |
             sed 's/(.*//' | sort -u)
  [ -n "$expected" ] || fail "no zem:: functions in the core's objects"
  missing=$(comm -23 <(echo "$expected") <(echo "$procedures") | tr '\n' ' ')
  [ -z "$missing" ] || fail "zem.pdb lacks the core's functions $missing"
  lines=$("$llvm/llvm-pdbutil" dump -l "$pdb" | sed -n 's/^\(.*\.cpp\) (MD5: .*/\1/p' | tr '\\' / | sort -u)
  for object in $(tr , '\n' <<< "$objects"); do
    source=${object#*/zem_objects.dir/}
    source=src/${source#./}
    source=${source%.obj}
    grep -q "/$source\$" <<< "$lines" || fail "zem.pdb has no line table of $source"
  done
  echo "zem.pdb: $(wc -l <<< "$expected") functions of the core in zem::, line tables of every core source"
}

check_symbolizer() {  # ZEM_InitializeA's address to its line in function_table.cpp
  local headers base rva address answer definition expected
  headers=$("$objdump" -p "$package/bin/zem.dll")
  base=$(awk '$1 == "ImageBase" {print $2}' <<< "$headers")
  # The export's index in the name table leads to its address in the address table.
  rva=$(awk '/Export Address Table/ {addresses = 1}
             /Ordinal\/Name Pointer/ {addresses = 0; names = 1}
             addresses && /Export RVA/ {i = $1 $2; gsub(/[^0-9]/, "", i); at[i] = $(NF - 2)}
             names && $NF == "ZEM_InitializeA" {i = $1 $2; gsub(/[^0-9]/, "", i); print at[i]; exit}' <<< "$headers")
  [ -n "$base" ] && [ -n "$rva" ] || fail "no export ZEM_InitializeA in zem.dll"
  address=$(printf '0x%x' $((0x$base + 0x$rva)))
  answer=$(cd "$package/bin" && "$llvm/llvm-symbolizer" --obj=zem.dll "$address")
  definition=$(grep -n '^ZEM_API .* ZEM_InitializeA(' "$source_root/src/interface/function_table.cpp" | cut -d: -f1)
  expected=$(awk -v from="$definition" 'NR >= from && /^\{/ {print NR; exit}' "$source_root/src/interface/function_table.cpp")
  [ "$(head -n 1 <<< "$answer")" = ZEM_InitializeA ] || fail "llvm-symbolizer names $address '$(head -n 1 <<< "$answer")'"
  [[ "$(sed -n 2p <<< "$answer" | tr '\\' /)" == */src/interface/function_table.cpp:"$expected":* ]] ||
    fail "llvm-symbolizer maps ZEM_InitializeA to '$(sed -n 2p <<< "$answer")', not function_table.cpp:$expected"
  echo "llvm-symbolizer: ZEM_InitializeA at $address is $(sed -n 2p <<< "$answer")"
}

for entry in "${binaries[@]}"; do
  read -r binary function <<< "$entry"
  name=$(basename "$binary")
  sections=$("$objdump" -h "$package/$binary")
  ! grep -q '\.debug_info' <<< "$sections" || fail "$binary is not stripped"
  if [ "$format" = pdb ]; then
    check_pdb "$binary"
    continue
  fi
  grep -q '\.gnu_debuglink' <<< "$sections" || fail "$binary has no debug link"
  "$objcopy" --dump-section .gnu_debuglink="$scratch/link" "$package/$binary" "$scratch/copy"
  linked=$(tr '\0' '\n' < "$scratch/link" | head -n 1)
  [ "$linked" = "$name.debug" ] || fail "$binary links '$linked', not $name.debug"
  [ -f "$package/$(dirname "$binary")/$name.debug" ] || fail "$name.debug is not beside $binary"
  functions=$(gdb -batch -ex "info functions $function" "$package/$binary" 2>&1)
  grep -q '^File ' <<< "$functions" || fail "gdb finds no debug information for $binary"
  echo "$binary: $(stat -c %s "$package/$binary") bytes, $name.debug $(stat -c %s "$package/$binary.debug") bytes, gdb reads it"
done
if [ "$format" = pdb ]; then
  check_core_in_pdb
  check_symbolizer
fi
