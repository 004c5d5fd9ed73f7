#!/usr/bin/env bash
# The Debian packages as a distribution's user meets them: made by
# scripts/make-debian-packages.sh (lintian finds no error there, and a second
# packaging gives the same bytes), unpacked
# with dpkg-deb into a folder of their own, where a host built with
# pkg-config against that folder runs on the example pair that the packaged
# zemtool builds, and the files sit where Debian's policy puts them.
#   debian_packages_test.sh SOURCE BUILD
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
source_dir=$1
build=$2/debian-packages

"$source_dir/scripts/make-debian-packages.sh" "$build" > "$2/debian-packages.log" 2>&1 ||
  { cat "$2/debian-packages.log"; fail "the packages were not made, or lintian found errors"; finish; }
grep -q '^E:' "$build/packages/lintian.txt" && fail "lintian: $(grep '^E:' "$build/packages/lintian.txt")"
# Made again from the same build: the same bytes.
first=$(cd "$build/packages" && sha256sum ./*.deb)
"$source_dir/scripts/make-debian-packages.sh" "$build" > "$2/debian-packages-again.log" 2>&1 ||
  fail "the packages were not made a second time"
[ "$(cd "$build/packages" && sha256sum ./*.deb)" = "$first" ] || fail "a second packaging gives other bytes"

make_scratch
root="$scratch/root"
for package in libzem1 libzem-dev zemtool zem-dbg; do
  deb=$(echo "$build/packages/${package}_"*.deb)
  [ -f "$deb" ] || { fail "no package $package"; continue; }
  dpkg-deb -x "$deb" "$root"
  for doc in copyright changelog.Debian.gz; do
    [ -f "$root/usr/share/doc/$package/$doc" ] || fail "$package has no /usr/share/doc/$package/$doc"
  done
done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib="$root/usr/lib/$multiarch"
[ "$(stat -c %a "$lib/libzem.so.1.0.0")" = 644 ] || fail "libzem.so.1.0.0 has mode $(stat -c %a "$lib/libzem.so.1.0.0")"
[ "$(readlink "$lib/libzem.so.1")" = libzem.so.1.0.0 ] || fail "libzem.so.1 is not the soname's link"
[ -f "$root/usr/share/man/man1/zemtool.1.gz" ] || fail "no compressed manual page"
[ -f "$root/usr/share/doc/libzem-dev/examples/host_example.c" ] || fail "libzem-dev has no host example"
[ -f "$root/usr/lib/debug/usr/lib/$multiarch/libzem.so.1.0.0.debug" ] || fail "no debug file where gdb looks"
! find "$root/usr/bin" "$lib" -name '*.debug' | grep -q . || fail "debug files beside the binaries"
dpkg-deb -I "$build/packages/libzem1_"*.deb shlibs symbols triggers > "$scratch/control.txt" 2>&1 ||
  fail "libzem1 lacks shlibs, symbols or triggers: $(cat "$scratch/control.txt")"
grep -qx ' ZEM_InitializeA@Base 1.0.0' "$scratch/control.txt" || fail "the symbols file: $(cat "$scratch/control.txt")"

# A host built against the unpacked folder with pkg-config, run on the example pair.
export PKG_CONFIG_PATH="$lib/pkgconfig"
# shellcheck disable=SC2046  # the flags are words
cc -std=c99 -pedantic-errors "$source_dir/examples/host_example.c" $(pkg-config --cflags --libs zem) \
  -o "$scratch/host" || fail "the host does not build against the unpacked packages"
for stem in sampad samped; do
  LD_LIBRARY_PATH="$lib" "$root/usr/bin/zemtool" build "$source_dir/examples/$stem.json" -o "$scratch/$stem.zem" ||
    fail "the packaged zemtool does not build $stem.zem"
done
(cd "$scratch" && LD_LIBRARY_PATH="$lib" ./host sampad.zem) > "$scratch/output.txt" || fail "the host failed"
diff -u "$source_dir/tests/package/expected/host_example.txt" "$scratch/output.txt" || fail "the host printed something else"
finish
