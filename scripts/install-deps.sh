#!/usr/bin/env bash
# Installs what the build, the tests and the tools need on a Debian machine,
# by group; all of them by default, with a second LLVM beside the distribution's
# default one (clang-N, lld-N and llvm-N of the newest other version apt offers),
# which a test builds zem.dll with.
#   install-deps.sh [GROUP...]
#     native    the native library and zemtool: cmake, ninja, g++, the JSON library
#     windows   the Windows binaries: mingw-w64, clang with lld, osslsigncode
#     web       the page: emscripten
#     debian    the Debian packages: dpkg-dev, lintian
#     tests     what the tests, benchmarks and checks add: GoogleTest, Wine,
#               valgrind, chromium, the formatters and analysers, the second LLVM
# Idempotent: packages already present are left alone, so a second run costs a few seconds.
set -euo pipefail

all_groups=(native windows web debian tests)
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=("${all_groups[@]}")

packages=(cmake ninja-build g++ pkg-config nlohmann-json3-dev python3 util-linux)
wants_second_llvm=false
for group in "${groups[@]}"; do
  case "$group" in
    native) ;;
    windows) packages+=(g++-mingw-w64-i686 mingw-w64-i686-dev g++-mingw-w64-x86-64 mingw-w64-x86-64-dev
                        clang libclang-rt-dev lld llvm osslsigncode openssl) ;;
    web) packages+=(emscripten nodejs) ;;
    debian) packages+=(dpkg-dev lintian) ;;
    tests)
      packages+=(googletest libgtest-dev libgmock-dev wine wine32:i386 wine64
                 clang libclang-rt-dev clang-tools lld llvm gdb libbenchmark-dev valgrind
                 clang-tidy clang-format-16 chromium nodejs strace)
      # npm for the page's browser test, from Debian only where no npm is
      # there: a nodejs package from elsewhere (NodeSource's) brings its own,
      # and conflicts with Debian's npm.
      command -v npm > /dev/null || packages+=(npm)
      wants_second_llvm=true ;;
    *) echo "usage: install-deps.sh [GROUP...]: a group is one of ${all_groups[*]}, not \"$group\"" >&2
       exit 2 ;;
  esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done

# The version of the default clang (the package clang depends on clang-N).
default_llvm() {
  apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1
}
# Whether a second LLVM is there: clang-N and lld-N of a version N other than the default.
second_llvm_installed() {
  local default=$1 package version
  for package in $(dpkg-query -W -f='${Package}\n' 'clang-[0-9]*' 2>/dev/null); do
    version=${package#clang-}
    [[ "$version" =~ ^[0-9]+$ ]] && [ "$version" != "$default" ] || continue
    installed "clang-$version" && installed "lld-$version" && installed "llvm-$version" && return 0
  done
  return 1
}

default=$(default_llvm)
if [ ${#missing[@]} -eq 0 ] && { ! $wants_second_llvm || { [ -n "$default" ] && second_llvm_installed "$default"; }; }; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
updated=false
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}" >&2
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  updated=true
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  default=$(default_llvm)
fi
if $wants_second_llvm && ! second_llvm_installed "$default"; then
  $updated || "${sudo_cmd[@]}" apt-get update -qq
  # Every clang-N apt knows, newest first; the first other than the default
  # that has its lld-N and llvm-N too.
  second=
  for version in $(apt-cache search --names-only '^clang-[0-9]+$' | sed -n 's/^clang-\([0-9][0-9]*\) .*/\1/p' | sort -rn); do
    [ "$version" != "$default" ] || continue
    if apt-cache show "lld-$version" > /dev/null 2>&1 && apt-cache show "llvm-$version" > /dev/null 2>&1; then
      second=$version
      break
    fi
  done
  if [ -z "$second" ]; then
    echo "install-deps: apt offers no LLVM but clang-$default; the second-LLVM test needs one (set ZEM_SECOND_LLVM_ROOT)" >&2
    exit 1
  fi
  echo "install-deps: installing the second LLVM: clang-$second lld-$second llvm-$second" >&2
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "clang-$second" "lld-$second" "llvm-$second" >/dev/null
fi
