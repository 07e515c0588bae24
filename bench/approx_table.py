#!/usr/bin/env python3
"""The accuracy table of --approx, per family and task: questions, answered
exactly, guessed, right, and the grounded baseline's right (IN gives YES,
anything else NO).

usage: approx_table.py TARVIND --gen GENDIR [--hard TSV --hardfw DIR --hard-budget S]
                       [--shared SHAREDDIR --bench BENCHDIR] [--budget S]
                       [--sample K] [--jobs J] [--cache DIR]

Three parts:
- generated, guesser alone: every argument of the frameworks training left
  out (approx_train.py's test seeds and held-out family) in GENDIR
  (approx_collect.py --generated); the exact rules, the probes' decisions
  (from the framework's DC-CO, attacked, DC-ST and DS-ST labels: what the
  probes answer when they finish, as they do on these small frameworks),
  else the model's guess with the probes' columns (the model read from
  --model, src/approx/model.inc, and evaluated as guesser.cpp does);
- hard, guesser alone: the rows of the hard table (approx_labels.py) whose
  exact run needed 5 s or more, frameworks in DIR, asked through the binary
  with --approx HARD_BUDGET --approx-engine off (the grounded labelling,
  the walk, the admissible probe and the model);
- shared, --approx BUDGET: every argument of SHAREDDIR (approx_collect.py
  --shared on BENCHDIR). The exact rules decide some arguments outright
  (counted right: the unit tests hold them to the brute-force enumerator);
  of the others K per framework and task are asked through the binary
  with --approx BUDGET, and "right" extrapolates their share.
"""
import argparse
import collections
import os
import random
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import approx_data as D  # noqa: E402


def model_table(tarvind, path, task, cache):
    """The feature table of `path` with the model's guess for `task`."""
    out = os.path.join(cache, "%s.%s.features" % (os.path.basename(path).rsplit(".", 1)[0], task))
    if not os.path.exists(out):
        r = subprocess.run([tarvind, "-p", task, "-f", path, "--approx-features", "yes"],
                           capture_output=True, text=True, check=True)
        with open(out + ".tmp", "w") as f:
            f.write(r.stdout)
        os.replace(out + ".tmp", out)
    return D.read_features(out)


def answer_offline(table, arg, task, probes=None, model=None):
    """(answer, exact) as the guesser alone gives it. With `probes` (the
    framework's labels: DC-CO, attacked, DC-ST, DS-ST) and `model`
    (D.load_model), the probes' answers as the solver has them when they
    finish: what they settle, else the model's guess with their columns."""
    rows, _, stable, p_yes = table
    lab, f = rows[arg]
    all_decided = all(l != "UNDEC" for l, _ in rows.values())
    d = D.exact_rule(task, lab, all_decided, stable, f[13] > 0.5)
    if d is None and probes:
        d = D.probe_rule(task, arg, probes)
        if d is None and model:
            x = list(f)
            for col, what in ((D.ADMISSIBLE_COLUMN, "DC-CO"), (D.ATTACKED_COLUMN, "attacked")):
                if arg in probes.get(what, {}):
                    x[col] = 1.0 if probes[what][arg] else -1.0
            return D.model_guess(model, task, x), False
    return (d, True) if d is not None else (p_yes[arg], False)


def row(out, key, yes, answer, exact, lab):
    s = out[key]
    s[0] += 1
    s[1] += exact
    s[2] += not exact
    s[3] += answer == yes
    s[4] += (lab == "IN") == yes


def show(title, out):
    print("\n### %s\n" % title)
    print("| family | task | questions | exact | guessed | right | right % | baseline right | baseline % |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
    tot = collections.defaultdict(lambda: [0] * 5)
    for (fam, task), s in sorted(out.items()):
        print("| %s | %s | %d | %d | %d | %d | %.1f | %d | %.1f |" %
              (fam, task, s[0], s[1], s[2], s[3], 100.0 * s[3] / s[0], s[4], 100.0 * s[4] / s[0]))
        for i in range(5):
            tot[task][i] += s[i]
    for task in D.TASKS:
        s = tot.get(task)
        if s:
            print("| **all** | %s | %d | %d | %d | %d | %.1f | %d | %.1f |" %
                  (task, s[0], s[1], s[2], s[3], 100.0 * s[3] / s[0], s[4], 100.0 * s[4] / s[0]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarvind")
    ap.add_argument("--gen")
    ap.add_argument("--test-seeds", type=int, nargs="*", default=[5, 6])
    ap.add_argument("--holdout", default="attacked")
    ap.add_argument("--hard")
    ap.add_argument("--hardfw", default="/tmp/approx_frameworks")
    ap.add_argument("--hard-budget", type=float, default=10.0)
    ap.add_argument("--shared")
    ap.add_argument("--bench", default="/work/shared/benchmarks")
    ap.add_argument("--budget", type=float, default=1.0)
    ap.add_argument("--sample", type=int, default=4)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--cache", default="/tmp/approx_table_cache")
    ap.add_argument("--model", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src",
                                                    "approx", "model.inc"))
    a = ap.parse_args()
    os.makedirs(a.cache, exist_ok=True)

    if a.gen:
        model = D.load_model(a.model)
        out = collections.defaultdict(lambda: [0] * 5)
        for name, _ in D.frameworks(a.gen):
            if D.seed_of(name) not in a.test_seeds and D.family_of(name) != a.holdout:
                continue
            path = os.path.join(a.gen, name + ".apx")
            fam = D.family_of(name) + (" (held out)" if D.family_of(name) == a.holdout else "")
            probes = {}
            for what in ("DC-CO", "attacked", "DC-ST", "DS-ST"):
                ppath = os.path.join(a.gen, "%s.%s.labels" % (name, what))
                if os.path.exists(ppath):
                    probes[what] = D.read_labels(ppath)
            for task in D.TASKS:
                lpath = os.path.join(a.gen, "%s.%s.labels" % (name, task))
                if not os.path.exists(lpath):
                    continue
                table = model_table(a.tarvind, path, task, a.cache)
                for arg, yes in D.read_labels(lpath).items():
                    ans, exact = answer_offline(table, arg, task, probes, model)
                    row(out, (fam, task), yes, ans, exact, table[0][arg][0])
        show("Generated frameworks left out of training, guesser alone (seeds %s; family %s)" %
             (" ".join(map(str, a.test_seeds)), a.holdout), out)

    if a.hard:
        # Through the binary, as the fallback runs: grounded labelling, walk,
        # the admissible probe and the model, no exact engine.
        qs = [q for q in D.hard_questions(a.hard, None) if q[5] >= 5]

        def ask_hard(q):
            fam, name, task, arg, yes, _ = q
            path = os.path.join(a.hardfw, name + ".i23")
            t0 = time.time()
            r = subprocess.run([a.tarvind, "-p", task, "-f", path, "-a", arg, "--approx", str(a.hard_budget),
                                "--approx-engine", "off", "-d", "1"], capture_output=True, text=True)
            wall = time.time() - t0
            lab = model_table(a.tarvind, path, task, a.cache)[0][arg][0]
            return q, r.stdout.strip() == "YES", "approx: exact" in r.stderr, lab, wall

        out = collections.defaultdict(lambda: [0] * 5)
        slowest = 0.0
        with ThreadPoolExecutor(a.jobs) as pool:
            for (fam, name, task, arg, yes, _), ans, exact, lab, wall in pool.map(ask_hard, qs):
                row(out, (fam, task), yes, ans, exact, lab)
                slowest = max(slowest, wall)
        show("Hard generated questions (exact engine 5 s or more), guesser alone "
             "(--approx %g --approx-engine off; slowest run %.2f s)" % (a.hard_budget, slowest), out)

    if a.shared:
        paths = {}
        with open(os.path.join(a.bench, "MANIFEST.tsv")) as f:
            head = f.readline().rstrip("\n").split("\t")
            for line in f:
                r = dict(zip(head, line.rstrip("\n").split("\t")))
                p = os.path.join(a.bench, r["path"])
                paths[r["family"] + "__" + os.path.basename(p).rsplit(".", 1)[0]] = p
        entries = []  # per framework and task
        for name, fpath in D.frameworks(a.shared):
            rows, _, stable, _ = D.read_features(fpath)
            all_decided = all(l != "UNDEC" for l, _ in rows.values())
            for task in D.TASKS:
                lpath = os.path.join(a.shared, "%s.%s.labels" % (name, task))
                if not os.path.exists(lpath):
                    continue
                labels = D.read_labels(lpath)
                e = {"key": (D.family_of(name), task), "n": 0, "decided": 0, "base": 0, "open": [],
                     "asked": 0, "exact": 0, "right": 0}
                for arg, yes in labels.items():
                    lab, f = rows[arg]
                    e["n"] += 1
                    e["base"] += (lab == "IN") == yes
                    if D.exact_rule(task, lab, all_decided, stable, f[13] > 0.5) is not None:
                        e["decided"] += 1
                    else:
                        e["open"].append(arg)
                rng = random.Random(name + task)
                e["ask"] = [(paths[name], task, arg, labels[arg])
                            for arg in rng.sample(e["open"], min(a.sample, len(e["open"])))]
                entries.append(e)

        def ask(job):
            path, task, arg, yes = job
            r = subprocess.run([a.tarvind, "-p", task, "-f", path, "-a", arg, "--approx", str(a.budget),
                                "-d", "1"], capture_output=True, text=True)
            return r.stdout.strip() == ("YES" if yes else "NO"), "approx: exact" in r.stderr

        with ThreadPoolExecutor(a.jobs) as pool:
            for e in entries:
                e["futures"] = [pool.submit(ask, j) for j in e["ask"]]
            for e in entries:
                for fu in e["futures"]:
                    right, exact = fu.result()
                    e["asked"] += 1
                    e["right"] += right
                    e["exact"] += exact
        print("\n### Shared benchmarks, --approx %g (open questions sampled: %d per framework and task)\n" %
              (a.budget, a.sample))
        print("| family | task | questions | decided by the rules | open | asked | asked: exact | asked: right |"
              " right % (est.) | baseline % |")
        print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
        agg = collections.OrderedDict()
        for e in sorted(entries, key=lambda e: e["key"]):
            g = agg.setdefault(e["key"], [0, 0, 0, 0, 0, 0, 0.0, 0])
            rate = e["right"] / e["asked"] if e["asked"] else 1.0
            for i, v in enumerate([e["n"], e["decided"], len(e["open"]), e["asked"], e["exact"], e["right"],
                                   e["decided"] + rate * len(e["open"]), e["base"]]):
                g[i] += v
        total = [0, 0.0]
        for (fam, task), g in agg.items():
            total[0] += g[0]
            total[1] += g[6]
            print("| %s | %s | %d | %d | %d | %d | %d | %d | %.2f | %.1f |" %
                  (fam, task, g[0], g[1], g[2], g[3], g[4], g[5], 100.0 * g[6] / g[0], 100.0 * g[7] / g[0]))
        print("\nAll shared questions: %d; right (est.): %.2f%%" % (total[0], 100.0 * total[1] / max(1, total[0])))

if __name__ == "__main__":
    main()
