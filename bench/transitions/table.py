#!/usr/bin/env python3
"""Markdown table of transition_bench results: the median frame time (ms) of each transition over
repeated runs, one column per set of runs, with the 1:1 full-frame copy of each set at the bottom.

  transition_bench --size 3840x2160 --benchmark_out=a1.json --benchmark_out_format=json
  table.py "before 4K=a1.json,a2.json" "after 4K=b1.json,b2.json"
"""
import json
import statistics
import sys


def load(files):
    times, names, frames, copies = {}, {}, {}, []
    for path in files:
        with open(path) as f:
            data = json.load(f)
        copy_ms = data.get("context", {}).get("copy_ms")
        if copy_ms:
            copies.append(float(copy_ms))
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate":
                continue
            if b["name"].startswith("Copy"):
                copies.append(b["frame_time"] * 1e3)
                continue
            t = int(b["name"].split("transition:")[1].split("/")[0])
            times.setdefault(t, []).append(b["frame_time"] * 1e3)
            names[t] = b.get("label", "")
            frames[t] = int(b.get("frames", 0))
    return times, names, frames, copies


def main(args):
    if not args:
        print(__doc__)
        return 2
    sets = []
    for arg in args:
        label, _, files = arg.partition("=")
        sets.append((label, load(files.split(","))))
    names = {}
    for _, (_, n, _, _) in sets:
        names.update(n)
    print("| # | transition | " + " | ".join(label for label, _ in sets) + " |")
    print("|---|---|" + "---:|" * len(sets))
    for t in sorted(names):
        cells = []
        for _, (times, _, _, _) in sets:
            cells.append("%.2f" % statistics.median(times[t]) if t in times else "")
        print("| %d | %s | %s |" % (t, names[t], " | ".join(cells)))
    cells = ["%.2f" % statistics.median(c) if c else "" for _, (_, _, _, c) in sets]
    print("| | 1:1 full-frame copy | %s |" % " | ".join(cells))
    for label, (times, _, _, _) in sets:
        worst = sorted(((statistics.median(v), t) for t, v in times.items()), reverse=True)[:5]
        print("\n%s: worst %s" % (label, ", ".join("%d %.2f" % (t, ms) for ms, t in worst)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
