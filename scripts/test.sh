#!/usr/bin/env bash
# The test command: installs what is missing, builds libzem.so and zem.dll, and
# runs every test, the Windows ones under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"

status=0
for target in native win32; do
  echo "== $target: build"
  "$root/scripts/build.sh" "$target" -DZEM_BUILD_TESTS=ON
  echo "== $target: tests"
  (cd "$root/build/$target" && ctest --output-on-failure -j"$(nproc)") || status=1
done
exit $status
