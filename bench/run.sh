#!/usr/bin/env bash
# Builds the benchmarks in the release configuration that ships
# (cmake/release_flags.cmake; the DLLs by clang with lld, as build.sh builds
# them) and prints one table of ratios per target,
# each case beside its baseline in the same process and run:
#   native  libzem's core under Google Benchmark, then the instruction counts
#           callgrind measures and the heap blocks the operations hold
#   win32   the 32-bit zem.dll, loaded by a timing program of its own, under Wine
#   win64   the same for the 64-bit zem.dll
#
#   bench/run.sh [--smoke] [--native | --wine]
#     (default)   full run of every target: 15 interleaved repetitions natively,
#                 101 under Wine
#     --smoke     every case once on every target, for CI: proves nothing rots,
#                 and holds the native instruction counts to their budget
#                 (bench/instruction_budget.txt)
#     --native    only the native target; --wine only win32 and win64
# Exit status 1 when a native or win32 median misses its target (win64 is shown
# beside them, not held to them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

smoke=false
targets=(native win32 win64)
for argument in "$@"; do
  case "$argument" in
    --smoke) smoke=true ;;
    --native) targets=(native) ;;
    --wine) targets=(win32 win64) ;;
    *) echo "usage: bench/run.sh [--smoke] [--native | --wine]" >&2
       exit 2 ;;
  esac
done

# Both Windows programs run in one 64-bit prefix, the 32-bit one under WoW64 as
# on 64-bit Windows: one prefix to create on a fresh machine instead of two.
wine_prefix="$root/build/bench-wine/wineprefix"
wine_run=("$root/tests/wine/run-under-wine.sh" "$wine_prefix" win64)

configure() {  # PRESET [TOOLCHAIN-FILE]: the folder build/PRESET (CMakePresets.json)
  local build="$root/build/$1" wanted_toolchain=${2:-}
  # A folder of another configuration or compiler (Release and GCC, before)
  # starts again from nothing.
  if [ -f "$build/CMakeCache.txt" ]; then
    if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' "$build/CMakeCache.txt" ||
       [ "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")" != "$wanted_toolchain" ]; then
      rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
    fi
  fi
  if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset "$1" >/dev/null)
  fi
}

# The instructions one operation takes natively: callgrind's count over the
# program's 100 repetitions, divided.
instructions() {  # BUILD CASE
  local build=$1 name=$2
  local out="$build/callgrind.$name"
  rm -f "$out"*
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
    "$build/bin/zem_instructions" "$name" >/dev/null 2>&1 || { echo "bench: zem_instructions $name failed" >&2; return 2; }
  local total
  total=$(cat "$out".* 2>/dev/null | sed -n 's/^totals: *//p' | awk '{s += $1} END {print s + 0}')
  [ "$total" -gt 0 ] || { echo "bench: callgrind counted no instruction for $name" >&2; return 2; }
  echo $((total / 100))
}

# Every operation of bench/instruction_budget.txt counted and held to its
# budget + 25 %: status 1, each one over it named, when any is.
check_instruction_budget() {  # BUILD
  local build=$1 status=0 name budget rest count limit
  echo "== native: instructions per operation against bench/instruction_budget.txt (+25 % allowed)"
  printf '%-10s %12s %12s\n' case instructions budget
  while read -r name budget rest; do
    case "$name" in ''|'#'*) continue ;; esac
    count=$(instructions "$build" "$name") || return 2
    limit=$((budget + budget / 4))
    printf '%-10s %12d %12d\n' "$name" "$count" "$budget"
    if [ "$count" -gt "$limit" ]; then
      echo "bench: $name takes $count instructions an operation, over its budget of $budget (+25 %: $limit)" >&2
      status=1
    fi
  done < "$root/bench/instruction_budget.txt"
  return $status
}

native_smoke() {
  local build=$1
  # Debian builds its libbenchmark with assertions on, so the library warns that
  # it "was built as DEBUG"; the code measured here is built as Release.
  "$build/bin/zem_bench" --benchmark_min_time=0.001 --benchmark_format=console 2>&1 |
    sed '/^\*\*\*WARNING\*\*\* Library was built as DEBUG/a\
(that warning is about the libbenchmark Debian ships, built with assertions on;\
zem and these benchmarks are built in the release configuration)'
  # Status 1 is a count over its target, which only the full run reports.
  "$build/bin/zem_image_blocks" >/dev/null || [ $? -eq 1 ]
  check_instruction_budget "$build"
}

native_full() {
  local build=$1 status=0
  local report="$build/report.json"
  "$build/bin/zem_bench" --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_out="$report" --benchmark_out_format=json >/dev/null 2>&1
  echo "== native: time, median of per-repetition ratios (15 interleaved repetitions)"
  python3 "$root/bench/ratios.py" "$report" || status=1

  echo
  echo "== native: heap blocks (this program's counting malloc, calloc, realloc and free)"
  "$build/bin/zem_image_blocks" || status=1

  echo
  echo "== native: instructions per operation (callgrind, mean of 100 repetitions)"
  printf '%-10s %12s\n' case instructions
  local name count
  for name in read1 read256 readboth plaininfo1 plaininfo2; do
    count=$(instructions "$build" "$name") || return 2
    printf '%-10s %12d\n' "$name" "$count"
  done
  echo
  check_instruction_budget "$build" || status=1
  return $status
}

# Every build first, side by side, each with its share of the jobs
# ($ZEM_JOBS, all cores by default); the runs after, one at a time.
jobs=${ZEM_JOBS:-$(nproc)}
builds=()
for target in "${targets[@]}"; do
  case "$target" in
    native) build="$root/build/bench"
            configure bench
            build_targets=(zem_bench zem_instructions zem_image_blocks) ;;
    win32) build="$root/build/bench-win32"
           configure bench-win32 "$root/cmake/clang-mingw-i686.cmake"
           build_targets=(zem_dll_bench) ;;
    win64) build="$root/build/bench-win64"
           configure bench-win64 "$root/cmake/clang-mingw-x86_64.cmake"
           build_targets=(zem_dll_bench) ;;
  esac
  cmake --build "$build" --target "${build_targets[@]}" -- -j"$jobs" > "$build.build.log" 2>&1 &
  builds+=("$!:$build")
done
for job in "${builds[@]}"; do
  wait "${job%%:*}" || { cat "${job#*:}.build.log" >&2; echo "bench: the build in ${job#*:} failed" >&2; exit 1; }
done

status=0
first=true
for target in "${targets[@]}"; do
  $smoke || $first || echo
  first=false
  case "$target" in
    native)
      build="$root/build/bench"
      if $smoke; then
        native_smoke "$build" || status=1
      else
        native_full "$build" || status=1
      fi ;;
    win32|win64)
      build="$root/build/bench-$target"
      output="$build/output.txt"
      if $smoke; then
        echo "== $target: every case once, under Wine"
        "${wine_run[@]}" "$build/bin/zem_dll_bench.exe" --smoke | tr -d '\r' | tee "$output"
      else
        echo "== $target: zem.dll under Wine, median of per-repetition ratios (101 alternating repetitions)"
        # Status 1 is a median over its target; any other is a failed run.
        "${wine_run[@]}" "$build/bin/zem_dll_bench.exe" | tr -d '\r' | tee "$output" || {
          run_status=$?
          [ $run_status -eq 1 ] || { echo "bench: zem_dll_bench.exe ($target) failed with status $run_status" >&2; exit 1; }
          [ "$target" = win64 ] || status=1
        }
      fi
      # The heap-call line comes after every case: a program that stopped
      # before it (with status 0, as a crash under Wine can) did not run them all.
      if ! tail -n 1 "$output" | grep -q '^heap calls in queries'; then
        echo "bench: zem_dll_bench.exe ($target) stopped before its last line" >&2
        exit 1
      fi ;;
  esac
done
case " ${targets[*]} " in
  *" win32 "*|*" win64 "*) "${wine_run[@]}" --stop ;;
esac

if $smoke; then
  if [ $status -eq 0 ]; then
    echo "bench smoke: every case ran, every operation within its instruction budget"
  else
    echo "bench smoke: every case ran; an operation is over its instruction budget (above)"
  fi
fi
exit $status
