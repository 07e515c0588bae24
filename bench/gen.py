#!/usr/bin/env python3
"""Generates benchmark frameworks in APX (and matching prediction files).

  gen.py random N K [--self RATE] [--seed S] [-o FILE]
      N arguments a0..a{N-1}; each attacks K distinct others chosen at
      random, and itself with probability RATE.
  gen.py chain N [--towards lower|higher] [-o FILE]
      a{i} attacks a{i-1} (lower) or a{i+1} (higher).
  gen.py pred FILE.apx [--yes RATE] [--seed S] [-o FILE]
      one "name,LABEL,probability;" line per argument of FILE.apx, in file
      order, for runs with -pred.

random and chain take --i23 to write the same framework in the ICCMA 2023
format instead (a{i} becomes argument i+1). Output goes to stdout unless -o
is given. The same arguments and seed always
give the same file.
"""
import argparse
import random
import sys


def random_af(n, k, self_rate, rng):
    k = min(k, n - 1) if n > 1 else 0
    lines = ["arg(a%d)." % i for i in range(n)]
    for i in range(n):
        if rng.random() < self_rate:
            lines.append("att(a%d,a%d)." % (i, i))
        # Sample from the others only, so K really is the out-degree.
        for j in rng.sample(range(n - 1), k):
            lines.append("att(a%d,a%d)." % (i, j if j < i else j + 1))
    return lines


def chain_af(n, towards):
    lines = ["arg(a%d)." % i for i in range(n)]
    if towards == "lower":
        lines += ["att(a%d,a%d)." % (i, i - 1) for i in range(1, n)]
    else:
        lines += ["att(a%d,a%d)." % (i, i + 1) for i in range(n - 1)]
    return lines


def apx_names(path):
    # Same rule as the solver's reader: keyword "arg" right before the first
    # "(", name up to the first ")".
    names = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            p = line.find("(")
            if p < 0 or line[:p] != "arg":
                continue
            q = line.find(")")
            names.append(line[p + 1:q] if q >= 0 else line[p + 1:])
    return names


def to_i23(lines):
    # The generators name arguments a0..a{N-1} and declare them first.
    n = sum(1 for l in lines if l.startswith("arg("))
    out = ["p af %d" % n]
    for l in lines:
        if l.startswith("att("):
            x, y = l[4:-2].split(",")
            out.append("%d %d" % (int(x[1:]) + 1, int(y[1:]) + 1))
    return out


def pred_lines(names, yes_rate, rng):
    out = []
    for name in names:
        label = "YES" if rng.random() < yes_rate else "NO"
        out.append("%s,%s,%.4f;" % (name, label, rng.random()))
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="kind", required=True)

    r = sub.add_parser("random")
    r.add_argument("n", type=int)
    r.add_argument("k", type=int, help="attacks per argument")
    r.add_argument("--self", dest="self_rate", type=float, default=0.0)
    r.add_argument("--seed", type=int, default=1)

    c = sub.add_parser("chain")
    c.add_argument("n", type=int)
    c.add_argument("--towards", choices=["lower", "higher"], default="lower")

    p = sub.add_parser("pred")
    p.add_argument("apx")
    p.add_argument("--yes", dest="yes_rate", type=float, default=0.5)
    p.add_argument("--seed", type=int, default=1)

    for s in (r, c, p):
        s.add_argument("-o", "--output")
    for s in (r, c):
        s.add_argument("--i23", action="store_true", help="write the ICCMA 2023 format")
    a = ap.parse_args(argv)

    if a.kind == "random":
        if a.n < 0 or a.k < 0:
            ap.error("n and k must be non-negative")
        lines = random_af(a.n, a.k, a.self_rate, random.Random(a.seed))
    elif a.kind == "chain":
        if a.n < 0:
            ap.error("n must be non-negative")
        lines = chain_af(a.n, a.towards)
    else:
        lines = pred_lines(apx_names(a.apx), a.yes_rate, random.Random(a.seed))

    if a.kind != "pred" and a.i23:
        lines = to_i23(lines)
    text = "".join(l + "\n" for l in lines)
    if a.output:
        with open(a.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
