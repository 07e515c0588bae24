#!/usr/bin/env python3
"""--threads N against one thread, interleaved: per case one run of each, in
alternating order, wall time with a limit.

usage: threads_bench.py TARVIND [--threads N] [--limit S] [--min S]
                        [--bench DIR] [--hard TSV --hardfw DIR --hard-count K]
                        [--dynamic] [--no-reference]

Cases: every row of DIR/reference-times-2025.tsv (its APX file, the
default engine), kept when one thread needs at least --min seconds; plus K
rows of the hard table (approx_labels.py; generated frameworks, i23 input)
whose exact run needed 5 s or more; with --dynamic, the frameworks of
DIR/dynamic-track/instances (i23) under DC-CO, DC-ST, DS-PR, DS-ST, SE-PR
and SE-ST, the query the first of its .arg file, kept as the reference
rows are (--no-reference: these alone). A run that does not end within the
limit counts as the limit. Prints one row per case and the median and
largest ratio of N threads to one.
"""
import argparse
import csv
import os
import statistics
import subprocess
import time


def timed(cmd, limit):
    t0 = time.time()
    try:
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=limit)
        return time.time() - t0, r.stdout.split("\n", 1)[0]
    except subprocess.TimeoutExpired:
        return limit, "TO"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarvind")
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--limit", type=float, default=60)
    ap.add_argument("--min", type=float, default=1.0)
    ap.add_argument("--bench", default="/work/shared/benchmarks")
    ap.add_argument("--hard")
    ap.add_argument("--hardfw", default="/tmp/approx_frameworks")
    ap.add_argument("--hard-count", type=int, default=30)
    ap.add_argument("--dynamic", action="store_true")
    ap.add_argument("--no-reference", action="store_true")
    a = ap.parse_args()
    cases = []
    with open(os.path.join(a.bench, "reference-times-2025.tsv")) as f:
        rows = [line for line in f if not line.startswith("#")]
    for r in csv.DictReader(rows, delimiter="\t") if not a.no_reference else []:
        path = os.path.join(a.bench, "instances", r["family"], r["instance"] + ".apx")
        cmd = ["-p", r["task"], "-f", path] + (["-a", r["arg"]] if r["arg"] else [])
        cases.append(("%s %s %s" % (r["instance"], r["task"], r["arg"]), cmd, True))
    if a.dynamic:
        d = os.path.join(a.bench, "dynamic-track", "instances")
        for name in sorted(n for n in os.listdir(d) if n.endswith(".af")):
            with open(os.path.join(d, name + ".arg")) as f:
                query = f.read().split()[0]
            for task in ("DC-CO", "DC-ST", "DS-PR", "DS-ST", "SE-PR", "SE-ST"):
                cmd = ["-p", task, "-f", os.path.join(d, name), "-fo", "i23"]
                if not task.startswith("SE"):
                    cmd += ["-a", query]
                cases.append(("%s %s %s" % (name, task, "" if task.startswith("SE") else query), cmd, True))
    if a.hard:
        with open(a.hard) as f:
            hard = [r for r in csv.DictReader(f, delimiter="\t")
                    if r["answer"] in ("YES", "NO") and float(r["seconds"]) >= 5]
        for r in hard[:a.hard_count]:
            path = os.path.join(a.hardfw, "%s_%s_%s.i23" % (r["family"], r["n"], r["seed"]))
            cases.append(("%s%s_%s %s %s" % (r["family"], r["n"], r["seed"], r["task"], r["argument"]),
                          ["-p", r["task"], "-f", path, "-a", r["argument"]], False))
    print("case\tone_s\tthreads_s\tratio\tanswers")
    ratios = []
    for i, (name, cmd, screened) in enumerate(cases):
        one_cmd = [a.tarvind] + cmd
        many_cmd = one_cmd + ["--threads", str(a.threads)]
        if i % 2:
            many, many_ans = timed(many_cmd, a.limit)
            one, one_ans = timed(one_cmd, a.limit)
        else:
            one, one_ans = timed(one_cmd, a.limit)
            if screened and one < a.min:
                continue
            many, many_ans = timed(many_cmd, a.limit)
        if screened and one < a.min:
            continue
        ratio = many / one
        ratios.append(ratio)
        same = "same" if one_ans == many_ans or "TO" in (one_ans, many_ans) else "DIFFER %s %s" % (one_ans, many_ans)
        print("%s\t%.2f\t%.2f\t%.2f\t%s" % (name, one, many, ratio, same), flush=True)
    if ratios:
        print("# %d cases, %d threads: median ratio %.2f, largest %.2f, load %s" %
              (len(ratios), a.threads, statistics.median(ratios), max(ratios), os.getloadavg()))


if __name__ == "__main__":
    main()
