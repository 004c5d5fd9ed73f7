#!/usr/bin/env bash
# Builds the benchmarks (native, Release) and prints the table of ratios, each
# case beside its baseline in the same run, then the instruction counts that
# callgrind measures for the same operations.
#   bench/run.sh                 full run: 15 interleaved repetitions
#   bench/run.sh --smoke         every case once, for CI: proves nothing rots
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEM_BENCH=ON \
    -DZEM_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target zem_bench zem_instructions -- -j"$(nproc)" >/dev/null

if [ "${1:-}" = "--smoke" ]; then
  # Debian builds its libbenchmark with assertions on, so the library warns that
  # it "was built as DEBUG"; the code measured here is built as Release.
  "$build/bin/zem_bench" --benchmark_min_time=0.001 --benchmark_format=console 2>&1 |
    sed '/^\*\*\*WARNING\*\*\* Library was built as DEBUG/a\
(that warning is about the libbenchmark Debian ships, built with assertions on;\
zem and these benchmarks are built as Release)'
  for name in open256 merge128 enum3; do
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=/dev/null \
      "$build/bin/zem_instructions" "$name" >/dev/null 2>&1
  done
  echo "bench smoke: every case ran"
  exit 0
fi

report="$build/report.json"
"$build/bin/zem_bench" --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.2 --benchmark_out="$report" --benchmark_out_format=json >/dev/null
echo "== time, median of per-repetition ratios (15 interleaved repetitions)"
status=0
python3 "$root/bench/ratios.py" "$report" || status=1

echo
echo "== instructions per operation (callgrind, mean of 100 repetitions)"
printf '%-10s %12s\n' case instructions
for name in read1 open1 read256 open256 readboth merge0 merge128 merge256 info1 info2 enum1 enum2 enum3; do
  out="$build/callgrind.$name"
  rm -f "$out"*
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
    "$build/bin/zem_instructions" "$name" >/dev/null 2>&1
  total=$(cat "$out".* 2>/dev/null | sed -n 's/^totals: *//p' | awk '{s += $1} END {print s}')
  printf '%-10s %12d\n' "$name" "$((total / 100))"
done
exit $status
