#!/usr/bin/env bash
# Makes the build's package with CPack, unpacks it, builds a tiny host project
# against it (find_package(zem), and natively pkg-config as well), builds the
# example data file with the packaged zemtool, and runs the host on it.
#   check_package.sh SOURCE BUILD TOOLCHAIN-FILE|none [EMULATOR...]
set -euo pipefail
source_dir=$1 build=$2 toolchain=$3
shift 3
run=("$@")   # empty natively; the Wine runner and its arguments on Windows

work="$build/package-test"
rm -rf "$work"
mkdir -p "$work/unpacked"
(cd "$build" && cpack >/dev/null)
archive=
for candidate in "$build"/packages/zem-*.zip "$build"/packages/zem-*.tar.gz; do
  [ -e "$candidate" ] && archive=$candidate
done
case "$archive" in
  *.zip) (cd "$work/unpacked" && cmake -E tar xf "$archive") ;;
  *) tar -xzf "$archive" -C "$work/unpacked" ;;
esac
package=$(echo "$work"/unpacked/zem-*)
echo "package: $(basename "$archive")"

toolchain_args=()
[ "$toolchain" = none ] || toolchain_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
cmake -S "$source_dir/tests/package/host" -B "$work/host" -G Ninja "${toolchain_args[@]}" \
  -DCMAKE_PREFIX_PATH="$package" -DHOST_SOURCE="$source_dir/examples/host_example.c" >/dev/null
cmake --build "$work/host" >/dev/null

cd "$work"
if [ ${#run[@]} -gt 0 ]; then
  cp "$package/bin/zem.dll" "$work/host/"
  "${run[@]}" "$package/bin/zemtool.exe" build "$source_dir/examples/sampad.json" -o example.zem
  output=$("${run[@]}" "$work/host/package_host.exe" example.zem)
else
  "$package/bin/zemtool" build "$source_dir/examples/sampad.json" -o example.zem
  output=$("$work/host/package_host" example.zem)
  # The same host built by hand from the pkg-config file.
  flags=$(PKG_CONFIG_PATH="$package/lib/pkgconfig" pkg-config --cflags --libs zem)
  cc -std=c99 "$source_dir/examples/host_example.c" $flags -o pkg_config_host
  output="$output
$(LD_LIBRARY_PATH="$package/lib" ./pkg_config_host example.zem)"
fi
echo "$output"
expected='set 1.2 "Sample media set" value 100'
[ "$(printf '%s\n' "$output" | grep -c "$expected")" -ge 1 ] || { echo "FAIL: expected '$expected'" >&2; exit 1; }
echo "package host ran"
