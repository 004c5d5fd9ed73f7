#!/usr/bin/env bash
# The test command: installs what is missing, builds libzem.so (plain, under
# AddressSanitizer with LeakSanitizer and UBSan, and under ThreadSanitizer) and
# zem.dll for 32- and 64-bit Windows, and runs every test on each, the Windows
# ones under Wine; builds the page and drives it in a headless browser; fuzzes every path of the field copies, replays a sample of the fuzz
# inputs through every target, and runs the static analysers over src/.
#   test.sh                 every target, a one-minute smoke run of each fuzz target on
#                           each copy path, one run of every benchmark case, the analysers
#   test.sh TARGET...       only these (see test.sh --help)
# The targets run side by side, each into its own log (build/logs/TARGET.log),
# each with a share of the cores; every target's wall time and the total are
# printed, and the log of a target that failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all_targets=(native native-asan native-tsan win32 win64 web fuzz bench analyze)

usage() {
  cat <<USAGE
usage: test.sh [TARGET...]
  Builds and tests the targets named, or all of them, side by side:
    native        libzem.so and zemtool, every test, the package and its hosts
    native-asan   the native tests under AddressSanitizer, LeakSanitizer and UBSan
    native-tsan   the native tests under ThreadSanitizer
    win32         the 32-bit zem.dll and zemtool.exe, every test under Wine, the
                  package and its hosts (mingw-w64 and Microsoft mode); second
                  builds: reproduced, with mingw-w64's GCC, with clang-cl (the
                  core's objects), Debug with Unix Makefiles out of the tree and
                  installed, and with a second LLVM under its black-box tests
    win64         the same for 64-bit Windows; its second builds: with GCC, with
                  clang-cl, and Ninja Multi-Config installed
    web           the page (zem-page.html, the core as WebAssembly) in headless
                  chromium, driven as a user drives it, against the native zemtool;
                  the byte map's screenshot and the benchmark figure in build/web-test
    fuzz          a smoke run of each fuzz target on the SSE2 path of the field
                  copies, which every shipped binary takes (\$ZEM_FUZZ_SECONDS, 60
                  by default), and of the library's on the other two for a third
                  of that; the corpora's coverage (scripts/coverage.sh fuzz), and
                  \$ZEM_REPLAY_SAMPLE (300) of the inputs replayed through
                  libzem.so and both zem.dll, compared
    bench         every benchmark case once, natively and for both DLLs under Wine
    analyze       clang-tidy and GCC's -fanalyzer over src/, and the tree's
                  formatting (scripts/check-format.sh); fails on any finding
                  not explained in .clang-tidy or scripts/gcc-analyzer.conf
  Each target's output goes to build/logs/TARGET.log. \$ZEM_TEST_SERIAL=1 runs the
  targets one after another instead. \$ZEM_JOBS caps the jobs (builds and tests)
  of the whole run at that many; all cores by default.
USAGE
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  case " ${all_targets[*]} " in
    *" $target "*) ;;
    *) if [ "$target" = --help ] || [ "$target" = -h ]; then
         usage
         exit 0
       fi
       echo "test.sh: unknown target '$target'" >&2
       usage >&2
       exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh"

logs="$root/build/logs"
mkdir -p "$logs"
cores=$(nproc)
serial=${ZEM_TEST_SERIAL:-0}
# Each target's share of the cores, for its builds and analysers. The
# targets spend much of their time waiting (Wine's start, the fuzzers' fixed
# minutes, links), so the shares add up to about twice the cores; every build
# job still has its memory (about 300 MB at most, 10 GB for all at once).
# A ZEM_JOBS given by the caller is the whole budget: each target's share is
# taken from it, and no target gets more.
given_jobs=${ZEM_JOBS:-}
if [ -n "$given_jobs" ] && ! [[ "$given_jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: ZEM_JOBS must be a positive number, not \"$given_jobs\"" >&2
  exit 2
fi
[ -z "$given_jobs" ] || cores=$given_jobs
if [ "$serial" = 1 ] || [ ${#targets[@]} -eq 1 ]; then
  share=$cores
else
  share=$(( (2 * cores + ${#targets[@]} - 1) / ${#targets[@]} ))
  [ "$share" -ge 2 ] || share=2
fi
[ -z "$given_jobs" ] || [ "$share" -le "$given_jobs" ] || share=$given_jobs
export ZEM_JOBS=$share

in_list() { case " ${targets[*]} " in *" $1 "*) return 0 ;; esac; return 1; }

# One target's work, its output into its log.
run_target() {  # TARGET
  local target=$1
  # The sanitizer builds compile every source at several times the cost and wait
  # for nothing: they are the longest path, so they take twice the share.
  case "$target" in
    native-asan|native-tsan)
      if [ "$serial" != 1 ] && [ ${#targets[@]} -ne 1 ]; then
        local doubled=$((2 * share))
        [ -z "$given_jobs" ] || [ "$doubled" -le "$given_jobs" ] || doubled=$given_jobs
        export ZEM_JOBS=$doubled
      fi ;;
  esac
  case "$target" in
    fuzz)
      # The replay comes after the fuzzing, once the native and Windows builds
      # it uses are done (the scheduler below starts it).
      ZEM_REPLAY=0 "$root/fuzz/run.sh" "${ZEM_FUZZ_SECONDS:-60}" ;;
    replay)
      "$root/tests/replay/replay.sh" --sample "${ZEM_REPLAY_SAMPLE:-300}" \
        "$root/build/fuzz/seeds"/{open_query,merge,wide_open} \
        "$root/build/fuzz/corpus"/{open_query,merge,wide_open} ;;
    analyze)
      "$root/scripts/analyze.sh" ;;
    bench)
      "$root/bench/run.sh" --smoke ;;
    web)
      "$root/tests/web/run.sh" ;;
    *)
      "$root/scripts/build.sh" "$target" -DZEM_BUILD_TESTS=ON
      # The tests mostly wait (for Wine, for their files): all cores for each.
      local run=(ctest --test-dir "$root/build/$target" --output-on-failure -j"$cores")
      # ThreadSanitizer maps its shadow memory at fixed addresses, which a
      # randomised layout sometimes already holds ("failed to allocate"): its
      # tests run with address-space randomisation off (setarch -R, util-linux).
      if [ "$target" = native-tsan ]; then
        run=(setarch "$(uname -m)" -R "${run[@]}")
      fi
      "${run[@]}" ;;
  esac
}

now() { date +%s.%N; }
seconds_since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.0f", end - start }'; }
clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

declare -A pid started status_of elapsed
total_start=$(now)
# Stopped, the command stops the targets it started.
trap 'for job in "${pid[@]}"; do kill "$job" 2> /dev/null || true; done; exit 130' INT TERM

start() {  # TARGET (replay: the fuzz target's second step)
  local target=$1
  started[$target]=${started[$target]:-$(now)}
  if [ "$target" = replay ]; then
    run_target replay >> "$logs/fuzz.log" 2>&1 &
  else
    run_target "$target" > "$logs/$target.log" 2>&1 &
  fi
  pid[$target]=$!
}

# Ends one target: its status, time and, when it failed, its log's end.
finish() {  # TARGET STATUS
  local target=$1 status=$2 shown=$1
  [ "$target" != replay ] || shown=fuzz
  local seconds
  seconds=$(seconds_since "${started[$shown]}")
  elapsed[$shown]=$seconds
  status_of[$shown]=$status
  if [ "$status" -eq 0 ]; then
    echo "== $shown: passed in $(clock "$seconds")"
  else
    echo "== $shown: FAILED in $(clock "$seconds"); the end of build/logs/$shown.log:"
    tail -n 60 "$logs/$shown.log" | sed 's/^/   /'
  fi
}

waiting_replay=false
queue=()
for target in "${targets[@]}"; do
  if [ "$serial" = 1 ]; then
    queue+=("$target")
  else
    start "$target"
  fi
done

# The scheduler: waits for any target to end; the fuzz target's replay starts
# when the fuzzing and the native and Windows targets asked for are done.
while true; do
  if [ "$serial" = 1 ] && [ ${#pid[@]} -eq 0 ] && [ ${#queue[@]} -gt 0 ]; then
    started[${queue[0]}]=$(now)
    start "${queue[0]}"
    queue=("${queue[@]:1}")
  fi
  [ ${#pid[@]} -gt 0 ] || break
  finished=
  set +e
  wait -n -p finished "${pid[@]}"
  code=$?
  set -e
  for target in "${!pid[@]}"; do
    [ "${pid[$target]}" = "$finished" ] || continue
    unset "pid[$target]"
    if [ "$target" = fuzz ] && [ "$code" -eq 0 ]; then
      waiting_replay=true
    else
      finish "$target" "$code"
    fi
  done
  if $waiting_replay; then
    ready=true
    for dependency in native win32 win64; do
      if in_list "$dependency" && [ -z "${status_of[$dependency]:-}" ]; then
        ready=false
      fi
    done
    if $ready; then
      waiting_replay=false
      start replay
    fi
  fi
done

# The lines that say why a target failed: the tests that failed and their
# first assertions, and the test a crash ended, short enough to stay in view
# at the end of the output.
why_failed() {  # TARGET
  sed 's/\r$//' "$logs/$1.log" | awk '
    /^\[ RUN      \] / { running = $0 }
    /^crash: |crashed \(its status was|Segmentation fault|Aborted|killed by SIG/ {
      if (running != "" && !seen[running]++ && shown++ < 20) { print running }
      context = 1
    }
    / Failure$/ { context = 5 }
    /: error: |^\[  FAILED  \] [A-Za-z]|run_test\.sh: FAILED:|^FAILED: |^[[:space:]]+[0-9]+ - .* \(/ { context = 1 }
    context > 0 && !seen[$0]++ && shown++ < 20 { print }
    context > 0 { context-- }' | sed 's/^/   /'
}

passed=0
failed=0
for target in "${targets[@]}"; do
  if [ "${status_of[$target]}" -ne 0 ]; then
    echo
    echo "== why $target failed (build/logs/$target.log):"
    why_failed "$target"
  fi
done
echo
printf '%-12s %8s  %s\n' target time result
for target in "${targets[@]}"; do
  result=passed
  if [ "${status_of[$target]}" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    result=FAILED
  fi
  printf '%-12s %8s  %s\n' "$target" "$(clock "${elapsed[$target]}")" "$result"
done
total=$(seconds_since "$total_start")
printf '%-12s %8s  (%s cores, %s jobs per target)\n' total "$(clock "$total")" "$cores" "$share"
echo "targets: $passed passed, $failed failed"
[ $failed -eq 0 ]
