#!/usr/bin/env bash
# Builds a host against the unpacked package the way docs/HOSTS.md ("Building a
# host against a package") says, word for word, runs it on the example pair
# (sampad.zem with its companion samped.zem, made by the packaged zemtool) and
# compares what it prints.
#   host_recipes.sh RECIPE SOURCE BUILD [EMULATOR...]
# RECIPE:
#   cmake          find_package(zem): natively from the install prefix through
#                  CMAKE_PREFIX_PATH; for Windows with the package's toolchain file
#   own-toolchain  Windows: a host's own mingw toolchain, which searches its root
#                  only, pointed at the package through zem_DIR
#   pkg-config     native: PKG_CONFIG_PATH, and an rpath from the .pc's libdir
#   plain          no CMake or pkg-config: gcc natively (with an rpath), mingw-w64's
#                  gcc for Windows against the import library, zem.dll beside it
#   msvc           Windows: the Microsoft-mode host as C and as C++, compiled by
#                  clang-cl ($ZEM_CLANG_CL) and linked by lld-link ($ZEM_LLD_LINK)
#                  against zem.lib, with a kernel32.lib from llvm-dlltool
#                  ($ZEM_LLVM_DLLTOOL)
#   plugin         Windows: a plug-in DLL without a DllMain of its own, linked by
#                  mingw-w64's gcc against each import library (libzem.dll.a,
#                  zem.lib): it imports ZEM_InitializeA from zem.dll and nothing
#                  else, never zem's DllMain
#   subproject     native: a project that builds zem inside its own (add_subdirectory)
#                  and links zem::zem; it gets the library alone
#   refused        a project for another system or word size is refused, and told why
# EMULATOR is empty natively and the Wine runner with its arguments on Windows.
set -euo pipefail
recipe=$1 source_dir=$2 build=$3
shift 3
run=("$@")

work="$build/package-test"
package=$(echo "$work"/unpacked/zem-*)
expected="$source_dir/tests/package/expected"
host_project="$source_dir/tests/package/host"
host_source="$source_dir/examples/host_example.c"
case "$package" in
  *-win32) system=windows; triplet=i686-w64-mingw32; msvc_target=i686-pc-windows-msvc
           machine=i386; other_word_size=mingw-x86_64.cmake; prefix=$package ;;
  *-win64) system=windows; triplet=x86_64-w64-mingw32; msvc_target=x86_64-pc-windows-msvc
           machine=i386:x86-64; other_word_size=mingw-i686.cmake; prefix=$package ;;
  *) system=native; prefix=$work/prefix ;;
esac
exe=
[ $system = native ] || exe=.exe
dir="$work/$recipe"
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

fail() { echo "FAIL: $*" >&2; exit 1; }

make_examples() {   # FOLDER
  local stem
  for stem in sampad samped; do
    if [ $system = windows ]; then
      "${run[@]}" "$prefix/bin/zemtool.exe" build "$source_dir/examples/$stem.json" -o "$1/$stem.zem"
    else
      "$prefix/bin/zemtool" build "$source_dir/examples/$stem.json" -o "$1/$stem.zem"
    fi
  done
}

run_host() {   # FOLDER PROGRAM EXPECTED-FILE
  make_examples "$1"
  (cd "$1" && env -u LD_LIBRARY_PATH "${run[@]}" "$2" sampad.zem) | tr -d '\r' > "$dir/output.txt" ||
    { cat "$dir/output.txt"; fail "$2 failed"; }
  diff -u "$3" "$dir/output.txt" || fail "$2 printed something else"
  echo "$(basename "$2") ran: $(head -n 1 "$dir/output.txt")"
}

configure() {   # BUILD-FOLDER CMAKE-ARGUMENTS...
  local folder=$1
  shift
  cmake -S "$host_project" -B "$folder" -G Ninja -DHOST_SOURCE="$host_source" "$@" \
    > "$dir/configure.log" 2>&1
}

case "$recipe" in
  cmake)
    if [ $system = windows ]; then
      configure host -DCMAKE_TOOLCHAIN_FILE="$package/share/zem/mingw-toolchain.cmake" ||
        { cat configure.log; fail "configure"; }
    else
      configure host -DCMAKE_PREFIX_PATH="$prefix" || { cat configure.log; fail "configure"; }
    fi
    cmake --build host > build.log || { cat build.log; fail "build"; }
    run_host host "$dir/host/package_host$exe" "$expected/host_example.txt"
    ;;

  own-toolchain)
    cat > own-toolchain.cmake <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER $triplet-gcc)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
    configure host -DCMAKE_TOOLCHAIN_FILE="$dir/own-toolchain.cmake" \
      -Dzem_DIR="$package/lib/cmake/zem" || { cat configure.log; fail "configure"; }
    cmake --build host > build.log || { cat build.log; fail "build"; }
    run_host host "$dir/host/package_host$exe" "$expected/host_example.txt"
    ;;

  subproject)
    cmake -S "$source_dir/tests/package/subproject" -B sub -G Ninja -DZEM_SOURCE="$source_dir" \
      -DHOST_SOURCE="$host_source" > configure.log 2>&1 || { cat configure.log; fail "configure"; }
    ! grep -qi "nlohmann\|googletest" configure.log || { cat configure.log; fail "the library alone fetched more"; }
    cmake --build sub > build.log || { cat build.log; fail "build"; }
    run_host sub "$dir/sub/subproject_host" "$expected/host_example.txt"
    ;;

  pkg-config)
    export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
    # shellcheck disable=SC2046  # the flags are words
    cc -std=c99 -pedantic-errors "$host_source" $(pkg-config --cflags --libs zem) \
      -Wl,-rpath,"$(pkg-config --variable=libdir zem)" -o host_example
    run_host . "$dir/host_example" "$expected/host_example.txt"
    ;;

  plain)
    # No CMake and no pkg-config: the compiler and linker flags alone.
    if [ $system = windows ]; then
      "$triplet-gcc" -std=c99 -pedantic-errors -I"$prefix/include" "$host_source" -L"$prefix/lib" -lzem \
        -o host_example.exe
      cp "$prefix/bin/zem.dll" .
    else
      gcc -std=c99 -pedantic-errors -I"$prefix/include" "$host_source" -L"$prefix/lib" -lzem \
        -Wl,-rpath,"$prefix/lib" -o host_example
    fi
    run_host . "$dir/host_example$exe" "$expected/host_example.txt"
    ;;

  msvc)
    for tool in "${ZEM_CLANG_CL:-}" "${ZEM_LLD_LINK:-}" "${ZEM_LLVM_DLLTOOL:-}"; do
      [ -x "$tool" ] || fail "clang-cl, lld-link or llvm-dlltool not found: run scripts/install-deps.sh"
    done
    # The four kernel32 functions the host calls, as Microsoft's kernel32.lib has them.
    if [ $machine = i386 ]; then
      printf 'LIBRARY kernel32.dll\nEXPORTS\n%s\n' ExitProcess@4 GetLastError@0 GetStdHandle@4 \
        WriteFile@20 > kernel32.def
    else
      printf 'LIBRARY kernel32.dll\nEXPORTS\n%s\n' ExitProcess GetLastError GetStdHandle \
        WriteFile > kernel32.def
    fi
    "$ZEM_LLVM_DLLTOOL" -m $machine -d kernel32.def -l kernel32.lib -k
    cp "$prefix/bin/zem.dll" .
    for language in TC TP; do   # C, then C++
      "$ZEM_CLANG_CL" --target=$msvc_target /nologo /c /W4 /WX /GS- /O2 /Oi- /$language \
        -I"$prefix/include" /Fo"msvc_host_$language.obj" -- \
        "$source_dir/tests/package/msvc_host/msvc_host.c"
      "$ZEM_LLD_LINK" /nologo /nodefaultlib /entry:HostMain /subsystem:console \
        "msvc_host_$language.obj" "$prefix/lib/zem.lib" kernel32.lib /out:"msvc_host_$language.exe"
      run_host . "$dir/msvc_host_$language.exe" "$expected/msvc_host.txt"
    done
    ;;

  plugin)
    [ $system = windows ] || fail "the plugin recipe is Windows'"
    for library in "-L$prefix/lib -lzem" "$prefix/lib/zem.lib"; do
      label=${library##*/}
      [ "$label" != "lib -lzem" ] || label="libzem.dll.a (-lzem)"
      # shellcheck disable=SC2086  # the library's words
      "$triplet-gcc" -std=c99 -pedantic-errors -shared -I"$prefix/include" \
        "$source_dir/tests/package/plugin/plugin.c" $library -o plugin.dll
      # The names the plug-in imports from zem.dll, as its import table lists them.
      imported=$("$triplet-objdump" -p plugin.dll |
                 awk '/DLL Name:/ { inside = ($3 == "zem.dll"); next }
                      inside && /^\t[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_]/ { print $3 }
                      inside && /^$/ { inside = 0 }' | sort | tr '\n' ' ')
      [ "$imported" = "ZEM_InitializeA " ] ||
        fail "a plug-in linked with $label imports from zem.dll: '$imported'"
      echo "a plug-in linked with $label imports from zem.dll: $imported"
    done
    ;;

  refused)
    if [ $system = windows ]; then
      refusals=("none|a ${package##*-} package: for Windows hosts, this project builds for Linux"
                "$source_dir/cmake/$other_word_size|version: [0-9.]+ \([0-9]+bit\)")
    else
      refusals=("$source_dir/cmake/mingw-x86_64.cmake|package: for Linux hosts, this project builds for Windows")
    fi
    number=0
    for refusal in "${refusals[@]}"; do
      toolchain=${refusal%%|*} reason=${refusal#*|}
      number=$((number + 1))
      # Only the package under test: a zem installed on the machine (under
      # /usr/local, say) would otherwise be found where this one is refused.
      arguments=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
                 -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
      [ "$toolchain" = none ] || arguments+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
      if configure "project$number" "${arguments[@]}"; then
        fail "a project for $toolchain accepted the package"
      fi
      grep -Eq "$reason" configure.log || { cat configure.log; fail "no reason '$reason'"; }
      echo "refused: $(grep -E "$reason" configure.log | sed 's/^ *//')"
    done
    ;;

  *) fail "unknown recipe $recipe" ;;
esac
