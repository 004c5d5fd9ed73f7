#!/usr/bin/env bash
# The test command: installs what is missing, builds libzem.so (plain, under
# AddressSanitizer with LeakSanitizer and UBSan, and under ThreadSanitizer) and
# zem.dll for 32- and 64-bit Windows, and runs every test on each, the Windows
# ones under Wine; fuzzes every path of the field copies, replays a sample of the fuzz
# inputs through every target, and runs the static analysers over src/.
#   test.sh                 every target, a one-minute smoke run of each fuzz target on
#                           each copy path, one run of every benchmark case, the analysers
#   test.sh TARGET...       only these (see test.sh --help)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all_targets=(native native-asan native-tsan win32 win64 fuzz bench analyze)

usage() {
  cat <<USAGE
usage: test.sh [TARGET...]
  Builds and tests the targets named, or all of them:
    native        libzem.so and zemtool, every test, the package and its hosts
    native-asan   the native tests under AddressSanitizer, LeakSanitizer and UBSan
    native-tsan   the native tests under ThreadSanitizer
    win32         the 32-bit zem.dll and zemtool.exe, every test under Wine, the
                  package and its hosts (mingw-w64 and Microsoft mode)
    win64         the same for 64-bit Windows
    fuzz          a smoke run of each fuzz target on each path of the field copies
                  (\$ZEM_FUZZ_SECONDS per path, 60 by default), their coverage of
                  src/, and \$ZEM_REPLAY_SAMPLE (300) of the inputs replayed through
                  libzem.so and both zem.dll, compared
    bench         every benchmark case once, natively and for both DLLs under Wine
    analyze       clang-tidy and GCC's -fanalyzer over src/; fails on any finding
                  not explained in .clang-tidy or scripts/gcc-analyzer.conf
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

status=0
passed=0
failed=0
for target in "${targets[@]}"; do
  case "$target" in
    fuzz)
      echo "== fuzz: smoke run"
      run=(env ZEM_REPLAY_SAMPLE="${ZEM_REPLAY_SAMPLE:-300}" "$root/fuzz/run.sh" "${ZEM_FUZZ_SECONDS:-60}") ;;
    analyze)
      echo "== analyze: clang-tidy and gcc -fanalyzer over src/"
      run=("$root/scripts/analyze.sh") ;;
    bench)
      echo "== bench: every case once"
      run=("$root/bench/run.sh" --smoke) ;;
    *)
      echo "== $target: build"
      "$root/scripts/build.sh" "$target" -DZEM_BUILD_TESTS=ON
      echo "== $target: tests"
      run=(ctest --test-dir "$root/build/$target" --output-on-failure -j"$(nproc)")
      # ThreadSanitizer maps its shadow memory at fixed addresses, which a
      # randomised layout sometimes already holds ("failed to allocate"): its
      # tests run with address-space randomisation off (setarch -R, util-linux).
      if [ "$target" = native-tsan ]; then
        run=(setarch "$(uname -m)" -R "${run[@]}")
      fi ;;
  esac
  if "${run[@]}"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    status=1
    echo "== $target: FAILED"
  fi
done
echo "targets: $passed passed, $failed failed"
exit $status
