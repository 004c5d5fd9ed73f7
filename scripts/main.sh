#!/usr/bin/env bash
# The main job: installs what is missing, builds libzem.so, zem.dll and zemtool
# for both, builds the example data files from examples/*.json, and shows the
# merged example data set natively and under Wine, through the library's table.
# Only the results are shown; every step's output goes to build/main.log, and a
# step that fails shows its part of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log="$root/build/main.log"
mkdir -p "$root/build"
: > "$log"

step() {   # DESCRIPTION COMMAND...
  local what=$1 start
  shift
  start=$(($(wc -l < "$log") + 1))
  echo "== $what" >> "$log"
  if ! "$@" >> "$log" 2>&1; then
    echo "main: $what failed:" >&2
    tail -n +"$start" "$log" | tail -n 60 >&2
    echo "main: the whole log is $log" >&2
    exit 1
  fi
}

step "installing what is missing" "$root/scripts/install-deps.sh"
step "building libzem.so and zemtool" "$root/scripts/build.sh" native -- zem zemtool
step "building the 32-bit zem.dll and zemtool.exe" "$root/scripts/build.sh" win32 -- zem zemtool

examples="$root/build/examples"
mkdir -p "$examples"
for stem in sampad samped; do
  step "building $stem.zem" \
    "$root/build/native/bin/zemtool" build "$root/examples/$stem.json" -o "$examples/$stem.zem"
done
cd "$examples"

echo "== native: zemtool check and show (libzem.so)"
"$root/build/native/bin/zemtool" check sampad.zem
"$root/build/native/bin/zemtool" show sampad.zem

echo
echo "== Windows: zemtool.exe show under Wine (zem.dll)"
step "starting the Wine prefix" "$root/tests/wine/run-under-wine.sh" \
  "$root/build/win32/wineprefix" win32 wineboot -u
"$root/tests/wine/run-under-wine.sh" "$root/build/win32/wineprefix" win32 \
  "$root/build/win32/bin/zemtool.exe" show sampad.zem | tr -d '\r'
step "stopping the Wine prefix" "$root/tests/wine/run-under-wine.sh" \
  "$root/build/win32/wineprefix" win32 --stop
