"""The runner: a pool of solver processes, each in its own session,
killed with everything it started at the limit; wall time, CPU time and
peak memory of each run."""
import os
import selectors
import shlex
import signal
import socket
import subprocess
import sys
import time

from racelab.answers import judge
from racelab.common import MEMOUT, NA, warn
from racelab.instances import case_command

class Run:
    __slots__ = ("case", "proc", "start", "deadline", "timed_out", "out", "err", "pidfd",
                 "floor", "hwm", "memout")


def vm_hwm_kb(pid="self"):
    """Peak resident size of a live process (its memory since its exec)."""
    try:
        with open("/proc/%s/status" % pid, "rb") as f:
            for line in f:
                if line.startswith(b"VmHWM:"):
                    return int(line.split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return 0


def peak_kb(run, rusage):
    """Peak memory of a run. The kernel folds the memory the spawning process
    (this lab) had into a child's ru_maxrss at its exec, so wait4's figure is
    exact only above the lab's own peak (`floor`); below it, the last /proc
    reading of the leader (taken while polling for the limit) is used, and
    for a run too short for any reading the cell stays empty."""
    ru = rusage.ru_maxrss if rusage else 0
    if ru > run.floor:
        return ru
    return run.hwm or ""


def na_row(case):
    """The row of a case its configuration does not serve: never run."""
    row = {k: "" for k in ("answer", "answer_key", "valid", "unchecked", "backtracks", "check",
                           "wall_s", "cpu_s", "max_rss_kb", "exit", "stdout", "stderr", "command")}
    row.update({"id": case["id"], "config": case["config"], "kind": case["kind"],
                "instance": case["instance"], "path": case["path"], "format": case["format"],
                "task": case["task"], "query": case["query"], "rep": case["rep"], "status": NA,
                "host": socket.gethostname(), "note": "%s is not served" % case["task"]})
    return row


def finish_row(case, out_dir, wall, rusage, status_code, timed_out, command, peak="", memout=False):
    """The CSV row of one finished run."""
    stem = os.path.join(out_dir, "runs", "%06d" % case["id"])
    out_text, err_text = read_text(stem + ".out"), read_text(stem + ".err", 1 << 20)
    answer, r = judge(case, out_text, err_text) if not (timed_out or memout) else (None, {
        "answer": "", "answer_key": "", "valid": "", "unchecked": "", "backtracks": ""})
    if memout:
        status = MEMOUT
    elif timed_out:
        status = "timeout"
    elif os.WIFSIGNALED(status_code):
        status = "crash"
    elif answer is None:
        status = "fail"
    else:
        status = "solved"
    exit_text = ("sig%d" % os.WTERMSIG(status_code)) if os.WIFSIGNALED(status_code) else \
        str(os.WEXITSTATUS(status_code))
    note = ""
    if status != "solved":
        r["answer"] = r["answer_key"] = r["valid"] = r["unchecked"] = ""
        r["_exts"] = []
        note = first_failure(stem + ".err")
    row = {
        "id": case["id"], "config": case["config"], "kind": case["kind"],
        "instance": case["instance"], "path": case["path"], "format": case["format"],
        "task": case["task"],
        "query": case["query"], "rep": case["rep"], "status": status, "check": "",
        "wall_s": "%.4f" % wall,
        "cpu_s": "%.4f" % (rusage.ru_utime + rusage.ru_stime) if rusage else "",
        "max_rss_kb": peak,
        "exit": exit_text, "host": socket.gethostname(),
        "stdout": os.path.relpath(stem + ".out", out_dir),
        "stderr": os.path.relpath(stem + ".err", out_dir),
        "command": shlex.join(command), "note": note,
    }
    row.update(r)
    return row


def read_text(path, limit=-1):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read(limit)
    except OSError:
        return ""


def first_failure(err_path):
    """The first "Fail: " line of a run's stderr, else its last line."""
    try:
        with open(err_path, encoding="utf-8", errors="replace") as f:
            lines = [l.strip() for l in f.read(65536).splitlines() if l.strip()]
    except OSError:
        return ""
    for l in lines:
        if l.startswith("Fail: "):
            return l[:200]
    return lines[-1][:200] if lines else ""


def kill_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def over_memory(run, limit_kb):
    """Reads the run's peak memory; true once it passed the limit."""
    run.hwm = vm_hwm_kb(run.proc.pid) or run.hwm
    return bool(limit_kb) and run.hwm > limit_kb


def spawn(case, out_dir, tarvind, timeout):
    command = case_command(case, tarvind)
    stem = os.path.join(out_dir, "runs", "%06d" % case["id"])
    run = Run()
    run.case = case
    run.out = open(stem + ".out", "wb")
    run.err = open(stem + ".err", "wb")
    run.start = time.monotonic()
    run.deadline = run.start + timeout
    run.timed_out = False
    run.pidfd = None
    run.floor = vm_hwm_kb() + 512
    run.hwm = 0
    run.memout = False
    try:
        # Own session, so the whole group (the solver and whatever it
        # starts) can be killed at the limit.
        run.proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=run.out,
                                    stderr=run.err, start_new_session=True, close_fds=True)
    except OSError as e:
        run.err.write(("race: cannot start %s: %s\n" % (command[0], e.strerror)).encode())
        run.proc = None
    return run, command


def run_local(cases, out_dir, tarvind, timeout, jobs, progress, memory_kb=0):
    """Own process pool: at most `jobs` runs at once. Each run's leader is
    reaped with wait4, whose rusage covers the leader and the children it
    waited for (CPU time, peak resident memory). A run whose leader's peak
    resident memory passes `memory_kb` (when set) is killed as a memout."""
    os.makedirs(os.path.join(out_dir, "runs"), exist_ok=True)
    rows = {}
    running = {}
    sel = selectors.DefaultSelector() if hasattr(os, "pidfd_open") else None
    pending = list(reversed(cases))
    commands = {}

    def start_one():
        case = pending.pop()
        run, command = spawn(case, out_dir, tarvind, timeout)
        commands[case["id"]] = command
        if run.proc is None:
            run.out.close()
            run.err.close()
            rows[case["id"]] = finish_row(case, out_dir, 0.0, None, 127 << 8, False, command)
            progress.done(rows[case["id"]])
            return
        running[run.proc.pid] = run
        if sel is not None:
            try:
                run.pidfd = os.pidfd_open(run.proc.pid)
                sel.register(run.pidfd, selectors.EVENT_READ, run)
            except OSError:
                run.pidfd = None

    def reap(pid, status, rusage):
        run = running.pop(pid)
        wall = time.monotonic() - run.start
        kill_group(pid)  # children left behind by a leader that exited
        if run.pidfd is not None:
            sel.unregister(run.pidfd)
            os.close(run.pidfd)
        run.proc.returncode = status  # reaped here, not by subprocess
        run.out.close()
        run.err.close()
        case = run.case
        rows[case["id"]] = finish_row(case, out_dir, wall, rusage, status, run.timed_out,
                                      commands.pop(case["id"]), peak_kb(run, rusage), run.memout)
        progress.done(rows[case["id"]])

    try:
        while pending or running:
            while pending and len(running) < jobs:
                start_one()
            if not running:
                continue
            now = time.monotonic()
            for run in running.values():
                if (now - run.start > 0.05 or memory_kb) and over_memory(run, memory_kb) \
                        and not (run.timed_out or run.memout):
                    run.memout = True
                    kill_group(run.proc.pid)
                if not (run.timed_out or run.memout) and now >= run.deadline:
                    run.timed_out = True
                    kill_group(run.proc.pid)
            wait = min((r.deadline for r in running.values() if not r.timed_out), default=now + 0.05) - now
            wait = max(0.0, min(wait, 0.02 if memory_kb else 0.2))
            if sel is not None and all(r.pidfd is not None for r in running.values()):
                sel.select(wait)
            # Reap every leader that has exited, without blocking.
            reaped = False
            while running:
                try:
                    pid, status, rusage = os.wait4(-1, os.WNOHANG)
                except ChildProcessError:
                    break
                if pid == 0:
                    break
                if pid in running:
                    reap(pid, status, rusage)
                    reaped = True
            if not reaped and sel is None:
                time.sleep(min(wait, 0.002))
            progress.show(len(running))
    except KeyboardInterrupt:
        for pid in list(running):
            kill_group(pid)
        warn("interrupted: %d runs not done" % (len(pending) + len(running)))
        for pid, run in list(running.items()):
            try:
                _, status, rusage = os.wait4(pid, 0)
            except ChildProcessError:
                status, rusage = 9, None
            run.timed_out = False
            reap(pid, status, rusage)
    if sel is not None:
        sel.close()
    return [rows[k] for k in sorted(rows)]


def run_one_case(case, out_dir, tarvind, timeout, memory_kb=0):
    """One run in this process (the worker of GNU parallel and SLURM)."""
    os.makedirs(os.path.join(out_dir, "runs"), exist_ok=True)
    run, command = spawn(case, out_dir, tarvind, timeout)
    if run.proc is None:
        run.out.close()
        run.err.close()
        return finish_row(case, out_dir, 0.0, None, 127 << 8, False, command)
    pid = run.proc.pid
    status, rusage = 0, None
    while True:
        pid_done, status, rusage = os.wait4(pid, os.WNOHANG)
        if pid_done == pid:
            break
        if over_memory(run, memory_kb) and not (run.timed_out or run.memout):
            run.memout = True
            kill_group(pid)
        if time.monotonic() >= run.deadline and not (run.timed_out or run.memout):
            run.timed_out = True
            kill_group(pid)
        time.sleep(0.002)
    wall = time.monotonic() - run.start
    kill_group(pid)
    run.proc.returncode = status
    run.out.close()
    run.err.close()
    return finish_row(case, out_dir, wall, rusage, status, run.timed_out, command,
                      peak_kb(run, rusage), run.memout)


class Progress:
    """Cases done, running, failed and time left, on one terminal line (a
    line every few seconds when stderr is no terminal)."""

    def __init__(self, total, jobs, enabled):
        self.total, self.jobs, self.enabled = total, jobs, enabled
        self.done_cnt = self.failed = self.timeouts = 0
        self.start = time.monotonic()
        self.last = 0.0
        self.tty = sys.stderr.isatty()

    def done(self, row):
        self.done_cnt += 1
        if row["status"] != "solved" or row.get("valid") == "no":
            self.failed += 1
        if row["status"] in ("timeout", MEMOUT):
            self.timeouts += 1

    def show(self, running, final=False):
        if not self.enabled:
            return
        now = time.monotonic()
        if not final and now - self.last < (0.1 if self.tty else 5.0):
            return
        self.last = now
        elapsed = now - self.start
        left = "?"
        if self.done_cnt:
            secs = elapsed / self.done_cnt * (self.total - self.done_cnt)
            left = "%d:%02d:%02d" % (secs // 3600, secs % 3600 // 60, secs % 60)
        width = 30
        fill = int(width * self.done_cnt / self.total) if self.total else width
        line = "[%s%s] %d/%d done, %d running, %d failed (%d timeouts), %s left" % (
            "#" * fill, "." * (width - fill), self.done_cnt, self.total, running, self.failed,
            self.timeouts, left)
        if self.tty:
            sys.stderr.write("\r" + line + ("\n" if final else "\x1b[K"))
        else:
            sys.stderr.write(line + "\n")
        sys.stderr.flush()


