#!/usr/bin/env python3
"""Turns a Google Benchmark JSON report into the table of ratios: each case's
time over its baseline's, repetition by repetition (the repetitions are
interleaved, so each pair ran close together), and the median of those ratios
set against the case's target. Exit status 1 when a ratio misses its target."""
import json
import statistics
import sys

# case, its baseline, the target ratio
PAIRS = [
    ("BM_Open/1", "BM_PlainRead/1", 1.4),
    ("BM_Open/256", "BM_PlainRead/256", 1.4),
    ("BM_OpenMerge/0", "BM_PlainReadBoth/0", 1.5),
    ("BM_OpenMerge/128", "BM_PlainReadBoth/128", 1.5),
    ("BM_OpenMerge/256", "BM_PlainReadBoth/256", 1.5),
    ("BM_GetInfo/1", "BM_Memcpy/118", None),
    ("BM_GetInfo/2", "BM_Memcpy/70", None),
    ("BM_Enum/1", "BM_Memcpy/64512", 2.0),
    ("BM_Enum/2", "BM_Memcpy/39424", 2.0),
    ("BM_Enum/3", "BM_Memcpy/66304", 2.0),
]


def main(path):
    with open(path) as report:
        runs = json.load(report)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("run_type") == "iteration":
            times.setdefault(run["run_name"], []).append(run["real_time"])
    missed = 0
    print(f"{'case':<18} {'median':>10} {'baseline':<20} {'median':>10} {'ratio':>7} {'target':>7}")
    for case, baseline, target in PAIRS:
        ratios = [a / b for a, b in zip(times[case], times[baseline])]
        ratio = statistics.median(ratios)
        verdict = "" if target is None else ("ok" if ratio <= target else "MISSED")
        missed += verdict == "MISSED"
        target_text = "-" if target is None else f"{target:.1f}"
        print(f"{case:<18} {statistics.median(times[case]):>8.0f}ns {baseline:<20} "
              f"{statistics.median(times[baseline]):>8.0f}ns {ratio:>7.2f} {target_text:>7} {verdict}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
