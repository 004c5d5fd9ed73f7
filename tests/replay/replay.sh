#!/usr/bin/env bash
# Replays inputs through libzem.so and the 32- and 64-bit zem.dll (under Wine)
# with the same host program, and fails when any target answers any input
# differently. Each FOLDER holds inputs of one fuzz target and is named after
# it (open_query, merge, wide_open), as the seeds and corpora of fuzz/run.sh are.
#   replay.sh [--sample N] FOLDER...     N > 0: only N inputs, evenly spread
# The hosts are built (build.sh TARGET -- zem_replay_host) in build/native,
# build/win32 and build/win64; the digests go to build/replay/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
sample=0
if [ "${1:-}" = --sample ]; then
  sample=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: replay.sh [--sample N] FOLDER..." >&2
  exit 2
fi

out="$root/build/replay"
mkdir -p "$out"
list="$out/inputs.txt"
for folder in "$@"; do
  kind=$(basename "$folder")
  [ -d "$folder" ] || continue
  find "$(cd "$folder" && pwd)" -maxdepth 1 -type f | LC_ALL=C sort | sed "s|^|$kind |"
done > "$list.all"
total=$(wc -l < "$list.all")
if [ "$sample" -gt 0 ] && [ "$total" -gt "$sample" ]; then
  awk -v n="$sample" -v total="$total" 'int((NR - 1) * n / total) != int(NR * n / total)' "$list.all" > "$list"
else
  cp "$list.all" "$list"
fi

targets=(native win32 win64)
for target in "${targets[@]}"; do
  "$root/scripts/build.sh" "$target" -- zem_replay_host > "$out/build-$target.log" 2>&1 ||
    { cat "$out/build-$target.log" >&2; exit 1; }
done

"$root/build/native/bin/zem_replay_host" "$list" > "$out/native.txt"
for target in win32 win64; do
  prefix="$root/build/$target/wineprefix"
  "$root/tests/wine/run-under-wine.sh" "$prefix" "$target" "$root/build/$target/bin/zem_replay_host.exe" "$list" |
    tr -d '\r' > "$out/$target.txt"
  "$root/tests/wine/run-under-wine.sh" "$prefix" "$target" --stop
done

inputs=$(wc -l < "$list")
skipped=$(grep -c ' skip ' "$out/native.txt" || true)
status=0
for target in win32 win64; do
  if ! diff -u "$out/native.txt" "$out/$target.txt" > "$out/native-$target.diff"; then
    echo "replay: libzem.so and the $target zem.dll answer differently:" >&2
    head -n 40 "$out/native-$target.diff" >&2
    echo "(each input again with --trace: build/$target/bin/zem_replay_host LIST --trace)" >&2
    status=1
  fi
done
# A host that stopped early (a crash Wine ended with status 0, say) answered
# fewer inputs than it was given.
for target in "${targets[@]}"; do
  if [ "$(wc -l < "$out/$target.txt")" -ne "$inputs" ]; then
    echo "replay: the $target host answered $(wc -l < "$out/$target.txt") of $inputs inputs" >&2
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "replay: $inputs inputs, $((inputs - skipped)) compared on libzem.so, 32- and 64-bit zem.dll," \
       "no difference ($skipped skipped: wide names that differ by system, merge inputs under 4 bytes)"
fi
exit $status
