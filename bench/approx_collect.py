#!/usr/bin/env python3
"""The guesser's data: for each framework, its feature table
(tarvind --approx-features) and the exact answer of every argument per task
(tarvind -a '*'), cached in WORKDIR as NAME.features and NAME.TASK.labels.

usage: approx_collect.py TARVIND WORKDIR (--shared DIR | --generated SEED...)
                         [--jobs J] [--limit S]

--shared DIR: every framework of DIR/MANIFEST.tsv (its APX file).
--generated SEED...: the training families at a few sizes per seed:
  bench/families.py sparse, symmetric, attacked and regular3, and
  bench/gen.py random (dense) frameworks.
A task that does not finish within the limit is left without labels.
"""
import argparse
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
TASKS = ["DC-CO", "DC-PR", "DS-PR", "DC-ST", "DS-ST", "DC-SST", "DS-SST",
         "DC-STG", "DS-STG", "DC-ID"]
SIZES = {"sparse": [400, 2000], "symmetric": [300, 1500], "attacked": [400, 2000],
         "regular3": [400, 2000], "random": [150, 300]}


def generated(seed, workdir):
    out = []
    for family, sizes in SIZES.items():
        for n in sizes:
            name = "%s_%d_s%d" % (family, n, seed)
            path = os.path.join(workdir, name + ".apx")
            if not os.path.exists(path):
                if family == "random":
                    cmd = [sys.executable, os.path.join(HERE, "gen.py"), "random", str(n),
                           str(4 + seed % 5), "--self", "0.02", "--seed", str(seed), "-o", path]
                else:
                    cmd = [sys.executable, os.path.join(HERE, "families.py"), family, str(n),
                           "--seed", str(seed), "--apx", "-o", path]
                subprocess.run(cmd, check=True)
            out.append((name, path))
    return out


def shared(root):
    out = []
    with open(os.path.join(root, "MANIFEST.tsv")) as f:
        head = f.readline().rstrip("\n").split("\t")
        for line in f:
            row = dict(zip(head, line.rstrip("\n").split("\t")))
            path = os.path.join(root, row["path"])
            name = row["family"] + "__" + os.path.basename(path).rsplit(".", 1)[0]
            out.append((name, path))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarvind")
    ap.add_argument("workdir")
    ap.add_argument("--shared")
    ap.add_argument("--generated", type=int, nargs="*")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--limit", type=float, default=60)
    a = ap.parse_args()
    os.makedirs(a.workdir, exist_ok=True)
    frameworks = shared(a.shared) if a.shared else []
    for seed in a.generated or []:
        frameworks += generated(seed, a.workdir)
    jobs = []
    for name, path in frameworks:
        jobs.append((name, path, None))
        jobs += [(name, path, t) for t in TASKS]

    def run(job):
        name, path, task = job
        target = os.path.join(a.workdir, name + (".%s.labels" % task if task else ".features"))
        if os.path.exists(target):
            return
        cmd = [a.tarvind, "-p", task or "DC-PR", "-f", path]
        cmd += ["-a", "*"] if task else ["--approx-features", "yes"]
        try:
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=a.limit)
        except subprocess.TimeoutExpired:
            return
        if r.returncode != 0:
            return
        with open(target + ".tmp", "w") as f:
            f.write(r.stdout)
        os.replace(target + ".tmp", target)

    with ThreadPoolExecutor(a.jobs) as pool:
        list(pool.map(run, jobs))


if __name__ == "__main__":
    main()
