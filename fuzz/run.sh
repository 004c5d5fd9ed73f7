#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given time, all at
# once, on seeds made by the fixture builder. Fails when any target finds a
# crash, a leak, undefined behaviour or a broken contract; the input that
# found it is kept under build/fuzz/artifacts/.
#   fuzz/run.sh [SECONDS]     (60 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEM_FUZZ=ON -DZEM_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_open_query fuzz_merge fuzz_wide_open make_seeds -- -j"$(nproc)"

rm -rf "$build/seeds"
"$build/bin/make_seeds" "$build/seeds"
mkdir -p "$build/artifacts"

pids=()
for target in open_query merge wide_open; do
  mkdir -p "$build/corpus/$target"
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "$build/seeds/$target" > "$build/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in 0 1 2; do
  target=$(echo open_query merge wide_open | cut -d' ' -f$((i + 1)))
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
    echo "fuzz $target: ${seconds} s, ${runs:-?} executions, no finding"
  else
    echo "fuzz $target: FINDING, see $build/$target.log and $build/artifacts/" >&2
    tail -n 30 "$build/$target.log" >&2
    status=1
  fi
done
exit $status
