#!/usr/bin/env bash
# The 32- and 64-bit zem.dll built by the two compilers, side by side in one
# run under Wine: mingw-w64's GCC and clang with lld (which ships), both in the
# release configuration (-O2), and clang at -O3 beside them, the level the
# release configuration did not choose. One timing program (GCC's build of
# bench/dll_bench.cpp) loads each DLL in turn from a folder of its own, so the
# baselines are the same code for all; the rounds alternate the builds. Prints
# each run's table, then the median ratios side by side, then the stripped
# size of each DLL.
#   bench/compare_compilers.sh [ROUNDS [REPETITIONS]]   default 2 rounds of 101
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-2}
repetitions=${2:-101}
work="$root/build/compare-compilers"
wine_prefix="$root/build/bench-wine/wineprefix"
wine_run=("$root/tests/wine/run-under-wine.sh" "$wine_prefix" win64)
variants=(gcc clang clang-O3)

toolchain() {  # VARIANT BITS
  case "$1-$2" in
    gcc-win32) echo mingw-i686.cmake ;;
    gcc-win64) echo mingw-x86_64.cmake ;;
    clang*-win32) echo clang-mingw-i686.cmake ;;
    clang*-win64) echo clang-mingw-x86_64.cmake ;;
  esac
}

for bits in win32 win64; do
  for variant in "${variants[@]}"; do
    folder="$work/$variant-$bits"
    level=-O2
    [ "$variant" != clang-O3 ] || level=-O3
    [ -f "$folder/CMakeCache.txt" ] ||
      cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_BENCH=ON \
        -DZEM_BUILD_TESTS=OFF -DZEM_RELEASE_OPTIMIZATION=$level \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$(toolchain "$variant" "$bits")" >/dev/null
    targets=(zem)
    [ "$variant" != gcc ] || targets+=(zem_dll_bench)
    cmake --build "$folder" --target "${targets[@]}" -- -j"$(nproc)" >/dev/null
  done
  for variant in "${variants[@]}"; do
    mkdir -p "$work/run-$variant-$bits"
    cp "$work/gcc-$bits/bin/zem_dll_bench.exe" "$work/$variant-$bits/bin/zem.dll" "$work/run-$variant-$bits/"
  done
done

for round in $(seq 1 "$rounds"); do
  for bits in win32 win64; do
    for variant in "${variants[@]}"; do
      echo "== round $round: $bits, zem.dll built by $variant"
      "${wine_run[@]}" "$work/run-$variant-$bits/zem_dll_bench.exe" --repetitions "$repetitions" |
        tee "$work/round$round-$variant-$bits.txt" || true
    done
  done
done
"${wine_run[@]}" --stop

echo
echo "== median ratio of each case to its baseline, per round (gcc / clang / clang -O3)"
for bits in win32 win64; do
  printf '%-6s %-10s' "$bits" case
  for round in $(seq 1 "$rounds"); do printf '  %-20s' "round $round"; done
  echo
  for name in $(awk '/^(open|merge|info|enum)\// {print $1}' "$work/round1-gcc-$bits.txt"); do
    printf '%-6s %-10s' "" "$name"
    for round in $(seq 1 "$rounds"); do
      cells=()
      for variant in "${variants[@]}"; do
        cells+=("$(awk -v n="$name" '$1 == n {print $5}' "$work/round$round-$variant-$bits.txt")")
      done
      printf '  %-20s' "$(IFS=/; echo "${cells[*]}")"
    done
    echo
  done
done

echo
echo "== stripped size of zem.dll (bytes)"
for bits in win32 win64; do
  case "$bits" in win32) strip=i686-w64-mingw32-strip ;; *) strip=x86_64-w64-mingw32-strip ;; esac
  for variant in "${variants[@]}"; do
    "$strip" -o "$work/stripped.dll" "$work/$variant-$bits/bin/zem.dll"
    printf '%-6s %-9s %6d\n' "$bits" "$variant" "$(stat -c %s "$work/stripped.dll")"
  done
done
rm -f "$work/stripped.dll"
