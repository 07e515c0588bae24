#!/usr/bin/env python3
"""Writes generated frameworks for engine comparisons, laid out as the shared
benchmarks are (DIR/instances/FAMILY/NAME.apx) with a cases table
DIR/cases.tsv that engines.sh reads with -r (no reference times).

usage: gen_families.py DIR [SIZE ...]   (default sizes 1000 5000 20000)
Families (for the scaling families: bench/families.py): pa (preferential attachment, 3 attacks per new argument, random
direction), random (4 random attacks per argument, 1% self-attacks),
sccchain (directed 5-cycles, each attacking the next), stable (mutually
attacking pairs, each attacked from the previous one: N/2 + 1 stable
extensions, all undecided by the grounded labelling), ba (Barabasi-Albert,
2 edges per new argument, each one attack of random direction or, one time
in three, mutual), grid (a square grid, each edge as in ba).
"""
import os
import random
import sys

TASKS = ["DC-CO", "DC-PR", "DS-PR", "SE-PR", "DC-ST", "DS-ST", "SE-ST"]


def pa(n, rng):
    atts, ends = [], [0, 1]
    atts.append((0, 1))
    for v in range(2, n):
        for u in {rng.choice(ends) for _ in range(3)}:
            atts.append((v, u) if rng.random() < 0.5 else (u, v))
            ends += [u, v]
    return atts


def rand(n, rng):
    atts = [(a, rng.randrange(n)) for a in range(n) for _ in range(4)]
    atts += [(a, a) for a in range(n) if rng.random() < 0.01]
    return atts


def sccchain(n, _):
    atts = []
    for s in range(0, n - n % 5, 5):
        atts += [(s + i, s + (i + 1) % 5) for i in range(5)]
        if s + 5 < n - n % 5:
            atts.append((s + 4, s + 5))
    return atts


def stable(n, _):
    atts = []
    for s in range(0, n - 1, 2):
        atts += [(s, s + 1), (s + 1, s)]
        if s + 2 < n - 1:
            atts.append((s + 1, s + 2))
    return atts


def edge(u, v, rng):
    r = rng.random()
    if r < 1 / 3:
        return [(u, v), (v, u)]
    return [(u, v)] if r < 2 / 3 else [(v, u)]


def ba(n, rng):
    atts, ends = edge(0, 1, rng), [0, 1]
    for v in range(2, n):
        for u in {rng.choice(ends) for _ in range(2)}:
            atts += edge(u, v, rng)
            ends += [u, v]
    return atts


def grid(n, rng):
    w = max(1, int(n ** 0.5))
    atts = []
    for v in range(n):
        if (v + 1) % w and v + 1 < n:
            atts += edge(v, v + 1, rng)
        if v + w < n:
            atts += edge(v, v + w, rng)
    return atts


def main():
    out = sys.argv[1]
    sizes = [int(x) for x in sys.argv[2:]] or [1000, 5000, 20000]
    rows = ["family\tinstance\ttask\targ\tfastest_solver_s\tsearch_s"]
    for fam, make in [("pa", pa), ("random", rand), ("sccchain", sccchain), ("stable", stable),
                      ("ba", ba), ("grid", grid)]:
        os.makedirs(f"{out}/instances/{fam}", exist_ok=True)
        for n in sizes:
            rng = random.Random(n)
            atts = make(n, rng)
            name = f"{fam}_{n}"
            with open(f"{out}/instances/{fam}/{name}.apx", "w") as f:
                f.writelines(f"arg(a{i}).\n" for i in range(n))
                f.writelines(f"att(a{x},a{y}).\n" for x, y in atts)
            query = f"a{n // 2}"
            for t in TASKS:
                rows.append(f"{fam}\t{name}\t{t}\t{query if t[:2] in ('DC', 'DS') else ''}\t-\t-")
    with open(f"{out}/cases.tsv", "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
