#!/usr/bin/env python3
"""Per family and task table of the runs written by engines.sh, compared to
the reference times through the machine factor: the median, over cases
where both times exist, of (the search's time here / its reference time).

usage: engines_table.py [--factor F] REFERENCE.tsv RESULTS.tsv [RESULTS.tsv ...]
--factor gives the machine factor outright (for tables without search times,
such as the 2023 semantics: take it from a run on reference-times.tsv).
"""
import csv
import statistics
import sys
from collections import defaultdict

INF = float("inf")


def read_ref(path):
    ref = {}
    with open(path) as f:
        rows = [l for l in f if not l.startswith("#")]
    for r in csv.DictReader(rows, delimiter="\t"):
        key = (r["family"], r["instance"], r["task"], r["arg"])
        num = lambda v: INF if v == "-" else float(v)
        ref[key] = (num(r["fastest_solver_s"]), num(r["search_s"]))
    return ref


def read_runs(paths):
    runs = {}
    for p in paths:
        with open(p) as f:
            for r in csv.DictReader(f, delimiter="\t"):
                key = (r["family"], r["instance"], r["task"], r["arg"])
                t = float(r["seconds"]) if r["status"] == "ok" else INF
                runs[(key, r["engine"])] = (t, r["answer"])
    return runs


def med(xs):
    xs = [x for x in xs]
    return statistics.median(xs) if xs else INF


def fmt(x):
    return "-" if x == INF else f"{x:.3f}"


def main():
    args = sys.argv[1:]
    given = None
    if args[:1] == ["--factor"]:
        given = float(args[1])
        args = args[2:]
    ref = read_ref(args[0])
    runs = read_runs(args[1:])
    ratios = [runs[(k, "search")][0] / s for k, (_, s) in ref.items()
              if (k, "search") in runs and s not in (INF, 0) and runs[(k, "search")][0] != INF]
    if given is not None:
        factor = given
        print(f"machine factor (given): {factor:.3f}")
    else:
        factor = med(ratios) if ratios else 1.0
        print(f"machine factor (search here / search reference, median of {len(ratios)}): {factor:.3f}")

    groups = defaultdict(list)
    for k in ref:
        groups[(k[0], k[2])].append(k)
        groups[("ALL", k[2])].append(k)
    print("\nfamily\ttask\tcases\tref_solved\tref_median\tsat_solved\tsat_median\tsearch_solved\tsearch_median")
    for g in sorted(groups, key=lambda g: (g[0] == "ALL", g)):
        ks = groups[g]
        fast = [ref[k][0] for k in ks]
        sat = [runs.get((k, "sat"), (INF,))[0] / factor for k in ks]
        sea = [runs.get((k, "search"), (INF,))[0] / factor for k in ks]
        solved = lambda xs: sum(1 for x in xs if x != INF)
        print(f"{g[0]}\t{g[1]}\t{len(ks)}\t{solved(fast)}\t{fmt(med(fast))}\t{solved(sat)}\t"
              f"{fmt(med(sat))}\t{solved(sea)}\t{fmt(med(sea))}")

    print("\ntargets per task (times here divided by the factor):")
    for task in sorted({k[2] for k in ref}):
        ks = [k for k in ref if k[2] == task and ref[k][0] != INF]
        sat = [runs.get((k, "sat"), (INF,))[0] / factor for k in ks]
        fast = [ref[k][0] for k in ks]
        slow = [(k, s, f) for k, s, f in zip(ks, sat, fast) if f >= 0.1 and s > 2 * f]
        unsolved = [k for k, s in zip(ks, sat) if s == INF]
        print(f"{task}: median sat {fmt(med(sat))} vs fastest {fmt(med(fast))}; "
              f"{len(slow)} cases over twice the fastest (>= 0.1 s); {len(unsolved)} unsolved")
        for k, s, f in slow:
            print(f"   slow: {k[0]} {k[1]} {k[3]}: {fmt(s)} vs {fmt(f)}")
    beyond = [k for k in ref if ref[k][0] == INF and runs.get((k, "sat"), (INF,))[0] != INF]
    print(f"\nsolved by sat where none of the reference solvers did: {len(beyond)}")
    for k in beyond:
        print(f"   {k[0]} {k[1]} {k[2]} {k[3]}: {fmt(runs[(k, 'sat')][0] / factor)}")

    bad = [k for k in ref if (k, "sat") in runs and (k, "search") in runs
           and runs[(k, "sat")][0] != INF and runs[(k, "search")][0] != INF
           and not k[2].startswith("SE") and runs[(k, "sat")][1] != runs[(k, "search")][1]]
    print(f"\nanswers that differ between the engines: {len(bad)}")
    for k in bad:
        print(f"   {k}: sat {runs[(k, 'sat')][1]} search {runs[(k, 'search')][1]}")


if __name__ == "__main__":
    main()
