#!/usr/bin/env python3
"""Turns a Google Benchmark JSON report into the table of ratios: each case's
time over its baseline's, repetition by repetition (the repetitions are
interleaved, so each pair ran close together), the median of those ratios set
against the case's target (bench/speed_targets.txt), and their spread: quartiles
and extremes. Exit status 1 when a median ratio misses its target."""
import json
import os
import statistics
import sys

# case, its baseline, and the operation and baseline whose target it is held to
PAIRS = [
    ("BM_Open/1", "BM_PlainRead/1", "open", "plain-read"),
    ("BM_Open/256", "BM_PlainRead/256", "open", "plain-read"),
    ("BM_OpenMerge/0", "BM_PlainReadBoth/0", "merge", "plain-read-both"),
    ("BM_OpenMerge/128", "BM_PlainReadBoth/128", "merge", "plain-read-both"),
    ("BM_OpenMerge/256", "BM_PlainReadBoth/256", "merge", "plain-read-both"),
    ("BM_GetInfo/1", "BM_Memcpy/118", "info", "memcpy"),
    ("BM_GetInfo/2", "BM_Memcpy/70", "info", "memcpy"),
    ("BM_GetInfo/1", "BM_PlainInfo/1", "info", "plain-info"),
    ("BM_GetInfo/2", "BM_PlainInfo/2", "info", "plain-info"),
    ("BM_Enum/1", "BM_Memcpy/64512", "enum", "memcpy"),
    ("BM_Enum/2", "BM_Memcpy/39424", "enum", "memcpy"),
    ("BM_Enum/3", "BM_Memcpy/66304", "enum", "memcpy"),
    ("BM_Enum/1", "BM_GatherFloor/1", "enum", "gather-floor"),
    ("BM_Enum/2", "BM_GatherFloor/2", "enum", "gather-floor"),
    ("BM_Enum/3", "BM_GatherFloor/3", "enum", "gather-floor"),
]


def native_targets():
    """The native column of bench/speed_targets.txt, by operation and baseline."""
    targets = {}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "speed_targets.txt")) as table:
        for line in table:
            fields = line.split()
            if fields and not fields[0].startswith("#") and fields[2] != "-":
                targets[(fields[0], fields[1])] = float(fields[2])
    return targets


def main(path):
    with open(path) as report:
        runs = json.load(report)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("run_type") == "iteration":
            times.setdefault(run["run_name"], []).append(run["real_time"])
    targets = native_targets()
    missed = 0
    print(f"{'case':<18} {'median':>10} {'baseline':<20} {'median':>10} {'ratio':>7} "
          f"{'quartiles':>11} {'min-max':>11} {'target':>7}")
    for case, baseline, operation, held_to in PAIRS:
        target = targets.get((operation, held_to))
        ratios = sorted(a / b for a, b in zip(times[case], times[baseline]))
        ratio = statistics.median(ratios)
        quartiles = statistics.quantiles(ratios, n=4, method="inclusive") if len(ratios) > 1 else ratios * 3
        verdict = "-" if target is None else "ok" if ratio <= target else "MISSED"
        missed += verdict == "MISSED"
        print(f"{case:<18} {statistics.median(times[case]):>8.0f}ns {baseline:<20} "
              f"{statistics.median(times[baseline]):>8.0f}ns {ratio:>7.2f} "
              f"{quartiles[0]:>5.2f}-{quartiles[2]:<5.2f} {ratios[0]:>5.2f}-{ratios[-1]:<5.2f} "
              f"{'-' if target is None else f'{target:.2f}':>7} {verdict}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
