#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them on seeds made by the fixture
# builder, once for each path the field copies can take (SSE2, as the x86-64
# builds copy; eight-byte words, as the 32-bit zem.dll copies; unit by unit), the
# three targets on the three paths all at once, on one corpus per target. Then
# it measures the corpora's coverage of src/ (clang source-based coverage) and
# replays the seeds and corpora through libzem.so and both zem.dll.
# Fails when any target finds a crash, a leak, undefined behaviour or a broken
# contract (the input that found it is kept under build/fuzz/artifacts/), or
# when the targets' answers differ.
#   fuzz/run.sh [SECONDS]     seconds for each path (60 by default)
#   ZEM_FUZZ_PATHS="sse2 words units"   the paths to fuzz
#   ZEM_REPLAY_SAMPLE=N                 replay only N inputs (0, the default: all)
#   ZEM_REPLAY=0                        no replay (the test command runs it itself)
#   ZEM_JOBS=N                          build jobs for each of the builds (all cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"
read -r -a paths <<< "${ZEM_FUZZ_PATHS:-sse2 words units}"
# zemtool_build and zemtool_bytes fuzz zemtool itself (build, dump, check).
targets=(open_query merge wide_open zemtool_build zemtool_bytes)
fuzzers=(fuzz_open_query fuzz_merge fuzz_wide_open fuzz_zemtool_build fuzz_zemtool_bytes)

# Two builds per copy path: one to fuzz, one with coverage instrumentation.
configure() {  # FOLDER CMAKE-ARGUMENTS...
  local folder=$1
  shift
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZEM_FUZZ=ON -DZEM_BUILD_TESTS=OFF "$@" >/dev/null
  fi
}
# The builds side by side, each with its share of the jobs.
jobs=${ZEM_JOBS:-$(nproc)}
build_one() {  # FOLDER TARGET... (configured)
  local folder=$1
  shift
  cmake --build "$folder" --target "$@" -- -j"$jobs" > "$folder.build.log" 2>&1 ||
    { cat "$folder.build.log" >&2; return 1; }
}
builds=()
for path in "${paths[@]}"; do
  configure "$build/$path" -DZEM_FIELD_COPY="$path"
  configure "$build/coverage-$path" -DZEM_FIELD_COPY="$path" -DZEM_COVERAGE=ON
  build_one "$build/$path" "${fuzzers[@]}" make_seeds &
  builds+=($!)
  build_one "$build/coverage-$path" "${fuzzers[@]}" &
  builds+=($!)
done
for job in "${builds[@]}"; do
  wait "$job" || { echo "fuzz: a build failed" >&2; exit 1; }
done

rm -rf "$build/seeds"
"$build/${paths[0]}/bin/make_seeds" "$build/seeds"
mkdir -p "$build/artifacts"

status=0
pids=()
for path in "${paths[@]}"; do
  for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    "$build/$path/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$path-$target-" \
      "$build/corpus/$target" "$build/seeds/$target" > "$build/$path-$target.log" 2>&1 &
    pids+=($!)
  done
done
i=0
for path in "${paths[@]}"; do
  for target in "${targets[@]}"; do
    log="$build/$path-$target.log"
    job=${pids[$i]}
    i=$((i + 1))
    if wait "$job"; then
      # A fuzzer that ended with status 0 but without its final statistics, or
      # having run nothing, did not fuzz: that is a failure too.
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
      if [ -z "$runs" ] || [ "$runs" -eq 0 ]; then
        echo "fuzz $target ($path copies): ended without running an input or without its final statistics, see $log" >&2
        tail -n 30 "$log" >&2
        status=1
        continue
      fi
      echo "fuzz $target ($path copies): ${seconds} s, $runs executions, no finding"
    else
      echo "fuzz $target ($path copies): FINDING, see $log and $build/artifacts/" >&2
      tail -n 30 "$log" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] || exit $status

# Coverage of src/ by the seeds and the corpora, each path's build on its own
# (the paths compile different code from the same lines, which one profile
# cannot hold); each target runs once over them.
rm -rf "$build/profiles"
coverage() {  # PATH
  local path=$1 target objects=()
  mkdir -p "$build/profiles/$path"
  for target in "${targets[@]}"; do
    LLVM_PROFILE_FILE="$build/profiles/$path/$target.profraw" "$build/coverage-$path/bin/fuzz_$target" \
      -runs=0 "$build/corpus/$target" "$build/seeds/$target" > "$build/coverage-$path-$target.log" 2>&1
    objects+=(-object "$build/coverage-$path/bin/fuzz_$target")
  done
  local profile="$build/profiles/$path.profdata"
  llvm-profdata merge -sparse "$build/profiles/$path"/*.profraw -o "$profile"
  # (llvm-cov warns of functions with mismatched data: each target's own
  # LLVMFuzzerTestOneInput, one name with three bodies; none is in src/.)
  llvm-cov report "${objects[@]:1}" -instr-profile="$profile" "$root/src" \
    > "$build/coverage-$path.txt" 2> "$build/coverage-$path.log"
  llvm-cov show "${objects[@]:1}" -instr-profile="$profile" -show-branches=count "$root/src" \
    > "$build/coverage-$path-lines.txt" 2>> "$build/coverage-$path.log"
}
# The paths side by side, reported in their order.
pids=()
for path in "${paths[@]}"; do
  coverage "$path" &
  pids+=($!)
done
for i in "${!paths[@]}"; do
  path=${paths[$i]}
  wait "${pids[$i]}" || { echo "fuzz: the coverage of the $path build failed, see $build/coverage-$path*.log" >&2; exit 1; }
  awk -v path="$path" -v report="build/fuzz/coverage-$path.txt" '$1 == "TOTAL" {
      printf "coverage of src/ by the corpora (%s copies): %s of lines, %s of branches (%s)\n",
             path, $10, $13, report }' "$build/coverage-$path.txt"
done

[ "${ZEM_REPLAY:-1}" != 0 ] || exit 0
"$root/tests/replay/replay.sh" --sample "${ZEM_REPLAY_SAMPLE:-0}" \
  "$build/seeds"/{open_query,merge,wide_open} "$build/corpus"/{open_query,merge,wide_open}
