"""Configurations: tarvind command line fragments and other solvers, and
what each serves."""
import os
import shlex
import signal
import subprocess

from racelab.common import FORMATS, NAME_RE, TASK_RE, UsageError, warn


class Config:
    def __init__(self, name, kind, words):
        if not NAME_RE.match(name):
            raise UsageError("configuration name %r: use letters, digits and _.+- only" % name)
        self.name, self.kind, self.words = name, kind, words  # kind: tarvind | solver
        # What the solver serves: None for anything, else a set of tasks or formats.
        self.tasks = self.formats = None

    def serves(self, task, fmt):
        return (self.tasks is None or task in self.tasks) and (self.formats is None or fmt in self.formats)

    def command(self, tarvind, probo):
        if self.kind == "tarvind":
            return [tarvind] + probo + self.words
        return self.words + probo


def split_named(text, what):
    name, sep, rest = text.partition("=")
    if not sep or not name.strip():
        raise UsageError("%s %r: expected NAME=..." % (what, text))
    try:
        words = shlex.split(rest)
    except ValueError as e:
        raise UsageError("%s %r: %s" % (what, text, e))
    return name.strip(), words


def read_config_file(path):
    """Lines `NAME = ARGS` (tarvind) or `solver NAME = COMMAND`; # comments."""
    configs = []
    try:
        lines = open(path, encoding="utf-8").read().splitlines()
    except OSError as e:
        raise UsageError("config file %s: %s" % (path, e.strerror))
    for n, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        kind = "tarvind"
        if line.startswith("solver ") or line.startswith("solver\t"):
            kind, line = "solver", line[7:].strip()
        try:
            name, words = split_named(line, "%s:%d" % (path, n))
        except UsageError as e:
            raise UsageError(str(e))
        if kind == "solver" and not words:
            raise UsageError("%s:%d: solver %s has no command" % (path, n, name))
        configs.append(Config(name, kind, words))
    return configs


def bracket_list(text):
    """The items of a probo answer such as `[EE-PR,SE-PR]` (also without the
    brackets, split at commas or white space); None when there is none."""
    text = text.strip()
    if text.startswith("[") and text.endswith("]"):
        text = text[1:-1]
    items = [w for w in text.replace(",", " ").split() if w]
    return items or None


def ask(words, option, timeout=3.0):
    """What `COMMAND OPTION` lists, None when it lists nothing. The command
    runs in its own session, killed with all it started at the limit."""
    try:
        p = subprocess.Popen(words + [option], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    except OSError:
        return None
    try:
        out, _ = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        p.communicate()
        return None
    finally:
        try:
            os.killpg(p.pid, signal.SIGKILL)  # whatever it left behind
        except (ProcessLookupError, PermissionError):
            pass
    if p.returncode != 0 or not out.strip():
        return None
    return bracket_list(out.strip().splitlines()[0])


def declare_serves(configs, texts):
    """--serves NAME=TASK,TASK[:FORMAT,FORMAT]: what a solver serves, told
    rather than asked."""
    by_name = {c.name: c for c in configs}
    told = set()
    for text in texts or []:
        name, sep, rest = text.partition("=")
        if not sep or name not in by_name:
            raise UsageError("--serves %r: expected NAME=TASKS[:FORMATS] of a configuration" % text)
        tasks, _, formats = rest.partition(":")
        c = by_name[name]
        c.tasks = set(bracket_list(tasks) or [])
        bad = [t for t in c.tasks if not TASK_RE.match(t)]
        if bad or not c.tasks:
            raise UsageError("--serves %s: no task list or unknown tasks %s" % (name, ",".join(bad)))
        c.formats = set(bracket_list(formats)) if formats.strip() else None
        told.add(name)
    return told


def probe_solvers(configs, told=()):
    """Asks each other solver for its --problems and --formats (probo); one
    that answers neither is taken to serve everything, with a warning."""
    for c in configs:
        if c.kind != "solver" or c.name in told:
            continue
        tasks = [t for t in ask(c.words, "--problems") or [] if TASK_RE.match(t)]
        c.tasks = set(tasks) if tasks else None
        # Only a solver that lists its tasks is asked for its formats, the
        # two answers of the same interface.
        formats = ask(c.words, "--formats") if tasks else None
        formats = [f.lower() for f in formats or [] if f.lower() in FORMATS.values()]
        c.formats = set(formats) if formats else None
        if c.tasks is None:
            warn("solver %s lists no --problems: every task is run on it (--serves tells it)" % c.name)


def gather_configs(args):
    configs = []
    for path in args.configs or []:
        configs += read_config_file(path)
    for text in args.config or []:
        name, words = split_named(text, "--config")
        configs.append(Config(name, "tarvind", words))
    for text in args.solver or []:
        name, words = split_named(text, "--solver")
        if not words:
            raise UsageError("--solver %s has no command" % name)
        configs.append(Config(name, "solver", words))
    if not configs:
        configs = [Config("default", "tarvind", [])]
    seen = set()
    for c in configs:
        if c.name in seen:
            raise UsageError("configuration %s given twice" % c.name)
        seen.add(c.name)
    return configs


