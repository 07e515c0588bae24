#!/usr/bin/env python3
"""The ICCMA 2025 dynamic-track harness (../shared/benchmarks/dynamic-track,
run from there, never copied) over the cases of its reference-times.tsv, for
the calibration build (the tarvind_lib_s column's commit, 8babb14) and a build
under test, alternately on each case. Per run: the `v` lines (the answers,
which must agree between the builds) and the seconds inside the library
(IPAFAIR_STATS=1, "c ipafair total secs in library"). The test build's time is
scaled to the reference machine by the case's own ratio tarvind_lib_s /
calibration time here; where either of the two is below --min-scale seconds
(0.05 by default), that ratio is noise and the run's machine factor is used
instead: the median of the ratio over the cases where both are above it
(marked `~` in the table; 1 when no case qualifies, said so).

usage: dynamic_track_table.py CALIB_BUILD TEST_BUILD [-n RUNS] [-t SECONDS]
         [-j JOBS] [-i INSTANCE[,INSTANCE...]] [-k TASK[,TASK...]] [-o DIR]
  A build is a build directory (holding libtarvind.so) or the library itself.
  -n  runs of each build per case (the times are medians; every run's
      answers are compared); -j  cases at a time (at most 3 on a shared
      machine); -i/-k  a subset of instances/tasks (repeatable or comma-
      separated); -o  where each run's stdout/stderr go (bench/out/dynamic-track).
Exit status 1 when any answers differ.
"""
import argparse
import csv
import os
import re
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

here = os.path.dirname(os.path.abspath(__file__))
INF = float("inf")


def find_track():
    for d in (os.environ.get("DYNAMIC_TRACK"),
              os.path.join(here, "..", "..", "shared", "benchmarks", "dynamic-track")):
        if d and os.path.isfile(os.path.join(d, "harness", "dynamic_track.py")):
            return os.path.abspath(d)
    sys.exit("dynamic-track folder not found (set DYNAMIC_TRACK)")


def lib_of(build):
    p = os.path.abspath(build)
    if os.path.isdir(p):
        p = os.path.join(p, "libtarvind.so")
    if not os.path.isfile(p):
        sys.exit(f"no library at {p}")
    return p


def read_ref(track):
    with open(os.path.join(track, "reference-times.tsv")) as f:
        return list(csv.DictReader([l for l in f if not l.startswith("#")], delimiter="\t"))


def mu_time(v):
    """(seconds or INF, rounds finished or None) of a mu_toksia_lib_s cell."""
    m = re.match(r"timeout\s+(\d+)\((\d+)/(\d+)\)", v)
    if m:
        return INF, int(m.group(2))
    return float(v), None


def run_one(track, lib, row, limit, log):
    """One harness run: (lib seconds or INF, rounds, v lines, wall, ok)."""
    harness = os.path.join(track, "harness")
    inst = os.path.join(track, "instances", row["instance"] + ".af")
    env = dict(os.environ, IPAFAIR_LIB=lib, IPAFAIR_STATS="1", PYTHONUNBUFFERED="1")
    env.pop("IPAFAIR_TRACE", None)
    cmd = ["python3", "dynamic_track.py", row["task"], inst, inst + ".arg",
           "--iterations", row["iterations"]]
    # timeout(1), SIGINT first so that the harness's exit handler still
    # prints the library seconds of the rounds it finished.
    t0 = time.time()
    r = subprocess.run(["timeout", "-s", "INT", "-k", "10", str(limit)] + cmd, cwd=harness,
                       env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wall = time.time() - t0
    with open(log, "w") as f:
        f.write(" ".join(cmd) + f"\n# exit {r.returncode}, wall {wall:.3f}\n")
        f.write(r.stdout)
        f.write("# stderr\n" + r.stderr)
    vs = [l for l in r.stdout.splitlines() if l.startswith("v ")]
    m = re.search(r"total secs in library ([0-9.]+)", r.stderr)
    secs = float(m.group(1)) if m else INF
    ok = r.returncode == 0 and len(vs) == int(row["iterations"]) and m is not None
    return (secs if ok else INF), len(vs), vs, wall, ok, (secs if m else None)


def fmt(x, d=3):
    return "TO" if x == INF else f"{x:.{d}f}"


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("calib")
    p.add_argument("test")
    p.add_argument("-n", type=int, default=1)
    p.add_argument("-t", type=float, default=120)
    p.add_argument("-j", type=int, default=3)
    p.add_argument("-i", action="append", default=[])
    p.add_argument("-k", action="append", default=[])
    p.add_argument("-o", default=os.path.join(here, "out", "dynamic-track"))
    p.add_argument("--min-scale", type=float, default=0.05)
    a = p.parse_args()
    track = find_track()
    calib, test = lib_of(a.calib), lib_of(a.test)
    insts = {x for s in a.i for x in s.split(",") if x}
    tasks = {x for s in a.k for x in s.split(",") if x}
    rows = [r for r in read_ref(track)
            if (not insts or r["instance"] in insts) and (not tasks or r["task"] in tasks)]
    if not rows:
        sys.exit("no case selected")
    os.makedirs(a.o, exist_ok=True)
    print(f"# calibration: {calib}\n# test: {test}\n# harness: {track}/harness, "
          f"{a.n} run(s) per build and case, {a.t:g} s limit, {a.j} case(s) at a time", flush=True)

    def case(idx):
        r = rows[idx]
        res = {"calib": [], "test": []}
        for k in range(a.n):
            # The builds take turns; the first one changes with each run.
            order = [("calib", calib), ("test", test)]
            if (idx + k) % 2:
                order.reverse()
            for name, lib in order:
                log = os.path.join(a.o, f"{r['instance']}.{r['task']}.{name}.{k}.log")
                res[name].append(run_one(track, lib, r, a.t, log))
        out = {}
        for name in res:
            runs = res[name]
            out[name] = {
                "secs": statistics.median([x[0] for x in runs]),
                "rounds": min(x[1] for x in runs),
                "wall": statistics.median([x[3] for x in runs]),
                "vs": [x[2] for x in runs],
                "partial": [x[5] for x in runs],
            }
        # Answers: every run against the first calibration run, over the
        # rounds both finished.
        ref_vs = out["calib"]["vs"][0]
        diff = []
        for name in ("calib", "test"):
            for k, vs in enumerate(out[name]["vs"]):
                m = min(len(vs), len(ref_vs))
                bad = [i + 1 for i in range(m) if vs[i] != ref_vs[i]]
                if bad:
                    diff.append(f"{name} run {k}: rounds {bad[:5]}{'...' if len(bad) > 5 else ''}")
        out["diff"] = diff
        status = "DIFFER" if diff else "same"
        print(f"# {r['instance']} {r['task']}: calib {fmt(out['calib']['secs'])} s, "
              f"test {fmt(out['test']['secs'])} s, answers {status}", file=sys.stderr, flush=True)
        if diff:
            print(f"!!! ANSWERS DIFFER on {r['instance']} {r['task']}: " + "; ".join(diff),
                  file=sys.stderr, flush=True)
        return out

    with ThreadPoolExecutor(max_workers=max(1, a.j)) as ex:
        results = list(ex.map(case, range(len(rows))))

    # Machine factor for the cases whose times are too small to scale alone.
    ratios = [float(r["tarvind_lib_s"]) / o["calib"]["secs"] for r, o in zip(rows, results)
              if o["calib"]["secs"] != INF and o["calib"]["secs"] >= a.min_scale
              and float(r["tarvind_lib_s"]) >= a.min_scale]
    factor = statistics.median(ratios) if ratios else 1.0

    print(f"\nmachine factor (median of tarvind_lib_s / calibration here over the {len(ratios)} cases "
          f"where both are >= {a.min_scale:g} s): {factor:.3f}"
          + ("" if ratios else " (no such case: factor 1)"))
    print("\n| instance | task | iter | mu-toksia lib s | calib here s | test here s | test scaled s | ratio scaled/mu-toksia | answers |")
    print("|---|---|---|---|---|---|---|---|---|")
    table = []
    ndiff = 0
    for r, o in zip(rows, results):
        mu, mu_rounds = mu_time(r["mu_toksia_lib_s"])
        ref = float(r["tarvind_lib_s"])
        c, t = o["calib"]["secs"], o["test"]["secs"]
        if c != INF and c >= a.min_scale and ref >= a.min_scale:
            scaled, mark = t * ref / c, ""
        else:
            scaled, mark = t * factor, "~"
        ratio = scaled / mu if mu != INF else INF
        ndiff += bool(o["diff"])
        table.append((r, mu, mu_rounds, c, t, scaled, ratio, o))

        def cell(x, b):
            return fmt(x) if x != INF else f"TO({b['rounds']}/{r['iterations']})"
        mucell = r["mu_toksia_lib_s"] if mu == INF else f"{mu:.2f}"
        rcell = "-" if mu == INF or t == INF else f"{ratio:.3f}"
        scell = "TO" if t == INF else f"{mark}{scaled:.3f}"
        print(f"| {r['instance']} | {r['task']} | {r['iterations']} | {mucell} | {cell(c, o['calib'])} | "
              f"{cell(t, o['test'])} | {scell} | {rcell} | {'DIFFER' if o['diff'] else 'same'} |")

    print()
    finite = [x for x in table if x[1] != INF]
    if finite:
        worst = max(finite, key=lambda x: x[6])
        print(f"max ratio: {fmt(worst[6])} ({worst[0]['instance']} {worst[0]['task']})")
    big = [x for x in finite if x[1] >= 1]
    if big:
        over = [x for x in big if x[6] > 0.5]
        print(f"rows where mu-toksia needs >= 1 s: {len(big)}; ratio > 0.5 on {len(over)}; "
              f"median ratio {fmt(statistics.median([x[6] for x in big]))}")
        for x in big:
            print(f"  {x[0]['instance']} {x[0]['task']}: mu-toksia {x[1]:.2f} s, scaled {fmt(x[5])} s, "
                  f"ratio {fmt(x[6])}{'  > 0.5' if x[6] > 0.5 else ''}")
    else:
        print("rows where mu-toksia needs >= 1 s: none selected")
    tos = [x for x in table if x[1] == INF]
    if tos:
        print(f"rows where mu-toksia timed out: {len(tos)}")
        for x in tos:
            r, o = x[0], x[7]["test"]
            done = o["secs"] != INF
            print(f"  {r['instance']} {r['task']}: mu-toksia {r['mu_toksia_lib_s']}; test build "
                  + (f"finished {r['iterations']} rounds in {a.t:g} s: yes ({o['wall']:.1f} s wall here, "
                     f"{o['secs']:.3f} s in the library, scaled {fmt(x[5])} s)" if done
                     else f"finished {r['iterations']} rounds in {a.t:g} s: NO ({o['rounds']} rounds)"))
    if ndiff:
        print(f"\n!!! ANSWERS DIFFER ON {ndiff} CASE(S): see the DIFFER rows and stderr")
        sys.exit(1)
    print("\nanswers: the same on every case")


if __name__ == "__main__":
    main()
