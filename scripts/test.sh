#!/usr/bin/env bash
# The test command: installs what is missing, builds libzem.so (plain, under
# AddressSanitizer with LeakSanitizer and UBSan, and under ThreadSanitizer) and
# zem.dll, and runs every test on each, the Windows ones under Wine.
#   test.sh                 every target
#   test.sh TARGET...       only these (native, native-asan, native-tsan, win32)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"

status=0
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(native native-asan native-tsan win32)
for target in "${targets[@]}"; do
  echo "== $target: build"
  "$root/scripts/build.sh" "$target" -DZEM_BUILD_TESTS=ON
  echo "== $target: tests"
  (cd "$root/build/$target" && ctest --output-on-failure -j"$(nproc)") || status=1
done
exit $status
