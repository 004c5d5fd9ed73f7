#!/usr/bin/env bash
# Fails unless the built library exports exactly its intended names and, on
# Windows, imports from system DLLs only.
#   check_binary_interface.sh windows OBJDUMP zem.dll
#   check_binary_interface.sh native NM libzem.so SONAME
set -euo pipefail
kind=$1 tool=$2 library=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$kind" = windows ]; then
  dump=$("$tool" -p "$library")
  exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
            sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
  [ "$exports" = "DllMain ZEM_InitializeA ZEM_InitializeW " ] || fail "exports are: $exports"
  imports=$(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')
  for dll in $imports; do
    case "$dll" in
      KERNEL32.dll|WINSPOOL.DRV|SHLWAPI.dll|msvcrt.dll) ;;
      *) fail "imports $dll (all imports: $imports)" ;;
    esac
  done
  echo "exports: $exports"
  echo "imports: $imports"
else
  exports=$("$tool" -D --defined-only "$library" | awk '$2 ~ /^[TDBRW]$/ {print $3}' | sort | tr '\n' ' ')
  [ "$exports" = "ZEM_GetLastError ZEM_InitializeA ZEM_InitializeW ZEM_SetLastError " ] ||
    fail "exports are: $exports"
  soname=$(objdump -p "$library" | awk '$1 == "SONAME" {print $2}')
  [ "$soname" = "$4" ] || fail "soname is '$soname', expected $4"
  echo "exports: $exports"
  echo "soname: $soname"
fi
