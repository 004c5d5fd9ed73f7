#!/usr/bin/env bash
# The main job: installs what is missing, builds zem.dll and libzem.so, and shows
# what each exports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" native
"$root/scripts/build.sh" win32

echo "libzem.so exports:"
nm -D --defined-only "$root/build/native/bin/libzem.so" | awk '$2 == "T" {print "  " $3}'
echo "zem.dll exports:"
i686-w64-mingw32-objdump -p "$root/build/win32/bin/zem.dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] /  /p'
echo "zem.dll imports:"
i686-w64-mingw32-objdump -p "$root/build/win32/bin/zem.dll" | sed -n 's/^\s*DLL Name: /  /p'
