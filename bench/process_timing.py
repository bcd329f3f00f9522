#!/usr/bin/env python3
"""Whole-process timings: the program against a baseline, in the same run.

usage: process_timing.py RUNS LABEL:COMMAND... (the first command is the baseline)
Each command is run RUNS times, interleaved; prints medians and ratios to the baseline.
The environment of the caller is passed through unchanged.
"""
import shlex
import statistics
import subprocess
import sys
import time


def main():
    runs = int(sys.argv[1])
    entries = [arg.split(":", 1) for arg in sys.argv[2:]]
    times = {label: [] for label, _ in entries}

    for _ in range(runs):
        for label, command in entries:
            start = time.perf_counter()
            subprocess.run(shlex.split(command), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            times[label].append(time.perf_counter() - start)

    base_label = entries[0][0]
    base = statistics.median(times[base_label])
    for label, _ in entries:
        median = statistics.median(times[label])
        print(f"{label:28s} median {median * 1000:8.2f} ms   ratio to {base_label}: {median / base:5.2f}")


if __name__ == "__main__":
    main()
