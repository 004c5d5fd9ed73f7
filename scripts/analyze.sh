#!/usr/bin/env bash
# Static analysis of the library's sources (src/), natively and for 32-bit
# Windows: clang-tidy with the checks of .clang-tidy, and GCC's -fanalyzer with
# the warnings scripts/gcc-analyzer.conf turns off; and the whole tree's
# formatting, with scripts/check-format.sh. Fails on any other finding; each
# tool's full output is in build/analyze/.
#   analyze.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/analyze"
mkdir -p "$build"
"$root/scripts/install-deps.sh"

mingw_toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake")
# A folder configured before is configured again, so that its compilation
# database names the sources as they are now (a source renamed or removed).
configure() {  # FOLDER CMAKE-ARGUMENTS...
  local folder=$1
  shift
  if [ -f "$folder/CMakeCache.txt" ]; then
    cmake "$folder" >/dev/null
  else
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_BUILD_TESTS=OFF \
      "$@" >/dev/null
  fi
}

# The sources of src/ in a compilation database.
sources() {  # DATABASE
  sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1" | grep "^$root/src/.*\.cpp$" | LC_ALL=C sort -u
}

findings=0
report() {  # NAME LOG
  local count
  count=$(grep -c 'warning:\|error:' "$2" || true)
  if [ "$count" -eq 0 ]; then
    echo "analyze: $1: no finding"
  else
    echo "analyze: $1: $count findings:" >&2
    grep 'warning:\|error:' "$2" | LC_ALL=C sort -u >&2
    findings=$((findings + count))
  fi
}

# clang-tidy reads the compile commands; for Windows it parses the mingw-w64
# commands as clang for that target, with mingw-w64's own C++ headers.
CC=clang CXX=clang++ configure "$build/tidy-native" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
configure "$build/tidy-win32" "${mingw_toolchain[@]}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
sed -i 's/ -fno-keep-inline-dllexport//g' "$build/tidy-win32/compile_commands.json"
mingw_arguments=(--extra-arg=--target=i686-w64-mingw32 --extra-arg=-nostdinc++)
while read -r folder; do
  mingw_arguments+=(--extra-arg=-isystem"$folder")
done < <(i686-w64-mingw32-g++-posix -E -x c++ -v - </dev/null 2>&1 |
         sed -n '/#include <...> search starts here/,/End of search list/s/^ \(\/.*\)/\1/p' |
         grep -Ev '/lib/gcc/[^/]+/[^/]+/include(-fixed)?$')
# (GCC's own intrinsic headers are left out: clang brings its own, and GCC's
# declare builtins that clang does not have.)
# Each analysis runs on its own, the four side by side ($ZEM_JOBS jobs each,
# all cores by default); their findings are reported in order afterwards.
jobs=${ZEM_JOBS:-$(nproc)}
# Fails when there is nothing to check or clang-tidy itself ended abnormally;
# xargs's 123 only says that some file had findings, which the report reads.
tidy() {  # NAME FOLDER ARGUMENTS...
  local name=$1 folder=$2 list status=0
  shift 2
  list=$(sources "$folder/compile_commands.json")
  if [ -z "$list" ]; then
    echo "analyze: $name: no source of src/ in $folder/compile_commands.json" > "$build/$name.log"
    return 1
  fi
  printf '%s\n' "$list" |
    xargs -P"$jobs" -n1 clang-tidy --quiet -p "$folder" "$@" > "$build/$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 123 ]; then
    echo "analyze: $name: clang-tidy ended with status $status" >> "$build/$name.log"
    return 1
  fi
}

# GCC's analyzer runs while the library's objects compile.
gcc_flags="-fanalyzer $(sed '/^ *#/d' "$root/scripts/gcc-analyzer.conf" | tr '\n' ' ')"
analyzer() {  # NAME FOLDER BUILD-TARGETS...
  local name=$1 folder=$2
  shift 2
  cmake --build "$folder" --target clean >/dev/null 2>&1 || true
  cmake --build "$folder" --target "$@" -- -j"$jobs" > "$build/$name.log" 2>&1
}
CC=gcc CXX=g++ configure "$build/gcc-native" -DCMAKE_CXX_FLAGS="$gcc_flags"
cmake "$build/gcc-native" -DCMAKE_CXX_FLAGS="$gcc_flags" >/dev/null
configure "$build/gcc-win32" "${mingw_toolchain[@]}" -DCMAKE_CXX_FLAGS="$gcc_flags"
cmake "$build/gcc-win32" -DCMAKE_CXX_FLAGS="$gcc_flags" >/dev/null

tidy clang-tidy-native "$build/tidy-native" &
tidy_native=$!
tidy clang-tidy-win32 "$build/tidy-win32" "${mingw_arguments[@]}" &
tidy_win32=$!
analyzer gcc-analyzer-native "$build/gcc-native" zem zem_core_testable &
gcc_native=$!
analyzer gcc-analyzer-win32 "$build/gcc-win32" zem &
gcc_win32=$!

wait "$tidy_native" || { cat "$build/clang-tidy-native.log" >&2; exit 1; }
report clang-tidy-native "$build/clang-tidy-native.log"
wait "$tidy_win32" || { cat "$build/clang-tidy-win32.log" >&2; exit 1; }
report clang-tidy-win32 "$build/clang-tidy-win32.log"
for name in gcc-analyzer-native gcc-analyzer-win32; do
  if [ $name = gcc-analyzer-native ]; then job=$gcc_native; else job=$gcc_win32; fi
  wait "$job" || { cat "$build/$name.log" >&2; exit 1; }
  report "$name" "$build/$name.log"
done

# The tree's one formatting, with the pinned clang-format.
if "$root/scripts/check-format.sh" > "$build/format.log" 2>&1; then
  echo "analyze: $(tail -n 1 "$build/format.log")"
else
  cat "$build/format.log" >&2
  findings=$((findings + 1))
fi

if [ "$findings" -ne 0 ]; then
  echo "analyze: $findings findings: fix them, or explain each in .clang-tidy or scripts/gcc-analyzer.conf (formatting: scripts/check-format.sh --fix)" >&2
  exit 1
fi
