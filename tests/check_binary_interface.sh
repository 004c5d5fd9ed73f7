#!/usr/bin/env bash
# Fails unless the built library exports exactly its intended names, imports
# from system DLLs only (Windows), and holds none of the C++ runtime: no static
# constructor or destructor of its own, no reference to the runtime's support
# (__cxa_*, __gxx_*), to operator new or delete, or to a throwing helper of the
# standard library (std::__throw_*), in the library or in the core's objects.
# The core's own names all live in zem::, and a stripped zem.dll stays within
# 32 KiB in the build types made for size or shipped (ZEM_BUILD_TYPE names the
# build's type).
#   check_binary_interface.sh windows OBJDUMP NM STRIP zem.dll libzem_core.a
#   check_binary_interface.sh native NM libzem.so SONAME libzem_core.a
set -euo pipefail
kind=$1

fail() { echo "FAIL: $*" >&2; exit 1; }

# Symbols that only the C++ runtime brings: its support functions, the
# allocation operators (_Znw*, _Zna*, _Zdl*, _Zda*), the standard library's
# throw helpers, and the compiler's per-file constructor and destructor entries.
# __cxa_finalize and __cxa_atexit are the C library's own, referenced by the
# startup files of every shared object.
runtime_pattern='__cxa_|__gxx_|_Znw|_Zna|_Zdl|_Zda|_ZSt[0-9]+__throw_|_GLOBAL__sub_[ID]_|__static_initialization_and_destruction'
allowed_pattern='__cxa_finalize|__cxa_atexit'

check_runtime_free() {
  local nm=$1 what=$2
  shift 2
  local found
  found=$("$nm" "$@" 2>/dev/null | awk '{print $NF}' | grep -E "$runtime_pattern" | grep -Ev "^($allowed_pattern)(@.*)?$" |
          sort -u | tr '\n' ' ' || true)
  [ -z "$found" ] || fail "C++ runtime pieces in $what: $found"
}

# The core linked into zemtool and the tests adds no bare global names: every
# defined name is in zem:: or is one of the library's C entry points.
# Instantiations of the standard library's header templates and inline
# functions (std::move, std::array's operator[], std::countr_zero) are the
# one exception: an unoptimised build (Debug) keeps them out of line, as
# weak or COMDAT copies that the linker merges with every other copy, and
# they come only from the standard headers, never from the core's own code.
check_names_prefixed() {
  local nm=$1 core=$2 bare
  # Mangled names of zem:: entities start _ZN3zem, with the qualifiers of a
  # member between (_ZNK3zem for a const member) or a special name's prefix
  # before (_ZGVN3zem, _ZTVN3zem, _ZZN3zem); std:: ones start _ZSt or
  # _ZNSt (_ZNKSt), and those of libstdc++'s helpers behind them (the
  # iterators of std::span) _ZN9__gnu_cxx. 32-bit Windows names carry one
  # more underscore, and the 64-bit mingw build adds .refptr. pointers to
  # some of them, and to the stack protector's guard and Control Flow Guard's
  # pointers, which the hardened build's code reads.
  bare=$("$nm" --defined-only "$core" 2>/dev/null | awk '$2 ~ /^[TDBRVW]$/ {print $3}' |
         grep -Ev '^(\.refptr\.)?_?(_Z[A-Z]*N[rVKRO]*3zem|_Z(N[rVKRO]*)?(St|9__gnu_cxx)|ZEM_|DllMain)' |
         grep -Ev '^\.refptr\._?(__stack_chk_guard|__guard_(check|dispatch)_icall_fptr)$' |
         sort -u | tr '\n' ' ' || true)
  [ -z "$bare" ] || fail "the core defines names outside zem::: $bare"
}

if [ "$kind" = windows ]; then
  objdump=$2 nm=$3 strip=$4 library=$5 core=$6
  check_runtime_free "$nm" "the core's objects" "$core"
  [ -f "$library" ] || fail "no library at $library"
  dump=$("$objdump" -p "$library")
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
  check_runtime_free "$nm" "$(basename "$library")" "$library"
  check_names_prefixed "$nm" "$core"
  stripped=$(mktemp)
  trap 'rm -f "$stripped"' EXIT
  "$strip" -o "$stripped" "$library"
  size=$(stat -c %s "$stripped")
  # The limit is the shipped DLL's: RelWithDebInfo (-O2, what build.sh and
  # the packages build) and MinSizeRel. Debug (or no build type: no
  # optimisation) and Release (-O3, which trades size for speed) make a DLL
  # larger by about a third (39 KiB for the 32-bit one on 2026-12-25), whose
  # size is only reported.
  case "${ZEM_BUILD_TYPE:-}" in
    RelWithDebInfo|MinSizeRel)
      size_note=
      [ "$size" -le 32768 ] || fail "the stripped DLL is $size bytes, above 32 KiB" ;;
    *) size_note=" (a ${ZEM_BUILD_TYPE:-no-type} build: the 32 KiB limit is RelWithDebInfo's and MinSizeRel's)" ;;
  esac
  echo "exports: $exports"
  echo "imports: $imports"
  echo "stripped size: $size bytes$size_note"
else
  nm=$2 library=$3 soname_expected=$4 core=$5
  check_runtime_free "$nm" "the core's objects" "$core"
  [ -f "$library" ] || fail "no library at $library"
  exports=$("$nm" -D --defined-only "$library" | awk '$2 ~ /^[TDBRW]$/ {print $3}' | sort | tr '\n' ' ')
  [ "$exports" = "ZEM_GetLastError ZEM_InitializeA ZEM_InitializeW ZEM_SetLastError " ] ||
    fail "exports are: $exports"
  soname=$(objdump -p "$library" | awk '$1 == "SONAME" {print $2}')
  [ "$soname" = "$soname_expected" ] || fail "soname is '$soname', expected $soname_expected"
  check_runtime_free "$nm" "$(basename "$library")" "$library"
  check_names_prefixed "$nm" "$core"
  echo "exports: $exports"
  echo "soname: $soname"
fi
echo "no C++ runtime pieces"
