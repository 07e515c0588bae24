"""The command line: options, the machine and versions a race records,
and the order of its steps."""
import argparse
import functools
import json
import os
import platform
import shlex
import shutil
import socket
import subprocess
import sys
import time

from racelab.common import FORMATS, HERE, LAUNCHER, TASK_RE, UsageError, kind_of, warn
from racelab.configs import declare_serves, gather_configs, probe_solvers
from racelab.distrib import run_parallel, worker_main, write_slurm
from racelab.instances import expand_instances, format_of, instance_root, make_cases
from racelab.report import write_outputs
from racelab.results import merge
from racelab.runner import Progress, na_row, run_local

def default_out():
    in_tree = os.path.exists(os.path.join(HERE, "..", "CMakeLists.txt"))
    return os.path.join(HERE, "out", "race") if in_tree else "race-out"


def default_tarvind():
    for p in (os.path.join(HERE, "..", "build", "tarvind"),      # source tree
              os.path.join(HERE, "..", "..", "bin", "tarvind")):  # PREFIX/share/tarvind
        if os.access(p, os.X_OK) and os.path.isfile(p):
            return os.path.normpath(p)
    return shutil.which("tarvind") or "build/tarvind"


def parser():
    p = argparse.ArgumentParser(
        prog="race", formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Race tarvind configurations (and other probo solvers) over instance sets.",
        epilog="""examples:
  race --config indeg='-H indeg' --config scc='-H "+ * scc 1000 indeg"' \\
       --instances ../shared/benchmarks/instances/tiny --tasks EE-PR,DC-PR --out out/r1
  race --configs my.cfg --solver other='/opt/s/solver' --instances 'inst/**/*.apx' --jobs 4
  race ... --sshlogin 4/host1 --sshlogin 4/host2    (GNU parallel; shared paths)
  race ... --slurm job.sh                         (write a job array, run nothing)
  race --merge out/r1 out/r2 --out out/all        (one table from several runs)

Each run gets: -p TASK -f FILE -fo FORMAT [-a ARG]. tarvind configurations add
their ARGS after these. Status: solved (an answer was printed), timeout, fail
(no answer), crash (killed by a signal). Exit status 1 when answers disagree.""")
    a = p.add_argument
    a("--tarvind", metavar="PATH", help="tarvind binary (default: build/tarvind of the source tree, "
      "else bin/tarvind beside the installed lab, else tarvind on PATH)")
    a("--config", action="append", metavar="NAME=ARGS",
      help="a tarvind configuration; ARGS is added to its command line (repeatable)")
    a("--configs", action="append", metavar="FILE",
      help="configurations from a file: lines 'NAME = ARGS' or 'solver NAME = COMMAND', # comments")
    a("--solver", action="append", metavar="NAME=COMMAND",
      help="another solver's command, given the probo options (repeatable)")
    a("--instances", nargs="+", action="extend", metavar="PATH", default=[],
      help="framework files, folders (walked), globs, list files or @LIST")
    a("--instance-list", action="append", metavar="FILE", default=[],
      help="a file naming one instance a line (relative to the file)")
    a("--formats", default="apx,tgf,i23,aba", metavar="F,F",
      help="formats taken from folders and globs (also gzip, xz or bzip2 compressed), "
      "preferred first when a framework comes in several (default apx,tgf,i23,aba)")
    a("--tasks", default="EE-PR", metavar="T,T",
      help="tasks that tarvind --problems or --problems aba lists, e.g. EE-PR,SE-ST,DC-SST "
      "(default EE-PR); each runs on the instances of the kinds that list it")
    a("--timeout", type=float, metavar="SECONDS",
      help="per-run time limit (default 60; with --merge, that of the merged runs)")
    a("--memory-limit", type=float, metavar="MB",
      help="per-run limit of peak resident memory: a run past it is killed and counted as "
      "unsolved, shown as memout (default none)")
    a("--serves", action="append", metavar="NAME=TASKS[:FORMATS]", default=[],
      help="what solver NAME serves, e.g. mu=EE-PR,DC-CO:apx,tgf (default: asked with its "
      "--problems and --formats); the rest is n/a, left out of its counts")
    a("--jobs", type=int, metavar="N",
      help="runs at once, per host (default 1; for --slurm, array tasks at once, default no limit)")
    a("--repeat", type=int, default=1, metavar="N", help="repetitions of every run (default 1)")
    a("--seed", default="1", metavar="S", help="seed of the DC/DS query choice (default 1)")
    a("--queries", type=int, default=1, metavar="N",
      help="query arguments per instance for DC/DS (default 1)")
    a("--out", metavar="DIR", help="output folder (default bench/out/race in the source tree, "
      "else race-out)")
    a("--reference", metavar="NAME",
      help="when answers differ and no printed extension or witness settles it, "
      "this configuration is taken as right (default: a strict majority)")
    a("--scatter", metavar="A,B", help="configurations of the scatter plot (default: the first two)")
    a("--family-plots", action="store_true",
      help="also a cactus plot per task and instance family (the instance's folder)")
    a("--parallel", action="store_true", help="run through GNU parallel on this machine")
    a("--sshlogin", action="append", metavar="HOST", default=[],
      help="GNU parallel --sshlogin host (repeatable; implies --parallel; same paths everywhere)")
    a("--slurm", metavar="SCRIPT", help="write a SLURM job array script for the runs, run nothing")
    a("--per-task", type=int, default=0, metavar="N", help="runs per SLURM array task (default: at most 1000 tasks)")
    a("--merge", nargs="+", metavar="SRC", help="merge runs.csv files or OUT folders into --out, run nothing; "
      "warns (here and in the report) when they ran different cases")
    a("--quiet", action="store_true", help="no progress bar and no closing lines")
    a("--run-one", nargs=2, metavar=("CASES", "INDEX"), help=argparse.SUPPRESS)
    return p


@functools.lru_cache(maxsize=None)
def tarvind_problems(tarvind, kind="af"):
    """The tasks `tarvind --problems` (kind "af") or `tarvind --problems
    aba` lists, asked once per run."""
    cmd = [tarvind, "--problems"] + (["aba"] if kind == "aba" else [])
    try:
        res = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise UsageError("%s: %s" % (shlex.join(cmd), getattr(e, "strerror", None) or e))
    line = res.stdout.strip()
    tasks = [t.strip() for t in line[1:-1].split(",") if t.strip()] if line[:1] + line[-1:] == "[]" else []
    if res.returncode != 0 or not tasks:
        raise UsageError("%s printed no task list" % shlex.join(cmd))
    return tuple(tasks)


def task_lists(tarvind, kinds):
    """The task list of each kind; that of ABA only where it is needed, so a
    tarvind without ABA still races abstract frameworks."""
    lists = {"af": tarvind_problems(tarvind)}
    try:
        lists["aba"] = tarvind_problems(tarvind, "aba")
    except UsageError:
        if "aba" in kinds:
            raise
        lists["aba"] = ()
    return lists


def parse_tasks(text, lists=None):
    """Tasks of --tasks; with `lists` (tarvind's, by kind) only those, else
    any of the task shape."""
    tasks = [t.strip() for t in text.split(",") if t.strip()]
    for t in tasks:
        if lists is not None and not any(t in known for known in lists.values()):
            raise UsageError("unknown task %s: tarvind --problems lists %s%s" % (
                t, ",".join(lists["af"]),
                "; --problems aba lists %s" % ",".join(lists["aba"]) if lists.get("aba") else ""))
        if not TASK_RE.match(t):
            raise UsageError("unknown task %s" % t)
    if not tasks:
        raise UsageError("no tasks")
    return tasks




def now():
    return time.strftime("%Y-%m-%d %H:%M:%S %z")


def first_line(cmd, timeout=10, cwd=None):
    """The first line a command prints on stdout, "" when it fails."""
    try:
        res = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, timeout=timeout, cwd=cwd)
    except (OSError, subprocess.TimeoutExpired):
        return ""
    lines = [l.strip() for l in res.stdout.splitlines() if l.strip()]
    return lines[0] if res.returncode == 0 and lines else ""


def machine_facts():
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), cpu)
    except OSError:
        pass
    memory = ""
    try:
        with open("/proc/meminfo") as f:
            kb = next(int(l.split()[1]) for l in f if l.startswith("MemTotal:"))
        memory = "%.1f GiB" % (kb / 1048576.0)
    except (OSError, StopIteration, ValueError):
        pass
    return {"cpu_model": cpu, "cores": os.cpu_count() or 0, "memory": memory,
            "os": platform.platform(), "python": platform.python_version()}


def versions(configs, tarvind):
    """tarvind's --version and the commit of the source tree it was built
    in (with "-dirty" for uncommitted changes), and each configuration's
    --version: tarvind's for its configurations, the solver's own where it
    answers one."""
    version = first_line([tarvind, "--version"])
    info = build_info(tarvind)
    commit = info.get("commit", "")
    if not commit or commit == "unknown":
        where = os.path.dirname(os.path.realpath(tarvind))
        commit = first_line(["git", "rev-parse", "--short=12", "HEAD"], cwd=where) if os.path.isdir(where) else ""
        if commit and first_line(["git", "status", "--porcelain", "--untracked-files=no"], cwd=where):
            commit += "-dirty"
    solvers = {}
    for c in configs:
        solvers[c.name] = version if c.kind == "tarvind" else first_line(c.words + ["--version"], 5)
    return {"tarvind_version": version, "commit": commit, "compiler": info.get("compiler", ""),
            "build_type": info.get("build type", ""), "solvers": solvers}


def build_info(tarvind):
    """What `tarvind --build-info` tells ("key value" lines): the commit it
    was built from, its compiler and build type; empty for a tarvind
    without the option."""
    try:
        res = subprocess.run([tarvind, "--build-info"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return {}
    if res.returncode != 0:
        return {}
    out = {}
    for line in res.stdout.splitlines():
        for key in ("commit", "compiler", "build type"):
            if line.startswith(key + " "):
                out[key] = line[len(key) + 1:].strip()
    return out


def merged_meta(metas):
    """The machine and versions of merged races: the first that names them,
    the earliest start and the latest end."""
    out = {}
    for key in ("cpu_model", "cores", "memory", "os", "tarvind_version", "commit", "compiler",
                "build_type", "jobs", "repeat", "memory_limit_mb"):
        out[key] = next((m[key] for m in metas if m.get(key)), "")
    out["solvers"] = {}
    for m in metas:
        for k, v in (m.get("solvers") or {}).items():
            out["solvers"].setdefault(k, v)
    starts = [m["start"] for m in metas if m.get("start")]
    ends = [m["end"] for m in metas if m.get("end")]
    out["start"] = min(starts) if starts else ""
    out["end"] = max(ends) if ends else now()
    if not metas:
        out.update(machine_facts())
    return out


def merge_warnings(sets):
    """Races merged into one table that ran different cases (instance, task,
    query): their ranking compares configurations over different cases, which
    the report says. `sets`: each source with its case keys."""
    first_src, first = sets[0]
    out = []
    for src, keys in sets[1:]:
        if keys != first:
            out.append("%s and %s ran different cases (%d only in the first, %d only in the second): "
                       "configurations are ranked over different cases" % (
                           first_src, src, len(first - keys), len(keys - first)))
    for w in out:
        warn(w)
    return out


def main(argv=None):
    args = parser().parse_args(argv)
    if args.run_one:
        worker_main(*args.run_one)
        return 0
    out_dir = args.out or default_out()
    meta = {"command": shlex.join(["race"] + list(argv if argv is not None else sys.argv[1:])),
            "start": now(), "hosts": [socket.gethostname()]}
    if args.merge:
        rows, case_sets = merge(args.merge, out_dir)
        warnings = merge_warnings(case_sets)
        meta["hosts"] = sorted({r.get("host", "") for r in rows} - {""})
        cfgs, limits, metas = [], [], []
        for src in args.merge:
            folder = src if os.path.isdir(src) else os.path.dirname(src)
            mp = os.path.join(folder, "meta.json")
            if os.path.exists(mp):
                with open(mp, encoding="utf-8") as f:
                    m = json.load(f)
                metas.append(m)
                if m.get("timeout"):
                    limits.append(float(m["timeout"]))
                for c in m.get("configs", []):
                    if c["name"] not in [x["name"] for x in cfgs]:
                        cfgs.append(c)
        meta["configs"] = cfgs
        timeout = args.timeout or max(limits or [60.0])
        meta["timeout"] = timeout
        meta.update(merged_meta(metas))
        meta["merge_warnings"] = warnings
        bad = write_outputs(out_dir, rows, timeout, args.scatter, meta, args.quiet, args.reference,
                            args.family_plots)
        return 1 if bad else 0
    if args.timeout is None:
        args.timeout = 60.0
    if (args.jobs is not None and args.jobs < 1) or args.repeat < 1 or args.queries < 1 \
            or args.timeout <= 0 or (args.memory_limit is not None and args.memory_limit <= 0):
        raise UsageError("--jobs, --repeat, --queries, --timeout and --memory-limit must be positive")
    memory_kb = int(args.memory_limit * 1024) if args.memory_limit else 0
    slurm_jobs = args.jobs or 0
    args.jobs = args.jobs or 1
    configs = gather_configs(args)
    probe_solvers(configs, declare_serves(configs, args.serves))
    formats = [f.strip() for f in args.formats.split(",") if f.strip()]
    for f in formats:
        if f not in FORMATS.values():
            raise UsageError("unknown format %s" % f)
    instances = expand_instances(args.instances, formats, args.instance_list)
    if not instances:
        raise UsageError("no instances (--instances)")
    tarvind = os.path.abspath(args.tarvind or default_tarvind())
    lists = None
    if os.access(tarvind, os.X_OK):
        lists = task_lists(tarvind, {kind_of(format_of(i)) for i in instances})
        tasks = parse_tasks(args.tasks, lists)
    elif any(c.kind == "tarvind" for c in configs):
        raise UsageError("no executable tarvind at %s (--tarvind)" % tarvind)
    else:  # other solvers only: nothing lists the tasks
        warn("no tarvind at %s to list the tasks: task names not checked" % tarvind)
        tasks = parse_tasks(args.tasks)
    root = instance_root(instances)
    cases = make_cases(configs, instances, tasks, args.seed, args.queries, args.repeat, lists, root)
    if not cases:
        raise UsageError("no runs: no instance fits the tasks")
    meta["configs"] = [{"name": c.name, "kind": c.kind, "words": c.words,
                        "tasks": sorted(c.tasks) if c.tasks is not None else None,
                        "formats": sorted(c.formats) if c.formats is not None else None} for c in configs]
    meta.update({"tarvind": tarvind, "timeout": args.timeout, "seed": args.seed,
                 "tasks": tasks, "instances": len(instances), "instance_root": root,
                 "jobs": args.jobs, "repeat": args.repeat, "queries": args.queries,
                 "memory_limit_mb": args.memory_limit})
    na_rows = [na_row(c) for c in cases if c["na"]]
    cases = [c for c in cases if not c["na"]]
    meta.update(machine_facts())
    meta.update(versions(configs, tarvind))
    if args.slurm:
        n = write_slurm(cases, out_dir, tarvind, args.timeout, args.slurm, args.per_task, slurm_jobs,
                        memory_kb)
        with open(os.path.join(out_dir, "meta.json"), "w", encoding="utf-8") as f:
            json.dump(meta, f, indent=1)
        sys.stderr.write("wrote %s: %d runs in %d array tasks; after the job: %s --merge %s --out %s\n"
                         % (args.slurm, len(cases), n, LAUNCHER, out_dir, out_dir))
        return 0
    progress = Progress(len(cases), args.jobs, not args.quiet)
    if args.parallel or args.sshlogin:
        rows = run_parallel(cases, out_dir, tarvind, args.timeout, args.jobs, args.sshlogin, progress,
                            memory_kb)
        meta["hosts"] = sorted({r.get("host", "") for r in rows} - {""})
    else:
        rows = run_local(cases, out_dir, tarvind, args.timeout, args.jobs, progress, memory_kb)
    progress.show(0, final=True)
    rows = sorted(rows + na_rows, key=lambda r: int(r["id"]))
    meta["end"] = now()
    bad = write_outputs(out_dir, rows, args.timeout, args.scatter, meta, args.quiet, args.reference,
                        args.family_plots)
    return 1 if bad else 0


def run(argv=None):
    """main for the launcher: usage errors as one line and exit status 2."""
    try:
        sys.exit(main(argv))
    except UsageError as e:
        warn(str(e))
        sys.exit(2)

