#!/usr/bin/env bash
# Builds the library a second time, from nothing, in a folder of its own, each
# mode building only what it checks:
#   reproduce       with the build's own toolchain, in the release configuration,
#                   later and in a folder of another name: the Windows packages
#                   (zem-VERSION-winNN.zip and its -dbg.zip), and every file in
#                   them, must be the same bytes as the build's own (package_make
#                   makes those): no folder or time reaches what ships
#   gcc             with mingw-w64's GCC, warnings as errors: the second compiler
#                   builds every source of src/ without a warning
#   makefiles-debug CMake's default generator, out of the source tree, build type
#                   Debug: zem.dll with its PDB (unoptimised, full CodeView), the
#                   binary interface, then cmake --install of it
#   multi-config    Ninja Multi-Config, out of the source tree: cmake --install
#                   --config RelWithDebInfo builds that configuration, and only
#                   that one, and installs it with its PDBs
#   llvm            the release configuration with the LLVM in ZEM_LLVM_ROOT (a
#                   version other than the build's): the binary interface and the
#                   black-box tests on its zem.dll under Wine
#   clang-cl        clang-cl in MSVC mode (TOOLCHAIN-FILE: cmake/clang-cl-*.cmake),
#                   /W4 /WX: every source of the core compiles to an object
#   second_build.sh MODE SOURCE BUILD TOOLCHAIN-FILE [BUILT-DLL]
set -euo pipefail
mode=$1 source=$2 build=$3 toolchain=$4 built=${5:-}
log="$build/second-build-$mode.log"
fail() { echo "FAIL: $*" >&2; exit 1; }
run() {   # COMMAND...: into the log, the log shown when it fails
  "$@" >> "$log" 2>&1 || { cat "$log"; fail "$* failed"; }
}

case "$mode" in
  makefiles-debug|multi-config)
    # Out of the source tree (the build folder may sit inside it).
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/zem-$mode.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    folder="$scratch/build" ;;
  *)
    folder="$build/second-build-$mode/in/another/folder"
    rm -rf "$build/second-build-$mode" ;;
esac
: > "$log"
arguments=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
case "$mode" in
  reproduce) arguments+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_BUILD_TESTS=OFF) ;;  # as package.sh builds
  gcc|clang-cl) arguments+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_BUILD_TESTS=OFF
                            -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  makefiles-debug) arguments+=(-DCMAKE_BUILD_TYPE=Debug -DZEM_BUILD_TESTS=OFF) ;;
  multi-config) arguments+=(-G "Ninja Multi-Config" -DZEM_BUILD_TESTS=OFF) ;;
  llvm) [ -n "${ZEM_LLVM_ROOT:-}" ] || fail "no second LLVM: scripts/install-deps.sh installs one"
        arguments+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_BUILD_TESTS=ON
                    -DZEM_LLVM_ROOT="$ZEM_LLVM_ROOT") ;;
  *) fail "unknown mode $mode" ;;
esac
run cmake -S "$source" -B "$folder" "${arguments[@]}"
jobs=${ZEM_JOBS:-$(nproc)}

# The DLL's CodeView record names its PDB by file name, and the PDB is beside it.
check_pdb() {  # DLL
  local dll=$1 named
  named=$("${ZEM_LLVM_READOBJ:-llvm-readobj}" --coff-debug-directory "$dll" | sed -n 's/^ *PDBFileName: //p')
  [ "$named" = zem.pdb ] || fail "$dll's debug record names '$named', not zem.pdb"
  [ -s "$(dirname "$dll")/zem.pdb" ] || fail "no zem.pdb beside $dll"
}
# The installed files a host and a debugger take.
check_installed() {  # PREFIX
  local file
  for file in bin/zem.dll bin/zem.pdb bin/zemtool.exe bin/zemtool.pdb lib/zem.lib lib/libzem.dll.a \
              lib/zem.def include/zem.h share/man/man1/zemtool.1 lib/cmake/zem/zemConfig.cmake; do
    [ -s "$1/$file" ] || fail "cmake --install put no $file in place"
  done
  check_pdb "$1/bin/zem.dll"
}
objdump=$(sed -n 's/^CMAKE_OBJDUMP:[A-Z]*=//p' "$folder/CMakeCache.txt")
nm=$(sed -n 's/^CMAKE_NM:[A-Z]*=//p' "$folder/CMakeCache.txt")
# The strip the packages use: LLVM's in the clang build, else binutils'.
strip=$(sed -n 's/^ZEM_LLVM_STRIP:[A-Z]*=//p' "$folder/CMakeCache.txt")
[ -n "$strip" ] || strip=$(sed -n 's/^CMAKE_STRIP:[A-Z]*=//p' "$folder/CMakeCache.txt")

case "$mode" in
  reproduce)
    archives=("$build"/packages/zem-*.zip)
    [ -f "${archives[0]}" ] || fail "no packages in $build/packages (package_make makes them)"
    # Seconds after the build's own binaries were linked, so that any time
    # stamp (a zip's counts two seconds) would differ.
    while [ $(($(date +%s) - $(stat -c %Y "$built"))) -lt 3 ]; do sleep 1; done
    run cmake --build "$folder" --target zem_install_files -- -j"$jobs"
    (cd "$folder" && cpack) >> "$log" 2>&1 || { cat "$log"; fail "cpack in $folder failed"; }
    unpacked="$folder/compared"
    for archive in "${archives[@]}"; do
      name=$(basename "$archive")
      second="$folder/packages/$name"
      [ -f "$second" ] || fail "the second build made no $name"
      rm -rf "$unpacked" && mkdir -p "$unpacked/first" "$unpacked/second"
      (cd "$unpacked/first" && cmake -E tar xf "$archive") && (cd "$unpacked/second" && cmake -E tar xf "$second") ||
        fail "$name does not unpack"
      files=$(cd "$unpacked/first" && find . -type f | sort)
      [ "$files" = "$(cd "$unpacked/second" && find . -type f | sort)" ] ||
        fail "$name holds other files when built again: $(diff <(echo "$files") <(cd "$unpacked/second" && find . -type f | sort) | tr '\n' ' ')"
      differing=$(while read -r file; do
                    cmp -s "$unpacked/first/$file" "$unpacked/second/$file" || echo "${file#./}"
                  done <<< "$files")
      [ -z "$differing" ] || fail "in $name, built again, these files differ: $(echo $differing)"
      cmp -s "$archive" "$second" || fail "$name differs when built again, though every file in it is the same"
      echo "$name built again in $folder: the same bytes, all $(wc -l <<< "$files") files ($(stat -c %s "$archive") bytes)"
    done ;;
  gcc)
    run cmake --build "$folder" --target zem -- -j"$jobs"
    if grep -q 'warning:' "$log"; then
      grep 'warning:' "$log" >&2
      exit 1
    fi
    echo "mingw-w64 GCC builds src/ without a warning" ;;
  makefiles-debug)
    grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$folder/CMakeCache.txt" ||
      fail "CMake's default generator here is not Unix Makefiles"
    run cmake --build "$folder" --target zem zem_core -- -j"$jobs"
    check_pdb "$folder/bin/zem.dll"
    # Unoptimised: the compile lines the generator wrote carry -O0 or no -O at all.
    ! grep -rqE -- '-O[1-3s]' "$folder/src/CMakeFiles/zem_objects.dir/flags.make" ||
      fail "the Debug build is optimised"
    ZEM_BUILD_TYPE=Debug run "$source/tests/check_binary_interface.sh" windows "$objdump" "$nm" "$strip" \
      "$folder/bin/zem.dll" "$folder/src/libzem_core.a"
    run cmake --install "$folder" --prefix "$scratch/installed"
    check_installed "$scratch/installed"
    echo "Unix Makefiles, Debug, out of the source tree: zem.dll and zem.pdb ($(stat -c %s "$folder/bin/zem.pdb") bytes) build and install" ;;
  multi-config)
    run cmake --install "$folder" --config RelWithDebInfo --prefix "$scratch/installed"
    check_installed "$scratch/installed"
    [ -f "$folder/bin/RelWithDebInfo/zem.dll" ] || fail "no bin/RelWithDebInfo/zem.dll"
    [ ! -e "$folder/bin/Debug/zem.dll" ] || fail "installing RelWithDebInfo built Debug as well"
    echo "Ninja Multi-Config: cmake --install --config RelWithDebInfo builds and installs that configuration alone" ;;
  llvm)
    run cmake --build "$folder" --target zem zem_core zem_blackbox_tests -- -j"$jobs"
    version=$("$ZEM_LLVM_ROOT/bin/clang" --version | head -n 1)
    # The black-box tests with the fixtures they need (the Wine prefix, the FIFOs).
    run ctest --test-dir "$folder" -V -R '^(zem_blackbox_tests|zem_binary_interface)$'
    sed -n 's/^[0-9]*: \(exports\|imports\|stripped size\):/\1:/p' "$log"
    echo "$version: zem.dll passes the binary-interface check and the black-box tests" ;;
  clang-cl)
    # Every object of the core; the platform layer's needs the Windows SDK.
    objects=$(cd "$folder" && ninja -t targets all |
              sed -n 's/^\(src\/CMakeFiles\/zem_\(objects\|core\)\.dir\/[^:]*\.obj\):.*/\1/p' |
              grep -v '/platform/' | sort -u)
    [ "$(wc -l <<< "$objects")" -ge 10 ] || fail "too few core objects: $objects"
    # shellcheck disable=SC2086  # the objects are words
    run cmake --build "$folder" --target $objects
    if grep -q 'warning:' "$log"; then
      grep 'warning:' "$log" >&2
      exit 1
    fi
    echo "clang-cl ($(basename "$toolchain" .cmake)) compiles the core's $(wc -l <<< "$objects") sources with /W4 /WX" ;;
esac
rm -rf "$build/second-build-$mode"
