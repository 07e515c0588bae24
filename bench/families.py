#!/usr/bin/env python3
"""One seeded generator of the random families the scaling and approximation
benchmarks use.

usage: families.py FAMILY N [--seed S] [--apx] [-o FILE]

Families (n arguments, no self-attacks, no repeated attacks):
  sparse     each argument attacks 1-3 others, drawn uniformly
  symmetric  1.5 n distinct pairs drawn uniformly, each attacking both ways
  attacked   each argument is attacked by 1-3 others, drawn uniformly
  regular3   each argument attacks exactly 3 others, drawn uniformly
  chorded    a chain i -> i+1, with a chord i -> i+7 for i = 1, 1001, 2001, ...

Writes the ICCMA 2023 format (arguments 1..n) to stdout or FILE; --apx writes
APX with argument aI for argument I. The same family, size and seed always
give the same file.
"""
import argparse
import random
import sys


def others(rng, n, a, k):
    """k distinct arguments other than a, drawn uniformly."""
    got = set()
    while len(got) < k:
        b = rng.randrange(1, n + 1)
        if b != a:
            got.add(b)
    return sorted(got)


def attacks(family, n, rng):
    if family == "sparse":
        for a in range(1, n + 1):
            for b in others(rng, n, a, min(n - 1, rng.randint(1, 3))):
                yield a, b
    elif family == "regular3":
        for a in range(1, n + 1):
            for b in others(rng, n, a, min(n - 1, 3)):
                yield a, b
    elif family == "attacked":
        for b in range(1, n + 1):
            for a in others(rng, n, b, min(n - 1, rng.randint(1, 3))):
                yield a, b
    elif family == "symmetric":
        want = min(n * 3 // 2, n * (n - 1) // 2)
        pairs = set()
        while len(pairs) < want:
            a, b = rng.randrange(1, n + 1), rng.randrange(1, n + 1)
            if a != b:
                pairs.add((min(a, b), max(a, b)))
        for a, b in sorted(pairs):
            yield a, b
            yield b, a
    elif family == "chorded":
        for a in range(1, n):
            yield a, a + 1
        for a in range(1, n - 6, 1000):
            yield a, a + 7
    else:
        raise SystemExit("unknown family %r" % family)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("family", choices=["sparse", "symmetric", "attacked", "regular3", "chorded"])
    ap.add_argument("n", type=int)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--apx", action="store_true")
    ap.add_argument("-o", dest="out")
    a = ap.parse_args()
    if a.n < 1:
        raise SystemExit("N must be at least 1")
    rng = random.Random("%s/%d/%d" % (a.family, a.n, a.seed))
    out = open(a.out, "w") if a.out else sys.stdout
    w = out.write
    if a.apx:
        w("".join("arg(a%d).\n" % i for i in range(1, a.n + 1)))
        line = "att(a%d,a%d).\n"
    else:
        w("p af %d\n" % a.n)
        line = "%d %d\n"
    buf = []
    for pair in attacks(a.family, a.n, rng):
        buf.append(line % pair)
        if len(buf) >= 65536:
            w("".join(buf))
            buf.clear()
    w("".join(buf))
    if a.out:
        out.close()


if __name__ == "__main__":
    main()
