#!/usr/bin/env bash
# Line and branch coverage of src/ and zemtool, by the test suite and by
# the fuzz corpora, and of the Windows build under Wine; writes the table that
# docs/RELIABILITY.md quotes, and the lines of src/ nothing reaches with their
# reasons (scripts/coverage_reasons.txt), to build/coverage/report.md.
#   scripts/coverage.sh [tests] [fuzz] [win32]      (all three by default)
#     tests  the native tests (ctest) in build/coverage/native: clang's
#            source-based coverage, counters updated atomically, one profile per
#            process and module (the forked children that drop their privileges
#            included: a coverage build's child ends through exit), each module's
#            profiles exported with that module (told apart by build id)
#     fuzz   the fuzz targets' seeds and corpora (build/fuzz, from fuzz/run.sh),
#            once per copy path, through the targets built with the same coverage
#            in build/fuzz/coverage-PATH
#     win32  the 32-bit zem.dll's and zemtool.exe's tests under Wine, built with
#            mingw-w64's GCC and gcov (clang has no profile runtime for mingw),
#            in build/coverage/win32
#   ZEM_JOBS=N  build jobs (all cores by default); ZEM_FUZZ_PATHS as fuzz/run.sh
# The report takes every measurement in build/coverage/data: a part not run
# this time shows its last one.
# Fails when a build or a test fails, or when a line nothing reaches has no
# reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/coverage"
data="$out/data"
jobs=${ZEM_JOBS:-$(nproc)}
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(tests fuzz win32)
read -r -a paths <<< "${ZEM_FUZZ_PATHS:-sse2 words units}"
mkdir -p "$out"

# The build id of every ELF file given, as "ID FILE" lines.
build_ids() {
  local file id
  for file in "$@"; do
    id=$(readelf -n "$file" 2> /dev/null | sed -n 's/^ *Build ID: *//p' || true)
    [ -z "$id" ] || echo "$id $file"
  done
}

# Merges the raw profiles in FOLDER per module (by the build id each holds) and
# exports each module's lines with that module into DESTINATION/NAME.lcov.
export_profiles() {  # FOLDER DESTINATION BINARY...
  local folder=$1 destination=$2
  shift 2
  declare -A binary_of=()
  local id file
  while read -r id file; do binary_of[$id]=$file; done < <(build_ids "$@")
  declare -A raws=()
  for file in "$folder"/*.profraw; do
    [ -s "$file" ] || continue
    id=$(llvm-profdata show --binary-ids "$file" 2> /dev/null | tail -n 1 || true)
    [ -n "${binary_of[$id]:-}" ] || continue
    raws[$id]+="$file "
  done
  rm -rf "$destination"
  mkdir -p "$destination"
  for id in "${!raws[@]}"; do
    local binary=${binary_of[$id]} name
    name=$(basename "$binary")
    # shellcheck disable=SC2086  # the list of files, split on purpose
    llvm-profdata merge -sparse ${raws[$id]} -o "$folder/$name.profdata"
    llvm-cov export -format=lcov -instr-profile="$folder/$name.profdata" "$binary" \
      > "$destination/$name.lcov" 2>> "$out/llvm-cov.log"
    # The sources as the build names them, for show: the release builds map
    # the tree to "." (./build/coverage/native/./src/...), the fuzz builds not.
    local mapped equivalence=()
    mapped=$(sed -n 's|^SF:\(.*\)/\./src/.*|\1|p' "$destination/$name.lcov" | head -n 1)
    [ -z "$mapped" ] || equivalence=(-path-equivalence="$mapped/.,$root")
    llvm-cov show -show-branches=count "${equivalence[@]}" -instr-profile="$folder/$name.profdata" "$binary" \
      > "$destination/$name.branches.txt" 2>> "$out/llvm-cov.log"
  done
}

tests_coverage() {
  local build="$out/native"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset coverage -B "$build") > "$out/native.log"
  fi
  cmake --build "$build" -- -j"$jobs" >> "$out/native.log" 2>&1 || { tail -n 40 "$out/native.log" >&2; return 1; }
  local profiles="$out/profiles/tests"
  rm -rf "$profiles"
  mkdir -p "$profiles"
  chmod 1777 "$profiles"  # the children that became nobody write theirs here too
  # zem_binary_interface refuses, rightly, a library that holds the profile runtime.
  LLVM_PROFILE_FILE="$profiles/%p-%m.profraw" ctest --test-dir "$build" -j"$(nproc)" \
    -E '^zem_binary_interface$' --output-on-failure > "$out/tests.log" 2>&1 ||
    { tail -n 60 "$out/tests.log" >&2; echo "coverage: a test failed, see $out/tests.log" >&2; return 1; }
  export_profiles "$profiles" "$data/tests" "$build"/bin/*
}

fuzz_coverage() {  # PATH
  local path=$1 build="$root/build/fuzz/coverage-$1" fuzz="$root/build/fuzz"
  [ -d "$fuzz/seeds" ] || { echo "coverage: no fuzz seeds; run fuzz/run.sh first" >&2; return 1; }
  if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset fuzz-coverage -B "$build" -DZEM_FIELD_COPY="$path") > /dev/null
  fi
  local profiles="$out/profiles/fuzz-$path" targets=() target binaries=()
  for target in "$fuzz"/seeds/*/; do targets+=("$(basename "$target")"); done
  cmake --build "$build" --target "${targets[@]/#/fuzz_}" -- -j"$jobs" > "$build.coverage.log" 2>&1 ||
    { tail -n 40 "$build.coverage.log" >&2; return 1; }
  rm -rf "$profiles"
  mkdir -p "$profiles"
  for target in "${targets[@]}"; do
    mkdir -p "$fuzz/corpus/$target"
    LLVM_PROFILE_FILE="$profiles/$target.profraw" "$build/bin/fuzz_$target" -runs=0 \
      "$fuzz/corpus/$target" "$fuzz/seeds/$target" > "$profiles/$target.log" 2>&1 ||
      { tail -n 30 "$profiles/$target.log" >&2; return 1; }
    binaries+=("$build/bin/fuzz_$target")
  done
  export_profiles "$profiles" "$data/fuzz-$path" "${binaries[@]}"
}

win32_coverage() {
  local build="$out/win32"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset coverage-win32 -B "$build") > "$out/win32.log"
  fi
  cmake --build "$build" -- -j"$jobs" >> "$out/win32.log" 2>&1 || { tail -n 40 "$out/win32.log" >&2; return 1; }
  find "$build" -name '*.gcda' -delete
  # gcov's counters are written by each module at its exit, from Wine to the
  # build folder's own path (Z:); the package tests' hosts are left out (they
  # run the DLL the same tests run, built again elsewhere).
  ctest --test-dir "$build" -j"$(nproc)" -E '^(zem_binary_interface|package_.*)$' --output-on-failure \
    > "$out/win32-tests.log" 2>&1 ||
    { tail -n 60 "$out/win32-tests.log" >&2; echo "coverage: a Windows test failed, see $out/win32-tests.log" >&2; return 1; }
  rm -rf "$data/win32"
  mkdir -p "$data/win32"
  local gcda
  for gcda in "$build"/src/CMakeFiles/*/*.gcda "$build"/src/CMakeFiles/*/*/*.gcda "$build"/src/CMakeFiles/*/*/*/*.gcda; do
    [ -f "$gcda" ] || continue
    (cd "$build" && i686-w64-mingw32-gcov -b --json-format --stdout "$gcda") \
      >> "$data/win32/$(basename "$(dirname "$gcda")").json" 2>> "$out/gcov.log"
  done
}

status=0
pids=()
names=()
for part in "${parts[@]}"; do
  case "$part" in
    tests) tests_coverage & pids+=($!); names+=(tests) ;;
    win32) win32_coverage & pids+=($!); names+=(win32) ;;
    fuzz) for path in "${paths[@]}"; do fuzz_coverage "$path" & pids+=($!); names+=("fuzz ($path)"); done ;;
    *) echo "coverage.sh: unknown part '$part' (tests, fuzz, win32)" >&2; exit 2 ;;
  esac
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "coverage: ${names[$i]} failed" >&2; status=1; }
done
[ $status -eq 0 ] || exit $status

python3 "$root/scripts/coverage_table.py" "$data" "$root/scripts/coverage_reasons.txt" > "$out/report.md"
cat "$out/report.md"
echo "(build/coverage/report.md, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$root" rev-parse --short HEAD))"
# The reasons are checked where the tests were measured now.
if [[ " ${parts[*]} " == *" tests "* ]] && ! grep -q '^0 runs without a reason' "$out/report.md"; then
  echo "coverage: lines that nothing reaches without a reason in scripts/coverage_reasons.txt" >&2
  exit 1
fi
