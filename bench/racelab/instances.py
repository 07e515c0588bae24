"""Instances: finding framework files (abstract and ABA), reading them,
choosing DC/DS queries and laying out the cases of a race."""
import bz2
import glob
import gzip
import lzma
import os
import random

from racelab.common import COMPRESSED, FORMATS, UsageError, kind_of, warn
from racelab.configs import Config


def split_name(path):
    """(stem, extension, compression suffix or "")."""
    base, ext = os.path.splitext(path)
    packed = ""
    if ext.lower() in COMPRESSED:
        packed = ext
        base, ext = os.path.splitext(base)
    return base, ext, packed


def format_of(path):
    return FORMATS.get(split_name(path)[1].lower())


def open_text(path):
    opener = {".gz": gzip.open, ".xz": lzma.open, ".bz2": bz2.open}.get(split_name(path)[2].lower(), open)
    return opener(path, "rt", encoding="utf-8", errors="replace")


def expand_instances(paths, formats, lists):
    """Files, folders (walked), globs and list files (one path a line,
    relative to the list) -> framework paths, each once. In a folder or glob
    a framework kept in several formats is taken once, in `formats` order,
    a plain file before a compressed one; an ABA file is no copy of an AF
    file of the same stem."""
    found, seen = [], set()

    def add(path):
        key = os.path.realpath(path)
        if key not in seen:
            seen.add(key)
            found.append(os.path.normpath(path))

    def add_group(candidates):
        by_stem = {}
        for p in sorted(candidates):
            fmt = format_of(p)
            if fmt in formats:
                by_stem.setdefault((split_name(p)[0], kind_of(fmt)), []).append(p)
        for stem in sorted(by_stem):
            add(min(by_stem[stem], key=lambda p: (formats.index(format_of(p)), bool(split_name(p)[2]))))

    def read_list(path):
        base = os.path.dirname(path)
        try:
            lines = open(path, encoding="utf-8").read().splitlines()
        except OSError as e:
            raise UsageError("instance list %s: %s" % (path, e.strerror))
        for line in lines:
            line = line.strip()
            if line and not line.startswith("#"):
                one(line if os.path.isabs(line) else os.path.join(base, line))

    def one(path):
        if path.startswith("@"):
            read_list(path[1:])
        elif os.path.isdir(path):
            walked = []
            for root, dirs, files in os.walk(path):
                dirs.sort()
                walked += [os.path.join(root, f) for f in files]
            add_group(walked)
        elif os.path.isfile(path):
            if format_of(path):
                add(path)
            else:
                read_list(path)  # anything else is a list of instances
        elif glob.has_magic(path):
            matches = glob.glob(path, recursive=True)
            if not matches:
                raise UsageError("no instance matches %s" % path)
            add_group([m for m in matches if os.path.isfile(m)])
        else:
            raise UsageError("no such instance file or folder: %s" % path)

    for path in paths:
        one(path)
    for path in lists:
        read_list(path)
    return found


class Framework:
    """Argument names in file order and attacks as (index, index) pairs."""

    def __init__(self, names, attacks):
        self.names, self.attacks = names, attacks


def read_framework(path, fmt, with_attacks=True):
    names, attacks, index = [], [], {}

    def ref(name):
        name = name.strip()
        return index.get(name)

    with open_text(path) as f:
        if fmt == "apx":
            for line in f:
                p = line.find("(")
                if p != 3:
                    continue
                q = line.find(")", p)
                word = line[:3]
                inner = line[p + 1:q if q >= 0 else len(line.rstrip("\n"))]
                if word == "arg":
                    index[inner.strip()] = len(names)
                    names.append(inner)
                elif word == "att" and with_attacks:
                    a, _, b = inner.partition(",")
                    x, y = ref(a), ref(b)
                    if x is not None and y is not None:
                        attacks.append((x, y))
        elif fmt == "tgf":
            # Tokens, as tarvind reads them: names up to the first token with
            # a "#", then attack pairs.
            words = f.read().split()
            cut = next((i for i, w in enumerate(words) if "#" in w), len(words))
            for w in words[:cut]:
                index[w] = len(names)
                names.append(w)
            rest = words[cut + 1:] if with_attacks else []
            for i in range(0, len(rest) - 1, 2):
                x, y = ref(rest[i]), ref(rest[i + 1])
                if x is not None and y is not None:
                    attacks.append((x, y))
        else:  # i23: "p af N", then "i j" lines; arguments are 1..N
            for line in f:
                words = line.split()
                if not words or words[0] == "#":
                    continue
                if words[0] == "p":
                    if len(words) >= 3 and words[2].isdigit():
                        names = [str(i) for i in range(1, int(words[2]) + 1)]
                        index = {n: i for i, n in enumerate(names)}
                    if not with_attacks:
                        break
                elif len(words) >= 2:
                    x, y = ref(words[0]), ref(words[1])
                    if x is not None and y is not None:
                        attacks.append((x, y))
    return Framework(names, attacks)


class Aba:
    """A flat ABA framework: atoms 1..n, assumptions in file order, the
    contraries of each assumption and rules as (head, body set)."""

    def __init__(self, n, assumptions, contraries, rules):
        self.n, self.assumptions, self.contraries, self.rules = n, assumptions, contraries, rules


def read_aba(path, with_rules=True):
    """`p aba N`, `a x`, `c x y`, `r h b1 .. bk`, `#` comments; lines that
    name no atom of 1..N are left out, as they cannot change a check."""
    n, assumptions, contraries, rules, seen = 0, [], {}, [], set()

    def atoms(words):
        try:
            xs = [int(w) for w in words]
        except ValueError:
            return None
        return xs if all(1 <= x <= n for x in xs) else None

    with open_text(path) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            head = words[0]
            if head == "p":
                if len(words) >= 3 and words[2].isdigit():
                    n = int(words[2])
            elif head == "a" and len(words) == 2:
                x = atoms(words[1:])
                if x and x[0] not in seen:
                    seen.add(x[0])
                    assumptions.append(x[0])
            elif not with_rules:
                continue
            elif head == "c" and len(words) == 3:
                x = atoms(words[1:])
                if x:
                    contraries.setdefault(x[0], set()).add(x[1])
            elif head == "r" and len(words) >= 2:
                x = atoms(words[1:])
                if x:
                    rules.append((x[0], frozenset(x[1:])))
    # A contrary given to a non-assumption attacks nothing.
    contraries = {a: c for a, c in contraries.items() if a in seen}
    return Aba(n, assumptions, contraries, rules)


def query_names(path, fmt):
    """What DC/DS may ask about: the arguments, or an ABA file's
    assumptions (atom numbers)."""
    if fmt == "aba":
        return [str(a) for a in read_aba(path, with_rules=False).assumptions]
    return read_framework(path, fmt, with_attacks=False).names


def pick_queries(names, seed, instance, task, count):
    """The same arguments for every configuration: drawn from the instance's
    names by a generator seeded with the seed, the instance's file name
    (without folder, extension and compression, so the APX and TGF copies
    and any working folder agree) and the task."""
    if not names:
        return []
    stem = os.path.basename(split_name(instance)[0])
    rng = random.Random("%s|%s|%s" % (seed, stem, task))
    count = min(count, len(names))
    return [names[i] for i in sorted(rng.sample(range(len(names)), count))]


def instance_root(instances):
    """The folder instance names are given from: the parent of the deepest
    folder holding them all, so that every name keeps its family folder."""
    if not instances:
        return ""
    common = os.path.commonpath([os.path.dirname(os.path.abspath(i)) for i in instances])
    return os.path.dirname(common) if os.path.dirname(common) != common else common


def make_cases(configs, instances, tasks, seed, queries, reps, lists=None, root=None):
    """The runs of a race. `lists` maps a kind ("af", "aba") to the tasks
    tarvind lists for it: a task runs only on the instances of a kind that
    lists it; without `lists` every task runs on every instance. A case a
    configuration does not serve is marked `na` and not run. Instances are
    named relative to `root` (tables and files of the race hold no absolute
    path but the one each run is given)."""
    cases = []
    ran = set()
    for inst in instances:
        fmt = format_of(inst)
        names = None
        for task in tasks:
            if lists is not None and task not in lists.get(kind_of(fmt), ()):
                continue
            ran.add(task)
            qs = [""]
            if task[:2] in ("DC", "DS"):
                if names is None:
                    names = query_names(inst, fmt)
                qs = pick_queries(names, seed, inst, task, queries)
                if not qs:
                    warn("%s has no %s: no %s runs" % (
                        inst, "assumptions" if fmt == "aba" else "arguments", task))
            for q in qs:
                for rep in range(1, reps + 1):
                    for c in configs:
                        name = os.path.relpath(os.path.abspath(inst), root) if root else inst
                        cases.append({"config": c.name, "kind": c.kind, "words": c.words,
                                      "instance": name, "path": os.path.abspath(inst),
                                      "format": fmt, "task": task, "query": q, "rep": rep,
                                      "na": not c.serves(task, fmt)})
    for task in tasks:
        if task not in ran:
            warn("%s: no instance of a kind that lists it, no runs" % task)
    for i, case in enumerate(cases):
        case["id"] = i
    return cases


def probo_options(case):
    opts = ["-p", case["task"], "-f", case["path"], "-fo", case["format"]]
    if case["query"]:
        opts += ["-a", case["query"]]
    return opts


def case_command(case, tarvind):
    c = Config(case["config"], case["kind"], case["words"])
    return c.command(tarvind, probo_options(case))



def family_of(instance):
    """The folder an instance lies in: the shared instances keep one family
    a folder."""
    return os.path.basename(os.path.dirname(os.path.normpath(instance))) or "."
