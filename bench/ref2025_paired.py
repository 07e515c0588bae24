#!/usr/bin/env python3
"""Per-case check of reference-times-2025.tsv on a noisy machine: runs the
calibration build (the tarvind_sat_s column's commit, f0b5cb2) and the build
under test alternately on each case, and scales the test build's median by
that case's own ratio of reference time to calibration time here. Paired
runs cancel the machine's drift, which a single machine factor does not.
A case misses when the fastest of mu-toksia23, fudge23 and ASSAT_Cadical
needs >= 0.5 s and the scaled time is above it, or >= 0.1 s and above 1.5
times it.

usage: ref2025_paired.py CALIB_BIN TEST_BIN [-n RUNS] [-t SECONDS] [CASE ...]
  CASE is instance:task[:arg]; without cases, every case whose fastest
  other solver needs >= 0.1 s and that the calibration build answers.
"""
import argparse
import csv
import os
import statistics
import subprocess
import time

from ref2025_table import OTHERS, num

here = os.path.dirname(os.path.abspath(__file__))
shared = os.path.join(here, "..", "..", "shared", "benchmarks")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("calib")
    p.add_argument("test")
    p.add_argument("cases", nargs="*")
    p.add_argument("-n", type=int, default=5, help="runs of each build per case")
    p.add_argument("-t", type=float, default=60, help="time limit per run")
    a = p.parse_intermixed_args()
    with open(os.path.join(shared, "reference-times-2025.tsv")) as f:
        rows = list(csv.DictReader([l for l in f if not l.startswith("#")], delimiter="\t"))
    want = [tuple((c.split(":") + [""])[:3]) for c in a.cases]
    chosen = []
    for r in rows:
        key = (r["instance"], r["task"], r["arg"])
        fastest = min(num(r[c]) for c in OTHERS)
        if want and key not in want:
            continue
        if not want and (fastest < 0.1 or num(r["tarvind_sat_s"]) == float("inf")):
            continue
        chosen.append((r, fastest))

    def run(binary, r):
        cmd = [binary, "--engine", "sat", "-p", r["task"], "-f",
               os.path.join(shared, "instances", r["family"], r["instance"] + ".apx")]
        if r["arg"]:
            cmd += ["-a", r["arg"]]
        # timeout(1), not subprocess's own: its wait polls in steps of up
        # to 50 ms, which would round every time to them.
        t0 = time.time()
        r = subprocess.run(["timeout", str(a.t)] + cmd, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        t = time.time() - t0
        return float("inf") if r.returncode == 124 else t

    print("| case | fastest other | calib here | test here | test scaled | limit | |")
    print("|---|---|---|---|---|---|---|")
    misses = 0
    for r, fastest in chosen:
        cal, tst = [], []
        for _ in range(a.n):
            cal.append(run(a.calib, r))
            tst.append(run(a.test, r))
        c, t = statistics.median(cal), statistics.median(tst)
        scaled = t * num(r["tarvind_sat_s"]) / c
        limit = fastest if fastest >= 0.5 else 1.5 * fastest if fastest >= 0.1 else float("inf")
        miss = scaled > limit
        misses += miss
        print(f"| {r['instance']} {r['task']} {r['arg']} | {fastest:.3f} | {c:.3f} | {t:.3f} | "
              f"{scaled:.3f} | {limit:.3f} | {'miss' if miss else 'met'} |", flush=True)
    print(f"\n{misses} of {len(chosen)} cases miss")


if __name__ == "__main__":
    main()
