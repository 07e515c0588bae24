"""Runs spread out: through GNU parallel (here or on --sshlogin hosts) or a
SLURM job array, each worker running one case and leaving its row."""
import json
import math
import os
import shlex
import shutil
import subprocess
import sys

from racelab.common import LAUNCHER, UsageError, warn
from racelab.runner import run_one_case

def write_cases(cases, out_dir, tarvind, timeout, memory_kb=0):
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, "cases.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"tarvind": tarvind, "timeout": timeout, "memory_kb": memory_kb,
                   "out": os.path.abspath(out_dir), "cases": cases}, f)
    return path


def run_parallel(cases, out_dir, tarvind, timeout, jobs, hosts, progress, memory_kb=0):
    """Runs through GNU parallel: one worker per case, on the --sshlogin
    hosts when given. Every host must see the lab, the solvers, the
    instances and OUT at the same paths (a shared file system)."""
    exe = shutil.which("parallel")
    if not exe:
        raise UsageError("GNU parallel not found (Debian package parallel)")
    path = write_cases(cases, out_dir, tarvind, timeout, memory_kb)
    os.makedirs(os.path.join(out_dir, "rows"), exist_ok=True)
    cmd = [exe, "--will-cite", "--jobs", str(jobs), "--line-buffer"]
    for h in hosts:
        cmd += ["--sshlogin", h]
    if hosts:
        cmd += ["--workdir", "."]
    worker = [sys.executable if not hosts else "python3", LAUNCHER,
              "--run-one", os.path.abspath(path)]
    ids = os.path.join(out_dir, "ids.txt")
    with open(ids, "w") as f:
        f.write("".join("%d\n" % c["id"] for c in cases))
    cmd += [shlex.join(worker) + " {}", "::::", ids]
    rows = []
    with subprocess.Popen(cmd, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                          text=True) as p:
        for line in p.stdout:
            line = line.strip()
            if not line.startswith("{"):
                continue
            row = json.loads(line)
            rows.append(row)
            progress.done(row)
            progress.show(min(jobs * max(1, len(hosts)), len(cases) - len(rows)))
    got = {int(r["id"]) for r in rows}
    for c in cases:  # rows whose stdout went missing, read back from OUT/rows
        if c["id"] not in got:
            p = os.path.join(out_dir, "rows", "%06d.json" % c["id"])
            if os.path.exists(p):
                rows.append(json.load(open(p, encoding="utf-8")))
            else:
                warn("no result for case %d (%s %s %s)" % (c["id"], c["config"], c["instance"], c["task"]))
    return rows


def write_slurm(cases, out_dir, tarvind, timeout, script, per_task, jobs, memory_kb=0):
    path = write_cases(cases, out_dir, tarvind, timeout, memory_kb)
    os.makedirs(os.path.join(out_dir, "rows"), exist_ok=True)
    per_task = per_task or max(1, math.ceil(len(cases) / 1000))
    tasks = max(1, math.ceil(len(cases) / per_task))
    limit = int(math.ceil((timeout + 5) * per_task / 60.0)) + 1
    lab = LAUNCHER
    text = """#!/bin/bash
# Job array of the heuristic lab: %(n)d runs, %(per)d per array task.
# Submit with: sbatch %(script)s
# Then gather: python3 %(lab)s --merge %(out)s --out %(out)s
#SBATCH --job-name=tarvind-race
#SBATCH --array=0-%(last)d%(throttle)s
#SBATCH --time=%(limit)d
#SBATCH --cpus-per-task=1
#SBATCH --output=%(out)s/slurm-%%A_%%a.log
set -u
first=$((SLURM_ARRAY_TASK_ID * %(per)d))
for ((i = first; i < first + %(per)d && i < %(n)d; i++)); do
  python3 %(lab_q)s --run-one %(cases_q)s "$i" >/dev/null
done
""" % {"n": len(cases), "per": per_task, "script": script, "lab": lab,
       "out": os.path.abspath(out_dir), "last": tasks - 1,
       "throttle": "%%%d" % jobs if jobs else "", "limit": limit,
       "lab_q": shlex.quote(lab), "cases_q": shlex.quote(os.path.abspath(path))}
    with open(script, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(script, 0o755)
    return tasks


def worker_main(cases_path, index):
    data = json.load(open(cases_path, encoding="utf-8"))
    case = data["cases"][int(index)]
    row = run_one_case(case, data["out"], data["tarvind"], data["timeout"], data.get("memory_kb", 0))
    with open(os.path.join(data["out"], "rows", "%06d.json" % case["id"]), "w",
              encoding="utf-8") as f:
        json.dump(row, f)
    print(json.dumps(row), flush=True)


