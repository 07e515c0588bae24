#!/usr/bin/env python3
"""Random flat ABA frameworks in the ICCMA ABA format (stdlib only).

  aba_gen.py N [--ratio R] [--rules R] [--body B] [--share S] [--seed S] [-o FILE]
      N atoms; atoms 1..round(ratio*N) are assumptions, each with a contrary
      drawn from all N atoms (itself and other assumptions included). Every
      other atom heads 1..RULES rules (uniform), each with 1..BODY (uniform)
      distinct body atoms other than its head; a body atom is an assumption
      with probability SHARE (default: the share of assumptions among the
      other atoms, i.e. drawn uniformly), so cyclic rules occur.
  aba_gen.py grid DIR [--sizes 25,100,500,2000,5000] [--seed S]
      one file per point of the grid N x ratio {0.1,0.3} x rules {5,10} x
      body {5,10}, named aba_N_RATIO_RULES_BODY.aba.

The same arguments and seed always give the same file.
"""
import argparse
import os
import random
import sys


def generate(n, ratio, max_rules, max_body, share, rng):
    k = int(round(ratio * n))
    assumptions = list(range(1, k + 1))
    others = list(range(k + 1, n + 1))
    lines = ["p aba %d" % n]
    lines += ["a %d" % a for a in assumptions]
    lines += ["c %d %d" % (a, rng.randint(1, n)) for a in assumptions]
    for h in others:
        for _ in range(rng.randint(1, max_rules)):
            size = rng.randint(1, max_body)
            # Distinct atoms other than the head; fewer when too few exist.
            size = min(size, n - 1)
            body = set()
            tries = 0
            while len(body) < size and tries < 20 * size:
                tries += 1
                if share is None:
                    b = rng.randint(1, n - 1)
                    b = b if b < h else b + 1
                elif assumptions and (rng.random() < share or len(others) == 1):
                    b = rng.choice(assumptions)
                else:
                    b = rng.choice(others)
                    if b == h:
                        continue
                body.add(b)
            lines.append("r %d %s" % (h, " ".join(str(b) for b in sorted(body))))
    return "\n".join(lines) + "\n"


def main():
    argv = sys.argv[1:]
    if argv and argv[0] == "grid":
        p = argparse.ArgumentParser(prog="aba_gen.py grid")
        p.add_argument("dir")
        p.add_argument("--sizes", default="25,100,500,2000,5000")
        p.add_argument("--seed", type=int, default=1)
        a = p.parse_args(argv[1:])
        os.makedirs(a.dir, exist_ok=True)
        for n in [int(x) for x in a.sizes.split(",")]:
            for ratio in (0.1, 0.3):
                for rules in (5, 10):
                    for body in (5, 10):
                        rng = random.Random("%d/%d/%s/%d/%d" % (a.seed, n, ratio, rules, body))
                        path = os.path.join(a.dir, "aba_%d_%s_%d_%d.aba" % (n, ratio, rules, body))
                        with open(path, "w") as f:
                            f.write(generate(n, ratio, rules, body, None, rng))
        return
    p = argparse.ArgumentParser(prog="aba_gen.py", description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("n", type=int)
    p.add_argument("--ratio", type=float, default=0.1)
    p.add_argument("--rules", type=int, default=5)
    p.add_argument("--body", type=int, default=5)
    p.add_argument("--share", type=float, default=None)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("-o", dest="out")
    a = p.parse_args(argv)
    if a.n < 1 or a.rules < 1 or a.body < 1:
        p.error("N, --rules and --body must be positive")
    text = generate(a.n, a.ratio, a.rules, a.body, a.share, random.Random(a.seed))
    if a.out:
        with open(a.out, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
