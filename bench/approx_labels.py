#!/usr/bin/env python3
"""Exact labels of the generated hard questions, computed once: appends one
row per question to bench/approx_hard_labels.tsv (family, n, seed, task,
argument, answer, seconds). Runs a few solvers at a time; rows already in
the table are skipped.

usage: approx_labels.py TARVIND [--jobs J] [--limit S] [--per-task K]
                        [--out FILE] [--workdir DIR] [--single [--sizes N...]]
                        [--tasks TASK...]

The frameworks: bench/families.py regular3 at 15k arguments and
bench/gen.py random ones (250 arguments, 10 attacks each). Per framework
and task, -a '*' labels every argument (within --limit); then K arguments
the grounded labelling leaves undecided, drawn from a seed per framework,
are asked one by one with a 5 s limit: seconds is that run's time, 5.00
when it did not finish (a hard question). The same command asks the same
questions.

With --single, regular3 at 20k to 50k arguments (SINGLE): K undecided
arguments per framework and task, each asked alone within --limit; seconds
is that run's time, and the answer TO when it did not finish.
"""
import argparse
import os
import random
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
TASKS = ["DC-CO", "DC-PR", "DS-PR", "DC-ST", "DS-ST", "DC-SST", "DS-SST",
         "DC-STG", "DS-STG", "DC-ID"]
# (family, n, seeds): regular3 defeats the exact engines from about 20k
# arguments (15k: more of them finish within the limit).
FRAMEWORKS = [("regular3", 15000, range(1, 5)), ("random", 250, range(1, 5))]
# --single: regular3 at 20k to 50k arguments (3 attacks each), where -a '*'
# rarely finishes: each question alone, within --limit (seeds apart from
# the training ones, 101 and on).
SINGLE = [("regular3", 20000, range(6, 12)), ("regular3", 30000, range(4, 9)),
          ("regular3", 40000, range(1, 4)), ("regular3", 50000, range(1, 3))]
# --single --sizes 20000 30000 keeps to those sizes (at 40k and 50k most
# questions outlast a minute).


def generate(family, n, seed, workdir):
    path = os.path.join(workdir, "%s_%d_%d.i23" % (family, n, seed))
    if not os.path.exists(path):
        if family == "random":
            cmd = [sys.executable, os.path.join(HERE, "gen.py"), "random", str(n), "10",
                   "--seed", str(seed), "--i23", "-o", path]
        else:
            cmd = [sys.executable, os.path.join(HERE, "families.py"), family, str(n),
                   "--seed", str(seed), "-o", path]
        subprocess.run(cmd, check=True)
    return path


def read_i23(path):
    n, atts = 0, []
    with open(path) as f:
        for line in f:
            if line.startswith("p af"):
                n = int(line.split()[2])
            elif line and line[0].isdigit():
                a, b = line.split()
                atts.append((int(a), int(b)))
    return n, atts


def undecided(n, atts):
    """Arguments 1..n the grounded labelling leaves undecided."""
    attackers = [[] for _ in range(n + 1)]
    targets = [[] for _ in range(n + 1)]
    for a, b in atts:
        attackers[b].append(a)
        targets[a].append(b)
    left = [len(attackers[i]) for i in range(n + 1)]
    lab = [0] * (n + 1)  # 0 undec, 1 in, 2 out
    work = [i for i in range(1, n + 1) if left[i] == 0]
    while work:
        p = work.pop()
        if lab[p]:
            continue
        lab[p] = 1
        for b in targets[p]:
            if lab[b] == 2:
                continue
            lab[b] = 2
            for c in targets[b]:
                left[c] -= 1
                if left[c] == 0 and lab[c] == 0:
                    work.append(c)
    return [i for i in range(1, n + 1) if lab[i] == 0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarvind")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--limit", type=float, default=400)
    ap.add_argument("--per-task", type=int, default=12)
    ap.add_argument("--out", default=os.path.join(HERE, "approx_hard_labels.tsv"))
    ap.add_argument("--workdir", default="/tmp/approx_frameworks")
    ap.add_argument("--single", action="store_true")
    ap.add_argument("--sizes", type=int, nargs="*")
    ap.add_argument("--tasks", nargs="*", help="only these tasks (the others' draws are kept)")
    a = ap.parse_args()
    os.makedirs(a.workdir, exist_ok=True)
    done = set()
    if os.path.exists(a.out):
        with open(a.out) as f:
            for line in f:
                p = line.rstrip("\n").split("\t")
                if p[0] != "family":
                    done.add(tuple(p[:5]))
    else:
        with open(a.out, "w") as f:
            f.write("family\tn\tseed\ttask\targument\tanswer\tseconds\n")
    jobs = []
    for family, n, seeds in SINGLE if a.single else FRAMEWORKS:
        if a.sizes and n not in a.sizes:
            continue
        for seed in seeds:
            path = generate(family, n, seed, a.workdir)
            undec = undecided(*read_i23(path))
            rng = random.Random("%s/%d/%d" % (family, n, seed))
            for task in TASKS:
                args = rng.sample(undec, min(a.per_task, len(undec)))
                if a.tasks and task not in a.tasks:
                    continue
                keys = [(family, str(n), str(seed), task, str(arg)) for arg in args]
                if any(k not in done for k in keys):
                    jobs.append((keys, path))
    # Interleave frameworks and tasks, so that a stopped run has a bit of each.
    random.Random(0).shuffle(jobs)
    lock = threading.Lock()

    def run_single(job):
        keys, path = job
        for key in keys:
            if key in done:
                continue
            t0 = time.time()
            try:
                r = subprocess.run([a.tarvind, "-p", key[3], "-f", path, "-a", key[4]],
                                   capture_output=True, text=True, timeout=a.limit)
                answer, secs = r.stdout.split("\n")[0].strip(), time.time() - t0
                if answer not in ("YES", "NO"):
                    continue
            except subprocess.TimeoutExpired:
                answer, secs = "TO", a.limit
            with lock, open(a.out, "a") as f:
                f.write("\t".join(key) + "\t%s\t%.2f\n" % (answer, secs))

    def run(job):
        keys, path = job
        try:
            r = subprocess.run([a.tarvind, "-p", keys[0][3], "-f", path, "-a", "*"],
                               capture_output=True, text=True, timeout=a.limit)
        except subprocess.TimeoutExpired:
            return
        answers = dict(line.split() for line in r.stdout.splitlines() if line.count(" ") == 1)
        for key in keys:
            if key in done or key[4] not in answers:
                continue
            t0 = time.time()
            try:
                subprocess.run([a.tarvind, "-p", key[3], "-f", path, "-a", key[4]],
                               capture_output=True, timeout=5)
                secs = time.time() - t0
            except subprocess.TimeoutExpired:
                secs = 5.0
            with lock, open(a.out, "a") as f:
                f.write("\t".join(key) + "\t%s\t%.2f\n" % (answers[key[4]], secs))

    with ThreadPoolExecutor(a.jobs) as pool:
        list(pool.map(run_single if a.single else run, jobs))


if __name__ == "__main__":
    main()
