#!/usr/bin/env bash
# Configures and builds one target in build/<target>.
#   build.sh native|native-asan|native-tsan|win32|win64 [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
shift

case "$target" in
  native) toolchain=() ;;
  native-asan) toolchain=(-DZEM_SANITIZE=address) ;;
  native-tsan) toolchain=(-DZEM_SANITIZE=thread) ;;
  win32) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake") ;;
  win64) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake") ;;
  *) echo "build.sh: unknown target '$target' (native, native-asan, native-tsan, win32 or win64)" >&2
     exit 2 ;;
esac

build="$root/build/$target"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${toolchain[@]}" "$@" >/dev/null
else
  cmake "$build" "$@" >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)"
