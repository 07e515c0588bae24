"""Configurations: tarvind command line fragments and other solvers."""
import shlex

from racelab.common import NAME_RE, UsageError


class Config:
    def __init__(self, name, kind, words):
        if not NAME_RE.match(name):
            raise UsageError("configuration name %r: use letters, digits and _.+- only" % name)
        self.name, self.kind, self.words = name, kind, words  # kind: tarvind | solver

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


