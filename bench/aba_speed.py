#!/usr/bin/env python3
"""Speed of tarvind on flat ABA: the six track tasks on generated frameworks.

  aba_speed.py [-b build/tarvind] [--sizes 100,1000,5000,20000] [-t 60] [-j 4]
               [--seed 1] [-o bench/out/aba]

Per size, the eight frameworks of the generator's grid (ratio {0.1,0.3} x
rules {5,10} x body {5,10}; bench/aba_gen.py), each under DC-CO, DC-ST,
DS-PR, DS-ST, SE-PR and SE-ST: 48 runs, the queries a seeded random
assumption per framework. Each run under a wall limit; wall time and peak
resident size from /usr/bin/time. Writes OUT/runs.tsv and prints a markdown table:
solved of 48, median time over the solved runs and over all runs (an
unsolved run counts as the limit), and the largest peak memory.
"""
import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import aba_gen  # noqa: E402

TASKS = ["DC-CO", "DC-ST", "DS-PR", "DS-ST", "SE-PR", "SE-ST"]


def run_measured(binary, args, limit, out_path):
    """Status, wall seconds, peak RSS (KB) and the first answer line of one
    run, killed at the limit. /usr/bin/time reports the peak: a child forked
    from Python would count Python's own pages into it."""
    rss_path = out_path + ".rss"
    cmd = ["/usr/bin/time", "-f", "%M", "-o", rss_path, binary] + args
    with open(out_path, "w") as out:
        t0 = time.monotonic()
        p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        # A blocking wait and a timer: wait(timeout=...) polls with growing
        # sleeps, which would round short runs up.
        killed = []

        def kill():
            killed.append(1)
            os.killpg(p.pid, signal.SIGKILL)

        timer = threading.Timer(limit, kill)
        timer.start()
        code = p.wait()
        timer.cancel()
        status = "timeout" if killed else "ok" if code == 0 else "fail"
        wall = time.monotonic() - t0
    rss = 0
    try:
        with open(rss_path) as f:
            rss = int(f.read().split()[-1])
    except (OSError, ValueError, IndexError):
        pass
    with open(out_path) as f:
        answer = f.readline().strip()
    return status, wall, rss, answer


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("-b", dest="binary", default=os.path.join(HERE, "..", "build", "tarvind"))
    p.add_argument("--sizes", default="100,1000,5000,20000")
    p.add_argument("-t", dest="limit", type=float, default=60)
    p.add_argument("-j", dest="jobs", type=int, default=4)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("-o", dest="out", default=os.path.join(HERE, "out", "aba"))
    a = p.parse_args()
    os.makedirs(os.path.join(a.out, "stdout"), exist_ok=True)
    cases = []
    for n in [int(x) for x in a.sizes.split(",")]:
        for ratio in (0.1, 0.3):
            for rules in (5, 10):
                for body in (5, 10):
                    name = "aba_%d_%s_%d_%d.aba" % (n, ratio, rules, body)
                    path = os.path.join(a.out, name)
                    rng = random.Random("%d/%d/%s/%d/%d" % (a.seed, n, ratio, rules, body))
                    if not os.path.exists(path):
                        with open(path, "w") as f:
                            f.write(aba_gen.generate(n, ratio, rules, body, None, rng))
                    k = int(round(ratio * n))
                    query = random.Random("query/%d/%s" % (a.seed, name)).randint(1, k)
                    for task in TASKS:
                        args = ["-p", task, "-f", path]
                        if task[:2] in ("DC", "DS"):
                            args += ["-a", str(query)]
                        out = os.path.join(a.out, "stdout", "%s.%s.out" % (name, task))
                        cases.append((n, name, task, args, out))
    with ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(lambda c: run_measured(a.binary, c[3], a.limit, c[4]), cases))
    with open(os.path.join(a.out, "runs.tsv"), "w") as f:
        f.write("size\tframework\ttask\tquery\tstatus\twall_s\tpeak_kb\tanswer\n")
        for (n, name, task, args, _), (status, wall, rss, answer) in zip(cases, results):
            q = args[args.index("-a") + 1] if "-a" in args else ""
            f.write("%d\t%s\t%s\t%s\t%s\t%.4f\t%d\t%s\n" % (n, name, task, q, status, wall, rss, answer))
    print("| atoms | solved | median s (solved) | median s (all) | peak MB |")
    print("|---|---|---|---|---|")
    for n in sorted({c[0] for c in cases}):
        rows = [(c, r) for c, r in zip(cases, results) if c[0] == n]
        solved = [r[1] for c, r in rows if r[0] == "ok"]
        every = [r[1] if r[0] == "ok" else a.limit for c, r in rows]
        med = statistics.median(solved) if solved else float("nan")
        print("| %d | %d of %d | %.3f | %.3f | %.1f |" % (n, len(solved), len(rows), med, statistics.median(every),
                                                       max(r[2] for c, r in rows) / 1024))
    bad = [(c[1], c[2], r[0]) for c, r in zip(cases, results) if r[0] != "ok"]
    for b in bad:
        print("unsolved: %s %s %s" % b)


if __name__ == "__main__":
    main()
