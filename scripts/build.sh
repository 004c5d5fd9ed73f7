#!/usr/bin/env bash
# Configures and builds one target in build/<target>: everything, or only the
# build targets named after "--".
#   build.sh TARGET [CMAKE-ARGUMENTS...] [-- BUILD-TARGETS...]
#   TARGET: native, native-asan, native-tsan, win32 or win64
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<USAGE
usage: build.sh TARGET [CMAKE-ARGUMENTS...] [-- BUILD-TARGETS...]
  TARGET is one of
    native        libzem.so, zemtool and the native tests in build/native
    native-asan   the same under AddressSanitizer, LeakSanitizer and UBSan
    native-tsan   the same under ThreadSanitizer
    win32         the 32-bit zem.dll, zemtool.exe and the Windows tests (clang and
                  lld against mingw-w64), a PDB beside each
    win64         the same for 64-bit Windows
    web           the page (zem-page.html): the core as WebAssembly, Debian's emscripten
    web-host      a native build for the page's tests: the zemtool its answers must equal
  Every target is built in the release configuration (cmake/release_flags.cmake).
  CMAKE-ARGUMENTS (-DNAME=VALUE ...) go to cmake's configure step; the build
  targets after "--" (zem, zemtool, ...) limit what is built.
USAGE
}

if [ $# -eq 0 ]; then
  usage >&2
  exit 2
fi
if [ "$1" = --help ] || [ "$1" = -h ]; then
  usage
  exit 0
fi
target=$1
shift

# Each target is a configure preset of CMakePresets.json, which names its
# folder, toolchain and options once; here, only the toolchain it expects.
case "$target" in
  native|native-asan|native-tsan|web-host) wanted_toolchain="" ;;
  win32) wanted_toolchain="$root/cmake/clang-mingw-i686.cmake" ;;
  win64) wanted_toolchain="$root/cmake/clang-mingw-x86_64.cmake" ;;
  web)
    # Debian's emscripten runs its optimiser with node, which finds Debian's
    # acorn only through NODE_PATH; its cache is the installed one. The preset
    # finds its toolchain file through EMSCRIPTEN_ROOT.
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    EMSCRIPTEN_ROOT=$(em-config EMSCRIPTEN_ROOT)
    export EMSCRIPTEN_ROOT
    wanted_toolchain="$EMSCRIPTEN_ROOT/cmake/Modules/Platform/Emscripten.cmake" ;;
  *) echo "build.sh: unknown target '$target'" >&2
     usage >&2
     exit 2 ;;
esac

cmake_arguments=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  cmake_arguments+=("$1")
  shift
done
[ $# -eq 0 ] || shift
build_targets=()
[ $# -eq 0 ] || build_targets=(--target "$@")

build="$root/build/$target"
# A folder configured with another toolchain (the GCC one the Windows targets
# used before) starts again from nothing: CMake keeps a folder's compiler.
if [ -f "$build/CMakeCache.txt" ]; then
  cached_toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
  if [ "$cached_toolchain" != "$wanted_toolchain" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset "$target" "${cmake_arguments[@]}") >/dev/null
else
  cmake "$build" "${cmake_arguments[@]}" >/dev/null
fi
# $ZEM_JOBS: the build jobs (all cores by default), a share when targets build side by side.
cmake --build "$build" "${build_targets[@]}" -- -j"${ZEM_JOBS:-$(nproc)}"
