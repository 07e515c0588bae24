#!/usr/bin/env python3
"""Trains the guesser: per task, gradient-boosted regression trees (depth 3)
over the feature table, on the questions the exact rules leave open, and
writes them to src/approx/model.inc (the solver compiles them in).

usage: /usr/bin/python3 approx_train.py GENDIR... [--seed S] [--test-seeds 5 6]
                                        [--valid-seeds 4 104] [--holdout FAMILY] [-o FILE]

Each GENDIR is an approx_collect.py --generated or --large directory. Frameworks of the test
seeds and of the held-out family stay out of training (approx_table.py
evaluates on them); those of the validation seeds choose each task's cut. Needs scikit-learn (Debian's python3-sklearn), for
training only; the same data and seed give the same weights.
"""
import argparse
import os
import sys

import numpy as np
from sklearn.ensemble import GradientBoostingClassifier

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import approx_data as D  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def probe_views(task, f, in_some, attacked):
    """The rows the solver may see for a question: each probe's answer
    known (1 yes, -1 no) or not (0), leaving out what the probes settle."""
    out = []
    for i in ([0.0] if in_some is None else [0.0, 1.0 if in_some else -1.0]):
        if i and D.admissible_decides(task, i > 0) is not None:
            continue
        for h in ([0.0] if attacked is None else [0.0, 1.0 if attacked else -1.0]):
            if h and D.attacked_decides(task, h > 0) is not None:
                continue
            out.append(f[:D.ADMISSIBLE_COLUMN] + [i, h])
    return out


def dataset(gendirs, keep):
    """{task: (X, y)} over the open questions of the frameworks `keep` takes,
    each in every view of the probes (probe_views) that the labels allow:
    the DC-CO labels say whether the argument is in some admissible set,
    the attacked labels (approx_collect.py) whether one attacks it."""
    xs = {t: [] for t in D.TASKS}
    ys = {t: [] for t in D.TASKS}
    for gendir in gendirs:
        for name, fpath in D.frameworks(gendir):
            if not keep(name):
                continue
            rows, _, stable, _ = D.read_features(fpath)
            all_decided = all(lab != "UNDEC" for lab, _ in rows.values())
            probes = []
            for what in ("DC-CO", "attacked"):
                path = os.path.join(gendir, "%s.%s.labels" % (name, what))
                probes.append(D.read_labels(path) if os.path.exists(path) else {})
            for task in D.TASKS:
                lpath = os.path.join(gendir, "%s.%s.labels" % (name, task))
                if not os.path.exists(lpath):
                    continue
                for arg, yes in D.read_labels(lpath).items():
                    lab, f = rows[arg]
                    if D.exact_rule(task, lab, all_decided, stable, f[13] > 0.5) is not None:
                        continue
                    for x in probe_views(task, f, probes[0].get(arg), probes[1].get(arg)):
                        xs[task].append(x)
                        ys[task].append(yes)
    return {t: (np.array(xs[t]), np.array(ys[t])) for t in D.TASKS}


# The framework-wide columns (walk_unsat_frac, log_n, log_density,
# undec_frac) let the trees tell the training frameworks apart rather than
# their arguments: out, they do better on frameworks not seen in training.
GLOBAL_COLUMNS = [15, 16, 17, 18]


def fit(X, y, seed, trees, depth):
    """The log-odds bias and the trees as flat node lists
    (feature, threshold, left, right, value), the learning rate folded in."""
    if len(y) == 0 or y.all() or not y.any():
        return (0.0 if len(y) == 0 else 8.0 if y.all() else -8.0), []
    m = GradientBoostingClassifier(n_estimators=trees, max_depth=depth, learning_rate=0.1,
                                   subsample=0.8, random_state=seed)
    cols = [c for c in range(X.shape[1]) if c not in GLOBAL_COLUMNS]
    m.fit(X[:, cols].astype(np.float32), y)
    zero = np.zeros((1, len(cols)), dtype=np.float32)
    out = []
    total = 0.0
    for est in m.estimators_[:, 0]:
        t = est.tree_
        total += m.learning_rate * float(est.predict(zero)[0])
        out.append([(cols[t.feature[i]] if t.children_left[i] >= 0 else -1, float(t.threshold[i]),
                     int(t.children_left[i]), int(t.children_right[i]),
                     m.learning_rate * float(t.value[i][0][0])) for i in range(t.node_count)])
    bias = float(m.decision_function(zero)[0]) - total
    return bias, out, lambda Z: m.predict(Z[:, cols].astype(np.float32))


def log_odds(got, X):
    """The model's log-odds on the rows of X, as the solver sums them."""
    bias, trees = got[0], got[1]
    z = np.full(len(X), bias)
    for tree in trees:
        for r in range(len(X)):
            n = 0
            while tree[n][0] >= 0:
                n = tree[n][2] if X[r, tree[n][0]] <= tree[n][1] else tree[n][3]
            z[r] += tree[n][4]
    return z


def choose_cut(got, valid):
    """The log-odds from which the model says YES: the most accurate on the
    validation frameworks, ties to the highest (the baseline's NO)."""
    X, y = valid
    if len(y) == 0 or not got[1]:
        return 0.0
    z = log_odds(got, X.astype(np.float32))
    best, best_right = 0.0, -1
    for cut in np.arange(-2.0, 6.01, 0.25):
        right = int(((z >= cut) == y).sum())
        if right >= best_right:
            best, best_right = float(cut), right
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("gendir", nargs="+")
    ap.add_argument("--seed", type=int, default=34)
    ap.add_argument("--test-seeds", type=int, nargs="*", default=[5, 6])
    ap.add_argument("--valid-seeds", type=int, nargs="*", default=[4, 104])
    ap.add_argument("--holdout", default="attacked")
    ap.add_argument("--trees", type=int, default=60)
    ap.add_argument("--depth", type=int, default=3)
    ap.add_argument("-o", dest="out", default=os.path.join(HERE, "..", "src", "approx", "model.inc"))
    a = ap.parse_args()
    out_seeds = a.test_seeds + a.valid_seeds
    keep = lambda n: D.seed_of(n) not in out_seeds and D.family_of(n) != a.holdout
    data = dataset(a.gendir, keep)
    valid = dataset(a.gendir, lambda n: D.seed_of(n) in a.valid_seeds and D.family_of(n) != a.holdout)
    lines = ["// Generated by bench/approx_train.py (do not edit): per task, the bias and",
             "// the trees of gradient boosting over the columns of approx/features.h.",
             'constexpr const char* MODEL_ORIGIN = "boosted trees, bench/approx_train.py --seed %d, '
             'held out: %s and seeds %s, cuts on seeds %s";' %
             (a.seed, a.holdout, " ".join(map(str, a.test_seeds)), " ".join(map(str, a.valid_seeds)))]
    nodes, roots, models = [], [], []
    for task in D.TASKS:
        X, y = data[task]
        got = fit(X, y, a.seed, a.trees, a.depth)
        bias, trees = got[0], got[1]
        if len(got) > 2:
            acc = float((got[2](X) == y).mean())
        else:
            acc = float("nan")
        print("%-7s %6d open questions, %5.1f%% YES, train accuracy %.3f" %
              (task, len(y), 100 * y.mean() if len(y) else 0, acc), file=sys.stderr)
        cut = choose_cut(got, valid[task])
        models.append('    {"%s", %.9ef, {}, %d, %d, %.6ff},' % (task, bias, len(roots), len(trees), cut))
        for tree in trees:
            roots.append(len(nodes))
            base = len(nodes)
            for f, th, left, right, v in tree:
                nodes.append("    {%d, %.9ef, %d, %d, %.9ef}," %
                             (f, th, base + left if f >= 0 else -1, base + right if f >= 0 else -1, v))
    lines.append("constexpr TreeNode TREE_NODES[] = {")
    lines += nodes or ["    {-1, 0.0f, -1, -1, 0.0f},"]
    lines.append("};")
    lines.append("constexpr int TREE_ROOTS[] = {%s};" % ", ".join(map(str, roots or [0])))
    lines.append("constexpr TaskModel MODELS[] = {")
    lines += models
    lines.append("};")
    with open(a.out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
