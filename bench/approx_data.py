"""Reading the guesser's data (approx_collect.py's WORKDIR and the hard
labels), and the exact rules the solver applies before guessing (the same
as src/approx/deadline.cpp), shared by approx_train.py and approx_table.py."""
import csv
import glob
import os
import re
import struct

TASKS = ["DC-CO", "DC-PR", "DS-PR", "DC-ST", "DS-ST", "DC-SST", "DS-SST",
         "DC-STG", "DS-STG", "DC-ID"]


# The columns of src/approx/features.h; the last two, whether the argument
# is in some admissible set and whether one attacks it (1 yes, -1 no), are 0
# (not known) in the tables; older tables, without them, read as 0 too.
FEATURE_CNT = 24
ADMISSIBLE_COLUMN = FEATURE_CNT - 2
ATTACKED_COLUMN = FEATURE_CNT - 1


def read_features(path):
    """{name: (grounded label, [features])}, column names, walk_stable,
    {name: the model's guess} (when the table has that column)."""
    rows, stable, model_p = {}, False, {}
    with open(path) as f:
        head = f.readline().rstrip("\n").split("\t")
        cnt = head.index("p_yes") - 2 if "p_yes" in head else len(head) - 2
        for line in f:
            if line.startswith("#"):
                stable = stable or "stable extension" in line
                continue
            p = line.rstrip("\n").split("\t")
            feats = [float(x) for x in p[2:2 + cnt]]
            rows[p[0]] = (p[1], feats + [0.0] * (FEATURE_CNT - len(feats)))
            if len(p) > 3 + cnt:
                model_p[p[0]] = p[3 + cnt] == "1"
    return rows, head[2:2 + cnt], stable, model_p


def read_labels(path):
    out = {}
    with open(path) as f:
        for line in f:
            name, _, ans = line.rstrip("\n").rpartition(" ")
            if ans in ("YES", "NO"):
                out[name] = ans == "YES"
    return out


def grounded_decides(task, label, all_decided):
    if all_decided:
        return label == "IN"
    p, s = task.split("-")
    ds = p == "DS"
    if s == "CO" and ds:
        return label == "IN"
    if s in ("CO", "PR", "SST", "ID"):
        return True if label == "IN" else False if label == "OUT" else None
    if s == "ST":
        if ds and label == "IN":
            return True
        if not ds and label == "OUT":
            return False
    return None


def stable_decides(task, in_ext, label):
    p, s = task.split("-")
    ds = p == "DS"
    if not ds and in_ext and s != "ID":
        return True
    if ds and not in_ext and s in ("PR", "ST", "SST", "STG"):
        return False
    if s == "ID" and not in_ext:
        return False
    if s in ("ST", "SST", "STG"):
        return True if label == "IN" else False if label == "OUT" else None
    return None


def admissible_decides(task, in_some):
    """What being in some admissible set (or not) settles, as deadline.cpp."""
    p, s = task.split("-")
    ds = p == "DS"
    if in_some:
        return True if not ds and s in ("CO", "PR") else None
    if s == "STG" or (s == "ST" and ds):
        return None
    return False


def attacked_decides(task, attacked):
    """What some admissible set's attacking the argument (or none's)
    settles, as deadline.cpp."""
    p, s = task.split("-")
    ds = p == "DS"
    if attacked:
        return False if (ds and s in ("PR", "CO")) or s in ("ID", "GR") else None
    return True if ds and s == "ST" else None


def probe_rule(task, arg, probes):
    """What the solver's probes settle, from the labels in `probes` (DC-CO:
    in some admissible set; attacked: attacked by one; DC-ST, DS-ST: the
    stable answers, for stage questions); None when they leave it open."""
    if arg in probes.get("DC-CO", {}):
        d = admissible_decides(task, probes["DC-CO"][arg])
        if d is not None:
            return d
    if arg in probes.get("attacked", {}):
        d = attacked_decides(task, probes["attacked"][arg])
        if d is not None:
            return d
    p, s = task.split("-")
    st = probes.get(p + "-ST", {})
    if s == "STG" and arg in st:
        if st[arg] != (p == "DS"):
            return st[arg]
        if any(probes.get("DC-ST", {}).values()):  # a stable extension exists
            return st[arg]
    return None


def exact_rule(task, label, all_decided, walk_stable, walk_in):
    d = grounded_decides(task, label, all_decided)
    if d is None and walk_stable:
        d = stable_decides(task, walk_in, label)
    return d


def frameworks(workdir):
    """(name, features path) of every framework in WORKDIR."""
    for path in sorted(glob.glob(os.path.join(workdir, "*.features"))):
        yield os.path.basename(path)[:-len(".features")], path


def family_of(name):
    """'sparse' of 'sparse_400_s1', 'afgen' of 'afgen__n256...'."""
    return name.split("__")[0] if "__" in name else name.split("_")[0]


def seed_of(name):
    tail = name.rsplit("_s", 1)
    return int(tail[1]) if len(tail) == 2 and tail[1].isdigit() else None


def hard_questions(tsv, featdir):
    """(family, framework, task, argument, answer, seconds) of the hard table
    rows with an answer; features from featdir/FAMILY_N_SEED.features."""
    with open(tsv) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if row["answer"] not in ("YES", "NO"):
                continue
            name = "%s_%s_%s" % (row["family"], row["n"], row["seed"])
            yield row["family"] + row["n"], name, row["task"], row["argument"], \
                row["answer"] == "YES", float(row["seconds"])


def f32(x):
    return struct.unpack("f", struct.pack("f", float(x)))[0]


def load_model(path):
    """src/approx/model.inc as {task: (bias, weights, [tree roots], cut)}
    and the node list, to guess as guesser.cpp does (float comparisons)."""
    text = open(path).read()
    num = r"(-?[0-9.]+(?:e[-+]?[0-9]+)?)f"
    nodes = [(int(m[0]), f32(m[1]), int(m[2]), int(m[3]), float(m[4])) for m in
             re.findall(r"\{(-?\d+), %s, (-?\d+), (-?\d+), %s\}," % (num, num), text)]
    roots = [int(x) for x in re.search(r"TREE_ROOTS\[\] = \{([^}]*)\}", text).group(1).split(",")]
    models = {}
    for m in re.finditer(r'\{"([A-Z]+-[A-Z]+)", %s, \{([^}]*)\}, (\d+), (\d+), %s\},' % (num, num), text):
        w = [float(x.rstrip("f")) for x in m.group(3).split(",") if x.strip()]
        first, cnt = int(m.group(4)), int(m.group(5))
        models[m.group(1)] = (float(m.group(2)), w, roots[first:first + cnt], float(m.group(6)))
    return models, nodes


def model_guess(model, task, x):
    """The model's YES or NO on the feature row x (DS-ID asks DC-ID)."""
    models, nodes = model
    if task.endswith("-ID"):
        task = "DC-ID"
    if task not in models:
        return False
    bias, w, roots, cut = models[task]
    z = bias + sum(wi * xi for wi, xi in zip(w, x))
    x = [f32(v) for v in x]
    for n in roots:
        while nodes[n][0] >= 0:
            n = nodes[n][2] if x[nodes[n][0]] <= nodes[n][1] else nodes[n][3]
        z += nodes[n][4]
    return z >= cut
