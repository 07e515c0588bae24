#!/usr/bin/env python3
"""Compares two engines.sh result files of one engine, case by case: per
family (and ALL) the cases, how many each solved, the median and total time
over the cases both solved, and the cases whose answers differ (both
answered) or whose status changed.

usage: compare_runs.py [-e ENGINE] BEFORE.tsv AFTER.tsv [--by-task]
"""
import csv
import statistics
import sys
from collections import defaultdict


def read(path, engine):
    runs = {}
    with open(path) as f:
        for r in csv.DictReader(f, delimiter="\t"):
            if r["engine"] != engine:
                continue
            key = (r["family"], r["instance"], r["task"], r["arg"])
            runs[key] = (r["status"] == "ok", float(r["seconds"]), r["answer"])
    return runs


def main():
    args = sys.argv[1:]
    engine = "sat"
    if args[:1] == ["-e"]:
        engine, args = args[1], args[2:]
    by_task = "--by-task" in args
    args = [a for a in args if a != "--by-task"]
    before, after = read(args[0], engine), read(args[1], engine)
    groups = defaultdict(list)
    odd = []
    for k in before:
        if k not in after:
            continue
        g = (k[0], k[2]) if by_task else (k[0],)
        groups[g].append(k)
        groups[("ALL",) + g[1:]].append(k)
        (ob, _, ab), (oa, _, aa) = before[k], after[k]
        if ob != oa or (ob and ab != aa):
            odd.append(f"  {' '.join(k)}: {ab if ob else 'timeout'} -> {aa if oa else 'timeout'}")
    print("group\tcases\tsolved_before\tsolved_after\tmedian_before\tmedian_after\ttotal_before\ttotal_after")
    for g in sorted(groups, key=lambda g: (g[0] == "ALL", g)):
        ks = groups[g]
        both = [k for k in ks if before[k][0] and after[k][0]]
        tb = [before[k][1] for k in both]
        ta = [after[k][1] for k in both]
        med = lambda xs: f"{statistics.median(xs):.3f}" if xs else "-"
        print(f"{' '.join(g)}\t{len(ks)}\t{sum(before[k][0] for k in ks)}\t"
              f"{sum(after[k][0] for k in ks)}\t{med(tb)}\t{med(ta)}\t{sum(tb):.2f}\t{sum(ta):.2f}")
    print(f"\nanswer or status changes: {len(odd)}")
    print("\n".join(odd))


if __name__ == "__main__":
    main()
