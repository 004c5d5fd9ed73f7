#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them on seeds that the fixture
# builder makes, once for each path the field copies can take (the merge's key
# hashing follows it: eight-byte words on the two that are not SSE2), all at
# once, on one corpus per target. Every shipped binary copies with SSE2 (libzem.so, the
# 64-bit zem.dll, and the 32-bit zem.dll, built with -msse2), so that path gets
# the full time; the eight-byte-word path (no shipped build: a compiler
# without SSE2) and the unit-by-unit path (the word build's last units of a
# field, here forced for whole fields) get a third of it each, and zemtool's targets, whose work
# the copies do not change, run on the first path only. Then it measures the
# corpora's coverage (scripts/coverage.sh fuzz) and replays the seeds and
# corpora through libzem.so and both zem.dll.
# Fails when any target finds a crash, a leak, undefined behaviour or a broken
# contract (the input that found it is kept under build/fuzz/artifacts/), or
# when the targets' answers differ.
#   fuzz/run.sh [SECONDS]     seconds on the SSE2 path (60 by default)
#   ZEM_FUZZ_PATHS="sse2 words units"   the paths to fuzz, the first one for SECONDS
#   ZEM_REPLAY_SAMPLE=N                 replay only N inputs (0, the default: all)
#   ZEM_REPLAY=0                        no replay (the test command runs it itself)
#   ZEM_JOBS=N                          build jobs for each of the builds (all cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"
read -r -a paths <<< "${ZEM_FUZZ_PATHS:-sse2 words units}"
# The library's targets on every path; zemtool_build and zemtool_bytes fuzz
# zemtool itself (build, dump, check), on the first path.
library_targets=(open_query merge wide_open calls)
zemtool_targets=(zemtool_build zemtool_bytes)
targets=("${library_targets[@]}" "${zemtool_targets[@]}")
fuzzers=("${targets[@]/#/fuzz_}")
# The targets and seconds of each path.
path_targets() {  # PATH
  if [ "$1" = "${paths[0]}" ]; then echo "${targets[@]}"; else echo "${library_targets[@]}"; fi
}
path_seconds() {  # PATH
  if [ "$1" = "${paths[0]}" ]; then echo "$seconds"; else echo $(( seconds / 3 > 10 ? seconds / 3 : 10 )); fi
}

# Two builds per copy path: one to fuzz, one with coverage instrumentation.
configure() {  # PRESET FOLDER CMAKE-ARGUMENTS...
  local preset=$1 folder=$2
  shift 2
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset "$preset" -B "$folder" "$@" >/dev/null)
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
  configure fuzz "$build/$path" -DZEM_FIELD_COPY="$path"
  configure fuzz-coverage "$build/coverage-$path" -DZEM_FIELD_COPY="$path"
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
  for target in $(path_targets "$path"); do
    mkdir -p "$build/corpus/$target"
    "$build/$path/bin/fuzz_$target" -max_total_time="$(path_seconds "$path")" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$path-$target-" \
      "$build/corpus/$target" "$build/seeds/$target" > "$build/$path-$target.log" 2>&1 &
    pids+=($!)
  done
done
i=0
for path in "${paths[@]}"; do
  for target in $(path_targets "$path"); do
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
      echo "fuzz $target ($path copies): $(path_seconds "$path") s, $runs executions, no finding"
    else
      echo "fuzz $target ($path copies): FINDING, see $log and $build/artifacts/" >&2
      tail -n 30 "$log" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] || exit $status

# Coverage by the seeds and the corpora, each path's build on its own (the
# paths compile different code from the same lines, which one profile cannot
# hold): the rows of the table scripts/coverage.sh writes.
ZEM_FUZZ_PATHS="${paths[*]}" "$root/scripts/coverage.sh" fuzz > "$build/coverage.log" 2>&1 ||
  { tail -n 40 "$build/coverage.log" >&2; echo "fuzz: the corpora's coverage failed, see $build/coverage.log" >&2; exit 1; }
grep '^| fuzz corpora' "$build/coverage.log" | sed 's/^/coverage: /'

[ "${ZEM_REPLAY:-1}" != 0 ] || exit 0
"$root/tests/replay/replay.sh" --sample "${ZEM_REPLAY_SAMPLE:-0}" \
  "$build/seeds"/{open_query,merge,wide_open} "$build/corpus"/{open_query,merge,wide_open}
