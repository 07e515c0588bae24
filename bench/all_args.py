#!/usr/bin/env python3
"""Every argument at once: `tarvind -p TASK -f FILE -a '*'` (the whole process)
against the library's `tarvind.accepted(af, SEM, mode=...)` (the call alone;
the file read is timed apart), on every framework of the shared instances
(MANIFEST.tsv) and the tasks DC-CO, DC-PR, DC-ST, DS-PR. Both must give the
same YES set. The single-argument runs that `-a '*'` replaces are estimated
by timing `tarvind -p TASK -f FILE -a NAME` on up to --sample arguments (a
fixed seed; every argument when there are fewer) and scaling by n/sample.
The CLI meets its target when its time is at most min(bound, estimate) with
bound = 1.5 * library + 0.2 s; "lib>60s" when the library does not answer in
the limit.

Once the sampled runs have taken --budget seconds (10 by default) and put
the estimate above the bound, the target is the bound whatever the
remaining runs cost, so the sampling stops there and the estimate is printed
as ">=X (K runs)"; likewise when the library gave no bound (--full: every
chosen argument, always).

usage: all_args.py BUILD [-t SECONDS] [-j JOBS] [-k TASK,...] [-i NAME,...]
         [--max-n N] [--sample K] [--seed S] [--full] [--cli-opt OPT]
  BUILD holds tarvind and python/ (the module). -i: instances by name
  (file name without .apx) or family; --max-n: frameworks of at most N
  arguments; --cli-opt: an option added to every CLI run (repeatable),
  e.g. --cli-opt=--engine --cli-opt=sat; -o: each case's result as it
  ends, one JSON line each (bench/out/all_args.jsonl).
Exit status 1 when any YES set differs.
"""
import argparse
import csv
import json
import os
import random
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

here = os.path.dirname(os.path.abspath(__file__))
TASKS = {"DC-CO": ("CO", "credulous"), "DC-PR": ("PR", "credulous"),
         "DC-ST": ("ST", "credulous"), "DS-PR": ("PR", "sceptical")}

WORKER = r"""
import json, sys, time
import tarvind
path, sem, mode = sys.argv[1:4]
t0 = time.perf_counter()
af = tarvind.Framework.from_file(path)
t1 = time.perf_counter()
print(json.dumps({"read_s": t1 - t0}), flush=True)
acc = tarvind.accepted(af, sem, mode=mode)
t2 = time.perf_counter()
print(json.dumps({"call_s": t2 - t1, "n": len(acc),
                  "yes": [str(k) for k, v in acc.items() if v]}), flush=True)
"""


def find_shared():
    for d in (os.environ.get("SHARED_BENCHMARKS"),
              os.path.join(here, "..", "..", "shared", "benchmarks")):
        if d and os.path.isfile(os.path.join(d, "MANIFEST.tsv")):
            return os.path.abspath(d)
    sys.exit("shared benchmarks not found (set SHARED_BENCHMARKS)")


def timed(cmd, limit, env=None):
    # timeout(1), not subprocess's own (whose wait polls in steps of up to 50 ms).
    t0 = time.perf_counter()
    r = subprocess.run(["timeout", str(limit)] + cmd, stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True, env=env)
    return time.perf_counter() - t0, r.returncode, r.stdout


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("build")
    p.add_argument("-t", type=float, default=60)
    p.add_argument("-j", type=int, default=3)
    p.add_argument("-k", action="append", default=[])
    p.add_argument("-i", action="append", default=[])
    p.add_argument("--max-n", type=int, default=0)
    p.add_argument("--sample", type=int, default=100)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--full", action="store_true")
    p.add_argument("--budget", type=float, default=10)
    p.add_argument("--cli-opt", action="append", default=[])
    p.add_argument("-o", default=os.path.join(here, "out", "all_args.jsonl"))
    a = p.parse_args()
    build = os.path.abspath(a.build)
    binary = os.path.join(build, "tarvind")
    pydir = os.path.join(build, "python")
    if not os.access(binary, os.X_OK) or not os.path.isdir(pydir):
        sys.exit(f"{build} lacks tarvind or python/")
    env = dict(os.environ, PYTHONPATH=pydir + os.pathsep + os.environ.get("PYTHONPATH", ""))
    shared = find_shared()
    tasks = [x for s in a.k for x in s.split(",") if x] or list(TASKS)
    names = {x for s in a.i for x in s.split(",") if x}
    with open(os.path.join(shared, "MANIFEST.tsv")) as f:
        man = list(csv.DictReader(f, delimiter="\t"))
    insts = []
    for r in man:
        name = os.path.basename(r["path"])[:-4]
        n = int(r["arguments"])
        if names and name not in names and r["family"] not in names:
            continue
        if a.max_n and n > a.max_n:
            continue
        insts.append((name, n, os.path.join(shared, r["path"])))
    insts.sort(key=lambda x: (x[1], x[0]))
    cases = [(i, t) for i in insts for t in tasks]
    print(f"# build: {build}\n# {len(insts)} frameworks x {len(tasks)} tasks, {a.t:g} s limit, "
          f"{a.j} case(s) at a time, sample {a.sample} (seed {a.seed})"
          f"{', every sampled argument' if a.full else ''}"
          f"{', CLI options ' + ' '.join(a.cli_opt) if a.cli_opt else ''}", flush=True)

    os.makedirs(os.path.dirname(os.path.abspath(a.o)), exist_ok=True)
    jsonl = open(a.o, "w")

    def case(c):
        (name, n, path), task = c
        sem, mode = TASKS[task]
        out = {"name": name, "n": n, "task": task, "notes": []}
        # The CLI, every argument.
        cli_s, rc, so = timed([binary, "-p", task, "-f", path, "-a", "*"] + a.cli_opt, a.t)
        order, answer = [], {}
        for line in so.splitlines():
            w = line.rsplit(" ", 1)
            if len(w) == 2 and w[1] in ("YES", "NO"):
                order.append(w[0])
                answer[w[0]] = w[1] == "YES"
        out["cli_s"] = cli_s if rc == 0 else None
        if rc == 0 and len(order) != n:
            out["notes"].append(f"CLI printed {len(order)} of {n} answers")
        # The library, in a process of its own.
        # The limit is on the call; the read and the import get 10 s more.
        lim = a.t + 10
        t0 = time.perf_counter()
        r = subprocess.run(["timeout", str(lim), sys.executable, "-c", WORKER, path, sem, mode],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        lines = [json.loads(l) for l in r.stdout.splitlines() if l.startswith("{")]
        info = {k: v for d in lines for k, v in d.items()}
        out["read_s"] = info.get("read_s")
        out["lib_s"] = info["call_s"] if "call_s" in info and info["call_s"] <= a.t else None
        if r.returncode not in (0, 124):
            out["notes"].append(f"library exit {r.returncode}: {r.stderr.strip()[-200:]}")
        # Same YES sets.
        out["same"] = None
        if out["cli_s"] is not None and "yes" in info:
            cli_yes = {k for k, v in answer.items() if v}
            lib_yes = set(info["yes"])
            out["same"] = cli_yes == lib_yes and info["n"] == len(order)
            out["nyes"] = len(lib_yes)
            if not out["same"]:
                d = sorted(cli_yes ^ lib_yes)
                out["notes"].append(f"YES SETS DIFFER ({len(d)} arguments, e.g. {d[:5]})")
        # Single-argument runs on a sample.
        args = order
        if not args:
            args = [l[4:].split(")")[0] for l in open(path) if l.startswith("arg(")]
        pick = args if len(args) <= a.sample else random.Random(f"{a.seed}:{name}").sample(args, a.sample)
        scale = len(args) / len(pick)
        bound = 1.5 * out["lib_s"] + 0.2 if out["lib_s"] is not None else None
        total, done, timeouts = 0.0, 0, 0
        for arg in pick:
            s, rc1, so1 = timed([binary, "-p", task, "-f", path, "-a", arg] + a.cli_opt, a.t)
            total += s
            done += 1
            last = so1.strip().splitlines()[-1] if so1.strip() else ""
            if rc1 == 124:
                timeouts += 1
            elif arg in answer and last in ("YES", "NO") and (last == "YES") != answer[arg]:
                out["notes"].append(f"single run of {arg} says {last}, -a '*' the other")
            if a.full:
                continue
            # After --budget seconds of single runs, the target is settled
            # once the estimate is above the bound (or when there is none).
            lower = total * scale
            if done < len(pick) and total > a.budget and (bound is None or lower > bound):
                break
        out["est"] = total * scale
        out["est_partial"] = done < len(pick)
        out["est_runs"] = done
        if timeouts:
            out["notes"].append(f"{timeouts} single run(s) hit the limit")
        est = out["est"]
        if out["lib_s"] is None:
            out["meets"] = "lib>60s" if a.t == 60 else f"lib>{a.t:g}s"
        elif out["cli_s"] is None:
            out["meets"] = "no (CLI timeout)"
        else:
            out["meets"] = "yes" if out["cli_s"] <= min(bound, est) else "no"
        out["bound"] = bound
        print(f"# {name} {task}: CLI {out['cli_s']}, lib {out['lib_s']}, est {est:.3f}, {out['meets']}"
              + ("; " + "; ".join(out["notes"]) if out["notes"] else ""), file=sys.stderr, flush=True)
        jsonl.write(json.dumps(out) + "\n")
        jsonl.flush()
        return out

    with ThreadPoolExecutor(max_workers=max(1, a.j)) as ex:
        res = list(ex.map(case, cases))

    def f(x):
        return "TO" if x is None else f"{x:.3f}"

    def f4(x):
        return "TO" if x is None else f"{x:.4f}"

    print("\n| instance | n | task | CLI -a '*' s | library accepted s | read s | bound s | CLI meets min(bound, estimate) | single-run estimate s | YES | same |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for o in res:
        est = (">=" if o["est_partial"] else "") + f"{o['est']:.3f}"
        if o["est_partial"]:
            est += f" ({o['est_runs']} runs)"
        same = {None: "-", True: "same", False: "DIFFER"}[o["same"]]
        print(f"| {o['name']} | {o['n']} | {o['task']} | {f(o['cli_s'])} | {f4(o['lib_s'])} | {f4(o['read_s'])} | "
              f"{f(o['bound']) if o['bound'] is not None else '-'} | {o['meets']} | {est} | "
              f"{o.get('nyes', '-')} | {same} |")
    print()
    tot = len(res)
    for v in sorted({o["meets"] for o in res}):
        print(f"{v}: {sum(o['meets'] == v for o in res)} of {tot} cases")
    misses = [o for o in res if o["meets"].startswith("no")]
    for o in misses:
        print(f"  miss: {o['name']} {o['task']}: CLI {f(o['cli_s'])} s, bound {f(o['bound'])} s, "
              f"estimate {o['est']:.3f} s")
    notes = [o for o in res if o["notes"]]
    if notes:
        print("\nnotes:")
        for o in notes:
            print(f"  {o['name']} {o['task']}: " + "; ".join(o["notes"]))
    bad = [o for o in res if o["same"] is False]
    if bad:
        print(f"\n!!! YES SETS DIFFER ON {len(bad)} CASE(S)")
        sys.exit(1)
    print("\nYES sets: the same wherever both answered")


if __name__ == "__main__":
    main()
