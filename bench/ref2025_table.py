#!/usr/bin/env python3
"""Reads runs of engines.sh (-e sat) against reference-times-2025.tsv: per
case, the median time over the given runs files, scaled to the reference
machine by the factor (median over cases of the calibration runs' time over
the file's tarvind_sat_s), against the fastest of mu-toksia23, fudge23 and
ASSAT_Cadical. A case misses when the fastest needs >= 0.5 s and the scaled
time is above it, or needs >= 0.1 s and the scaled time is above 1.5 times
it. Prints the misses, then per task and per family the medians.

usage: ref2025_table.py REF.tsv [--calib RUNS.tsv ...] [--factor F] RUNS.tsv [RUNS.tsv ...]
(without --calib or --factor the runs calibrate themselves)
"""
import csv
import statistics
import sys
from collections import defaultdict

INF = float("inf")
OTHERS = ["mu_toksia23_s", "fudge23_s", "assat_cadical_s"]


def num(v):
    return INF if v in ("TO", "-", "") else float(v)


def read_ref(path):
    with open(path) as f:
        rows = [l for l in f if not l.startswith("#")]
    ref = {}
    for r in csv.DictReader(rows, delimiter="\t"):
        key = (r["family"], r["instance"], r["task"], r["arg"])
        ref[key] = (num(r["tarvind_sat_s"]), min(num(r[c]) for c in OTHERS),
                    {c: num(r[c]) for c in OTHERS})
    return ref


def read_runs(paths):
    times = defaultdict(list)
    for p in paths:
        with open(p) as f:
            for r in csv.DictReader(f, delimiter="\t"):
                if r["engine"] != "sat":
                    continue
                key = (r["family"], r["instance"], r["task"], r["arg"])
                times[key].append(float(r["seconds"]) if r["status"] == "ok" else INF)
    return {k: statistics.median(v) for k, v in times.items()}


def med(xs):
    xs = list(xs)
    return statistics.median(xs) if xs else INF


def fmt(x):
    return "TO" if x == INF else f"{x:.3f}"


def main():
    args = sys.argv[1:]
    ref = read_ref(args.pop(0))
    calib, factor, runs = [], None, []
    while args:
        a = args.pop(0)
        if a == "--calib":
            calib.append(args.pop(0))
        elif a == "--factor":
            factor = float(args.pop(0))
        else:
            runs.append(a)
    got = read_runs(runs)
    # Only the cases the runs hold (engines.sh -k runs some tasks only).
    ref = {k: v for k, v in ref.items() if k in got} if got else ref
    if factor is None:
        cal = read_runs(calib or runs)
        full = read_ref(sys.argv[1])
        ratios = [cal[k] / full[k][0] for k in full
                  if k in cal and cal[k] != INF and full[k][0] not in (INF, 0) and full[k][0] >= 0.02]
        factor = med(ratios)
    print(f"machine factor: {factor:.3f}")
    print("\nmisses (time here / factor against the fastest other solver):")
    miss = 0
    for k in sorted(ref):
        best = ref[k][1]
        t = got.get(k, INF) / factor
        limit = best if best >= 0.5 else 1.5 * best if best >= 0.1 else INF
        if best != INF and t > limit:
            miss += 1
            print(f"  {' '.join(k)}\t{fmt(t)}\tfastest {fmt(best)}\tlimit {fmt(limit)}")
    considered = sum(1 for k in ref if ref[k][1] >= 0.1 and ref[k][1] != INF)
    print(f"{miss} of {considered} cases with a fastest time >= 0.1 s miss")
    print("\ngroup\ttask\tcases\tsolved\tmedian_here\t" + "\t".join(c[:-2] for c in OTHERS))
    groups = defaultdict(list)
    for k in ref:
        groups[(k[0], k[2])].append(k)
        groups[("ALL", k[2])].append(k)
    for g in sorted(groups, key=lambda g: (g[0] == "ALL", g)):
        ks = groups[g]
        here = [got.get(k, INF) / factor for k in ks]
        cols = [fmt(med(ref[k][2][c] for k in ks)) for c in OTHERS]
        print(f"{g[0]}\t{g[1]}\t{len(ks)}\t{sum(x != INF for x in here)}\t{fmt(med(here))}\t"
              + "\t".join(cols))


if __name__ == "__main__":
    main()
