#!/usr/bin/env bash
# The test command: installs what is missing, builds libzem.so (plain, under
# AddressSanitizer with LeakSanitizer and UBSan, and under ThreadSanitizer) and
# zem.dll for 32- and 64-bit Windows, and runs every test on each, the Windows
# ones under Wine.
#   test.sh                 every target, a one-minute smoke run of each fuzz target and
#                           one run of every benchmark case
#   test.sh TARGET...       only these (native, native-asan, native-tsan, win32, win64, fuzz, bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"

status=0
passed=0
failed=0
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(native native-asan native-tsan win32 win64 fuzz bench)
for target in "${targets[@]}"; do
  case "$target" in
    fuzz)
      echo "== fuzz: smoke run"
      run=("$root/fuzz/run.sh" "${ZEM_FUZZ_SECONDS:-60}") ;;
    bench)
      echo "== bench: every case once"
      run=("$root/bench/run.sh" --smoke) ;;
    *)
      echo "== $target: build"
      "$root/scripts/build.sh" "$target" -DZEM_BUILD_TESTS=ON
      echo "== $target: tests"
      run=(ctest --test-dir "$root/build/$target" --output-on-failure -j"$(nproc)") ;;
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
