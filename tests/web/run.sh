#!/usr/bin/env bash
# The page's tests: builds the page (build/web, emscripten) and, natively in
# build/web-host, the zemtool whose answers the page must give and the
# generator of the files it shows; then drives the page in Debian's chromium,
# headless (page_test.mjs). The results, the byte map's screenshot and the
# benchmark figure go to build/web-test.
#   run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/tests/web"
out="$root/build/web-test"

"$root/scripts/build.sh" web -- zem_page
"$root/scripts/build.sh" web-host -DZEM_BUILD_TESTS=ON -- zem zemtool make_page_fixtures make_page_seeds

# puppeteer-core as the lock file pins it, installed again only when the lock
# file changed (npm ci; no install scripts run).
if [ ! "$here/node_modules/.package-lock.json" -nt "$here/package-lock.json" ]; then
  (cd "$here" && npm ci --ignore-scripts --no-audit --no-fund)
fi

rm -rf "$out"
mkdir -p "$out"
"$root/build/web-host/bin/make_page_fixtures" "$out/fixtures"
"$root/build/web-host/bin/make_page_seeds" "$out/seeds"
# The fuzz seeds, and what the fuzzers found where the fuzz target has run.
node "$here/page_test.mjs" "$root/build/web/zem-page.html" "$root/build/web-host/bin/zemtool" "$out/fixtures" \
  "$out" "$out/seeds" "$root/build/fuzz/corpus" | tee "$out/test.log"
