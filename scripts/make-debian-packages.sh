#!/usr/bin/env bash
# Builds the Debian packages of the native build (libzem1, libzem-dev, zemtool,
# zem-dbg) in build/deb, as cmake/debian_packages.cmake lays them out, and
# checks them with lintian, which must find no error.
#   make-debian-packages.sh [BUILD-FOLDER]      build/deb by default
# The packages go to BUILD-FOLDER/packages; lintian's report to lintian.txt there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/deb}

for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v $tool > /dev/null || { echo "make-debian-packages: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
# The "deb" preset of CMakePresets.json, in the folder given.
(cd "$root" && cmake --preset deb -B "$build") > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" -- -j"${ZEM_JOBS:-$(nproc)}" > "$build.build.log" 2>&1 || { cat "$build.build.log" >&2; exit 1; }
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB) > "$build.cpack.log" 2>&1 || { cat "$build.cpack.log" >&2; exit 1; }
packages=("$build"/packages/*.deb)
[ ${#packages[@]} -eq 4 ] || { echo "make-debian-packages: made ${#packages[@]} packages, not 4" >&2; exit 1; }
# Every tag lintian gives, errors and warnings and the rest; only errors fail.
lintian --info --display-level '>=pedantic' "${packages[@]}" > "$build/packages/lintian.txt" 2>&1 || true
cat "$build/packages/lintian.txt"
if grep -q '^E:' "$build/packages/lintian.txt"; then
  echo "make-debian-packages: lintian found errors" >&2
  exit 1
fi
printf '%s\n' "${packages[@]}"
