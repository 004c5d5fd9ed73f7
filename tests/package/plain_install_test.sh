#!/usr/bin/env bash
# What a plain cmake --install puts in a prefix, natively: the binaries
# stripped and never their debug files (a package of their own), and an
# install manifest that names every file and link it made, so that removing
# the manifest's files leaves the prefix empty.
#   plain_install_test.sh BUILD
set -uo pipefail
. "$(dirname "$0")/../support/checks.sh"
build=$1

make_scratch
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install"; finish; }
debug=$(find "$prefix" -name '*.debug')
[ -z "$debug" ] || fail "a plain install holds debug files: $debug"
manifest="$build/install_manifest.txt"
for link in libzem.so libzem.so.1; do
  grep -qx "$prefix/lib/$link" "$manifest" || fail "the install manifest lacks $link: $(cat "$manifest")"
done
# Every file and link the install made is in the manifest.
while read -r path || [ -n "$path" ]; do  # the last line has no newline
  rm -f "$path"
done < "$manifest"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "removing the manifest's files leaves: $left"
finish
