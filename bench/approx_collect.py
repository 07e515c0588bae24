#!/usr/bin/env python3
"""The guesser's data: for each framework, its feature table
(tarvind --approx-features) and the exact answer of every argument per task
(tarvind -a '*'), cached in WORKDIR as NAME.features and NAME.TASK.labels.

usage: approx_collect.py TARVIND WORKDIR (--shared DIR | --generated SEED... | --large SEED...)
                         [--jobs J] [--limit S] [--tasks TASK...]

--shared DIR: every framework of DIR/MANIFEST.tsv (its APX file).
--generated SEED...: the training families at a few sizes per seed:
  bench/families.py sparse, symmetric, attacked and regular3, and
  bench/gen.py random (dense) frameworks.
--large SEED...: regular3 at the hard questions' smallest size (15k
  arguments), where the small sizes' answers do not carry over.
A task that does not finish within the limit is left without labels.
NAME.attacked.labels says for each argument whether some admissible set
attacks it (DC-CO of a fresh argument that it alone attacks), as the
deadline logic's second probe asks.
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
LARGE = {"regular3": [15000]}


def generated(seed, workdir, sizes_of=SIZES):
    out = []
    for family, sizes in sizes_of.items():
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


PROBE = "zz_probe_"


def attacked_framework(path, out):
    """The APX framework of `path` with a fresh argument per argument X,
    attacked by X alone: it is credulously accepted when some admissible
    set attacks X."""
    names = []
    with open(path) as f, open(out, "w") as o:
        for line in f:
            o.write(line)
            t = line.strip()
            if t.startswith("arg(") and t.endswith(")."):
                names.append(t[4:-2])
        for x in names:
            o.write("arg(%s%s).\natt(%s,%s%s).\n" % (PROBE, x, x, PROBE, x))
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
    ap.add_argument("--large", type=int, nargs="*")
    ap.add_argument("--tasks", nargs="*", default=TASKS + ["attacked"],
                    help="the labels to make (default: every task and attacked)")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--limit", type=float, default=60)
    a = ap.parse_args()
    os.makedirs(a.workdir, exist_ok=True)
    frameworks = shared(a.shared) if a.shared else []
    for seed in a.generated or []:
        frameworks += generated(seed, a.workdir)
    for seed in a.large or []:
        frameworks += generated(seed, a.workdir, LARGE)
    jobs = []
    for name, path in frameworks:
        jobs.append((name, path, None))
        jobs += [(name, path, t) for t in a.tasks]

    def run(job):
        name, path, task = job
        target = os.path.join(a.workdir, name + (".%s.labels" % task if task else ".features"))
        if os.path.exists(target):
            return
        if task == "attacked":
            path = attacked_framework(path, target + ".apx")
        cmd = [a.tarvind, "-p", "DC-CO" if task == "attacked" else task or "DC-PR", "-f", path]
        cmd += ["-a", "*"] if task else ["--approx-features", "yes"]
        try:
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=a.limit)
        except subprocess.TimeoutExpired:
            return
        finally:
            if task == "attacked":
                os.remove(path)
        if r.returncode != 0:
            return
        out = r.stdout
        if task == "attacked":
            out = "".join(line[len(PROBE):] + "\n" for line in out.splitlines() if line.startswith(PROBE))
        with open(target + ".tmp", "w") as f:
            f.write(out)
        os.replace(target + ".tmp", target)

    with ThreadPoolExecutor(a.jobs) as pool:
        list(pool.map(run, jobs))


if __name__ == "__main__":
    main()
