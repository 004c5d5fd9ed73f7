#!/usr/bin/env bash
# The 32- and 64-bit zem.dll built by the two compilers, side by side in one
# run under Wine: mingw-w64's GCC and clang with lld (which ships), both in the
# release configuration. One timing program (GCC's build of bench/dll_bench.cpp)
# loads each DLL in turn from a folder of its own, so the baselines are the same
# code for both; the rounds alternate the compilers. Ends with the stripped size
# of each DLL.
#   bench/compare_compilers.sh [ROUNDS]     ROUNDS (default 2) runs of each
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-2}
work="$root/build/compare-compilers"
wine_prefix="$root/build/bench-wine/wineprefix"
wine_run=("$root/tests/wine/run-under-wine.sh" "$wine_prefix" win64)

declare -A toolchain=(
  [gcc-win32]=mingw-i686.cmake [gcc-win64]=mingw-x86_64.cmake
  [clang-win32]=clang-mingw-i686.cmake [clang-win64]=clang-mingw-x86_64.cmake)
for build in gcc-win32 gcc-win64 clang-win32 clang-win64; do
  folder="$work/$build"
  [ -f "$folder/CMakeCache.txt" ] ||
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_BENCH=ON \
      -DZEM_BUILD_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/${toolchain[$build]}" >/dev/null
  targets=(zem)
  case "$build" in gcc-*) targets+=(zem_dll_bench) ;; esac
  cmake --build "$folder" --target "${targets[@]}" -- -j"$(nproc)" >/dev/null
done

for bits in win32 win64; do
  for compiler in gcc clang; do
    mkdir -p "$work/run-$compiler-$bits"
    cp "$work/gcc-$bits/bin/zem_dll_bench.exe" "$work/$compiler-$bits/bin/zem.dll" \
       "$work/run-$compiler-$bits/"
  done
done

for round in $(seq 1 "$rounds"); do
  for bits in win32 win64; do
    for compiler in gcc clang; do
      echo "== round $round: $bits, zem.dll built by $compiler"
      "${wine_run[@]}" "$work/run-$compiler-$bits/zem_dll_bench.exe" || true
    done
  done
done
"${wine_run[@]}" --stop

echo "== stripped size of zem.dll (bytes)"
for bits in win32 win64; do
  for compiler in gcc clang; do
    case "$bits" in win32) strip=i686-w64-mingw32-strip ;; *) strip=x86_64-w64-mingw32-strip ;; esac
    "$strip" -o "$work/stripped.dll" "$work/$compiler-$bits/bin/zem.dll"
    printf '%-6s %-6s %6d\n' "$bits" "$compiler" "$(stat -c %s "$work/stripped.dll")"
  done
done
