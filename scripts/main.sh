#!/usr/bin/env bash
# The main job: installs what is missing, builds libzem.so, zem.dll and zemtool
# for both, builds the example data files from examples/*.json, and shows the
# merged example data set natively and under Wine, through the library's table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" native
"$root/scripts/build.sh" win32

examples="$root/build/examples"
mkdir -p "$examples"
for stem in sampad samped; do
  "$root/build/native/bin/zemtool" build "$root/examples/$stem.json" -o "$examples/$stem.zem"
done

echo "== native: zemtool check and show (libzem.so)"
cd "$examples"
"$root/build/native/bin/zemtool" check sampad.zem
"$root/build/native/bin/zemtool" show sampad.zem

echo
echo "== Windows: zemtool.exe show under Wine (zem.dll)"
"$root/tests/wine/run-under-wine.sh" "$root/build/win32/wineprefix" win32 \
  "$root/build/win32/bin/zemtool.exe" show sampad.zem
"$root/tests/wine/run-under-wine.sh" "$root/build/win32/wineprefix" win32 --stop
