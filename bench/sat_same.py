#!/usr/bin/env python3
"""Runs two tarvind binaries with --engine sat -d 1 on the same cases and
checks that they behave the same: stdout byte for byte, exit status, and
every "stat" line of stderr but the *_ms times (SAT calls, variables,
clauses, conflicts, walks and flips, the solver's signature). For changes
that must not alter what the engine does.

usage: bench/sat_same.py BEFORE AFTER [-t SECONDS] [-j PARALLEL] [-o DIR]

Cases: every EE/SE/DC/DS task under CO, PR, ST, SST, STG and ID on
  - shared instances that finish within seconds (../shared/benchmarks beside
    the project), each in APX and converted to i23 (the i23 runs print
    witnesses, the APX runs do not, which takes other paths in the engine),
    queried at the argument of the reference tables;
  - generated frameworks (gen.py, gen_families.py), queried at two arguments.
Runs that time out under both binaries are skipped, runs that time out
under one only are run again with three times the limit; prints one row per task
and writes every run to DIR/sat_same.tsv (default bench/out). Exit status 1
when any run differs.
"""
import argparse
import concurrent.futures as cf
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SHARED = os.path.join(os.path.dirname(ROOT), "shared", "benchmarks")
SEMANTICS = ["CO", "PR", "ST", "SST", "STG", "ID"]
TASKS = [p + "-" + s for p in ["EE", "SE", "DC", "DS"] for s in SEMANTICS]
# Shared instances whose tasks the field's solvers answer within about 1.5 s.
SHARED_PICK = [
    "probo-ex1", "probo-ex2", "probo-ex3", "hagen-example", "hagen-example1", "hagen-example2",
    "hagen-example3", "hagen-instance_857", "hagen-instance_858", "hagen-examplex", "assat-a",
    "assat-b", "argsolver-pims", "argsolver-elsevier", "argsolver-3", "Small-result-b2",
    "T-1-cascadespoint-or-us.gml.20", "B-1-BA_40_30_3", "A-1-BA_40_80_5", "A-1-BA_60_70_3",
    "B-2-comune-di-castellanza_20151218_2338.gml.80", "A-1-admbuster_1000", "A-1-admbuster_2000",
    "n175p3q34h", "n100p5q2", "n100p3q34ve", "n128p5q2_ve", "A-1-stb_437_137",
    "A-1-ferry2.pfile-L2-C1-05.pddl.3.cnf", "B-3-stb_767_429", "Medium-result-b1",
    "hagen-example_cmsat", "n256p5q2_e",
]


def apx_args(path):
    names = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("arg(") and line.endswith(")."):
                names.append(line[4:-2])
    return names


def to_i23(apx, out):
    """Writes `apx` in the i23 format (argument k is the k-th declared)."""
    names = apx_args(apx)
    index = {n: i + 1 for i, n in enumerate(names)}
    lines = ["p af %d" % len(names)]
    with open(apx) as f:
        for line in f:
            line = line.strip()
            if line.startswith("att(") and line.endswith(")."):
                a, b = line[4:-2].split(",")
                lines.append("%d %d" % (index[a], index[b]))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    return index


def shared_cases(work):
    if not os.path.isdir(SHARED):
        return []
    paths, queries = {}, {}
    with open(os.path.join(SHARED, "MANIFEST.tsv")) as f:
        next(f)
        for row in f:
            p = row.split("\t")[0]
            paths[os.path.basename(p)[:-4]] = os.path.join(SHARED, p)
    for ref in ["reference-times.tsv", "reference-times-2023.tsv"]:
        with open(os.path.join(SHARED, ref)) as f:
            for row in f:
                c = row.rstrip("\n").split("\t")
                if row.startswith("#") or c[0] == "family" or len(c) < 4 or not c[3]:
                    continue
                queries.setdefault(c[1], c[3])
    cases = []
    os.makedirs(os.path.join(work, "i23"), exist_ok=True)
    for name in SHARED_PICK:
        apx = paths[name]
        query = queries.get(name) or apx_args(apx)[0]
        af = os.path.join(work, "i23", name + ".af")
        index = to_i23(apx, af)
        cases.append((name, apx, [query]))
        cases.append((name + ".af", af, [str(index[query])]))
    return cases


def generated_cases(work):
    gen = os.path.join(work, "gen")
    os.makedirs(gen, exist_ok=True)
    cases = []
    for n, k, self_rate, seed in [(12, 2, 0.1, 1), (25, 2, 0.05, 2), (40, 3, 0.05, 3),
                                  (60, 2, 0.02, 4), (150, 3, 0.01, 5), (400, 3, 0.0, 6)]:
        base = os.path.join(gen, "random_%d_%d_%d" % (n, k, seed))
        gen_args = ["random", str(n), str(k), "--self", str(self_rate), "--seed", str(seed)]
        subprocess.run([sys.executable, os.path.join(HERE, "gen.py")] + gen_args + ["-o", base + ".apx"],
                       check=True)
        subprocess.run([sys.executable, os.path.join(HERE, "gen.py")] + gen_args +
                       ["--i23", "-o", base + ".af"], check=True)
        cases.append((os.path.basename(base), base + ".apx", ["a0", "a%d" % (n // 2)]))
        cases.append((os.path.basename(base) + ".af", base + ".af", ["1", str(n // 2 + 1)]))
    fam = os.path.join(gen, "families")
    subprocess.run([sys.executable, os.path.join(HERE, "gen_families.py"), fam, "100", "400"],
                   check=True)
    for family in sorted(os.listdir(os.path.join(fam, "instances"))):
        for f in sorted(os.listdir(os.path.join(fam, "instances", family))):
            n = int(f[:-4].split("_")[-1])
            cases.append((f[:-4], os.path.join(fam, "instances", family, f),
                          ["a0", "a%d" % (n // 2)]))
    return cases


def run(binary, path, task, arg, limit):
    cmd = [binary, "-p", task, "-f", path, "--engine", "sat", "-d", "1"]
    if arg is not None:
        cmd += ["-a", arg]
    try:
        r = subprocess.run(cmd, capture_output=True, timeout=limit)
    except subprocess.TimeoutExpired:
        return None
    counts = [l for l in r.stderr.decode(errors="replace").splitlines()
              if l.startswith("stat ") and not l.split()[1].endswith("_ms")]
    return r.returncode, r.stdout, counts


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("-t", type=float, default=20, help="seconds per run (default 20)")
    ap.add_argument("-j", type=int, default=8, help="runs at a time (default 8)")
    ap.add_argument("-o", default=os.path.join(HERE, "out"), help="output folder")
    a = ap.parse_args()
    work = os.path.join(a.o, "sat_same")
    os.makedirs(work, exist_ok=True)
    runs = []
    for name, path, queries in shared_cases(work) + generated_cases(work):
        for task in TASKS:
            for q in (queries if task[:2] in ("DC", "DS") else [None]):
                runs.append((name, path, task, q))

    def both(r):
        _, path, task, q = r
        b, c = run(a.before, path, task, q, a.t), run(a.after, path, task, q, a.t)
        if (b is None) != (c is None):  # near the limit: once more with room
            b, c = run(a.before, path, task, q, 3 * a.t), run(a.after, path, task, q, 3 * a.t)
        return b, c

    rows, table = [], {t: [0, 0, 0, 0, 0] for t in TASKS}  # compared, same answers, same counts, skipped, one timed out
    with cf.ThreadPoolExecutor(max_workers=a.j) as pool:
        for (name, _, task, q), (b, c) in zip(runs, pool.map(both, runs)):
            t = table[task]
            if b is None and c is None:
                t[3] += 1
                rows.append((name, task, q or "", "both-timeout"))
                continue
            if b is None or c is None:
                t[4] += 1
                rows.append((name, task, q or "", "one-timeout"))
                continue
            t[0] += 1
            same_answer = b[0] == c[0] and b[1] == c[1]
            same_counts = b[2] == c[2]
            t[1] += same_answer
            t[2] += same_counts
            rows.append((name, task, q or "", "same" if same_answer and same_counts else
                         "answer-differs" if not same_answer else "counts-differ"))
    with open(os.path.join(a.o, "sat_same.tsv"), "w") as f:
        f.write("instance\ttask\targ\tresult\n")
        f.writelines("\t".join(r) + "\n" for r in rows)
    print("| task | runs | identical answers | identical counts | skipped (both timed out) "
          "| timed out under one only |")
    print("| --- | --- | --- | --- | --- | --- |")
    total = [0, 0, 0, 0, 0]
    for task in TASKS:
        t = table[task]
        total = [x + y for x, y in zip(total, t)]
        print("| %s | %d | %d | %d | %d | %d |" % ((task,) + tuple(t)))
    print("| all | %d | %d | %d | %d | %d |" % tuple(total))
    bad = [r for r in rows if r[3] not in ("same", "both-timeout")]
    for r in bad[:20]:
        print(*r)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
