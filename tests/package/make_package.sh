#!/usr/bin/env bash
# Makes the build's packages with CPack and lays them out as docs/HOSTS.md tells a
# host developer to: the package and its -dbg package unpacked into one folder
# (package-test/unpacked/zem-VERSION-SYSTEM) and, natively, the build also
# installed into a prefix of its own (package-test/prefix).
#   make_package.sh BUILD native|windows
set -euo pipefail
build=$1 kind=$2
work="$build/package-test"

rm -rf "$work" "$build/packages"
mkdir -p "$work/unpacked"
(cd "$build" && cpack) > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
for archive in "$build"/packages/zem-*; do
  case "$archive" in
    *.zip|*.tar.gz) (cd "$work/unpacked" && cmake -E tar xf "$archive") ;;
  esac
  echo "package: $(basename "$archive") $(stat -c %s "$archive") bytes"
done
if [ "$kind" = native ]; then
  cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
  echo "installed into $work/prefix"
fi
