#!/usr/bin/env bash
# Builds the library a second time, from nothing, in a folder of its own inside
# the build folder, in the release configuration:
#   reproduce  with the build's own toolchain: zem.dll and zem.pdb must be the
#              same bytes as the build's (no folder or time reaches them)
#   gcc        with mingw-w64's GCC, warnings as errors: the second compiler
#              builds every source of src/ without a warning
#   second_build.sh reproduce|gcc SOURCE BUILD TOOLCHAIN-FILE [BUILT-DLL]
set -euo pipefail
mode=$1 source=$2 build=$3 toolchain=$4 built=${5:-}
folder="$build/second-build-$mode/in/another/folder"
rm -rf "$build/second-build-$mode"
arguments=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$toolchain"
           -DZEM_BUILD_TESTS=OFF)
[ "$mode" != gcc ] || arguments+=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
cmake -S "$source" -B "$folder" "${arguments[@]}" > "$build/second-build-$mode.log" 2>&1 ||
  { cat "$build/second-build-$mode.log"; exit 1; }
cmake --build "$folder" --target zem >> "$build/second-build-$mode.log" 2>&1 ||
  { cat "$build/second-build-$mode.log"; exit 1; }
if [ "$mode" = gcc ]; then
  if grep -q 'warning:' "$build/second-build-$mode.log"; then
    grep 'warning:' "$build/second-build-$mode.log" >&2
    exit 1
  fi
  echo "mingw-w64 GCC builds src/ without a warning"
  exit 0
fi
for file in zem.dll zem.pdb; do
  cmp "$(dirname "$built")/$file" "$folder/bin/$file" ||
    { echo "FAIL: $file differs between $(dirname "$built") and $folder/bin" >&2; exit 1; }
done
echo "zem.dll and zem.pdb built in a second folder are the same bytes ($(stat -c %s "$built") and $(stat -c %s "$folder/bin/zem.pdb"))"
rm -rf "$build/second-build-$mode"
