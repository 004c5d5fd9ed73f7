#!/usr/bin/env bash
# Makes every package: builds the native, the 32-bit and the 64-bit Windows
# targets and the page (web) in the release configuration (the build folders of build.sh, which
# the main job and the test command share) and runs cpack in each. Lists the
# archives with their sizes. Two runs on one commit give the same bytes.
# The Windows binaries are signed (Authenticode) when the environment names a
# certificate and its key, ZEM_SIGNING_CERTIFICATE and ZEM_SIGNING_KEY (with
# ZEM_SIGNING_PASSWORD_FILE and ZEM_SIGNING_TIMESTAMP_URL if need be; README,
# "Signing"); signed packages differ in their signatures' times.
#   package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if [ -n "${ZEM_SIGNING_CERTIFICATE:-}${ZEM_SIGNING_KEY:-}" ]; then
  echo "package.sh: signing zem.dll and zemtool.exe with ${ZEM_SIGNING_CERTIFICATE:-(no certificate)}" >&2
else
  echo "package.sh: the Windows binaries are NOT signed: set ZEM_SIGNING_CERTIFICATE and ZEM_SIGNING_KEY to sign them (README, \"Signing\")" >&2
fi
for target in native win32 win64 web; do
  if [ "$target" = web ]; then
    "$root/scripts/build.sh" web -- zem_page
  else
    "$root/scripts/build.sh" "$target" -- zem_install_files
  fi
  rm -rf "$root/build/$target/packages"
  (cd "$root/build/$target" && cpack > cpack.log 2>&1) ||
    { cat "$root/build/$target/cpack.log" >&2; exit 1; }
done
for archive in "$root"/build/{native,win32,win64,web}/packages/zem-*; do
  printf '%-45s %8d KiB\n' "${archive#"$root/"}" $(( ($(stat -c %s "$archive") + 1023) / 1024 ))
done
