#!/usr/bin/env python3
"""The dynamic workload of bench/dynamic_bench.c through the Python module
(tarvind.AFSolver, the IPAFAIR Python interface), on the same seeded
sequence, so its digest must equal the C harness's "inc" line.

    PYTHONPATH=build/python bench/dynamic.py FILE.af [SEED]
    PYTHONPATH=build/python bench/dynamic.py --accepted FILE.apx [SEM] [MODE]
"""
import os
import sys
import time

import tarvind

MASK = (1 << 64) - 1
ROUNDS, CHANGES, QUERIES = int(os.environ.get("DYNAMIC_BENCH_ROUNDS", 64)), 32, 16


class Rng:  # splitmix64, as in dynamic_bench.c
    def __init__(self, seed):
        self.s = seed & MASK

    def below(self, n):
        self.s = (self.s + 0x9E3779B97F4A7C15) & MASK
        z = self.s
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return (z ^ (z >> 31)) % n


def read_i23(path):
    n, atts = 0, []
    with open(path) as f:
        for line in f:
            if line.startswith("p"):
                n = int(line.split()[2])
            elif line.strip() and not line.startswith("#"):
                a, b = line.split()
                atts.append((int(a) - 1, int(b) - 1))
    return n, atts


def workload(path, seed):
    n, atts = read_i23(path)
    out = [[] for _ in range(n)]
    inn = [[] for _ in range(n)]
    for a, b in atts:
        out[a].append(b)
        inn[b].append(a)
    t0 = time.monotonic()
    rng = Rng(seed)
    order = list(range(n))
    for i in range(n - 1, 0, -1):
        j = rng.below(i + 1)
        order[i], order[j] = order[j], order[i]
    role = [0] * n
    for i, a in enumerate(order):
        role[a] = 0 if 3 * i < n else 1 if 3 * i < 2 * n else 2
    present = [r != 2 for r in role]
    s = tarvind.AFSolver("CO")
    for a in range(n):
        if present[a]:
            s.add_argument(a + 1)
    for a, b in atts:
        if present[a] and present[b]:
            s.add_attack(a + 1, b + 1)
    solvers = {"CO": s}
    # One AFSolver per semantics, kept in step: the interface fixes the
    # semantics at construction.
    for sigma in ("ST", "PR"):
        t = tarvind.AFSolver(sigma)
        for a in range(n):
            if present[a]:
                t.add_argument(a + 1)
        for a, b in atts:
            if present[a] and present[b]:
                t.add_attack(a + 1, b + 1)
        solvers[sigma] = t
    tasks = [("CO", False), ("ST", False), ("ST", True), ("PR", True)]
    digest, yes = 1469598103934665603, 0
    for _ in range(ROUNDS):
        for _ in range(CHANGES):
            absent = sum(1 for a in range(n) if not present[a])
            deletable = sum(1 for a in range(n) if present[a] and role[a] != 0)
            add = deletable == 0 or (absent > 0 and rng.below(2) == 0)
            pool = [a for a in range(n) if not present[a]] if add else \
                [a for a in range(n) if present[a] and role[a] != 0]
            if not pool:
                continue
            x = pool[rng.below(len(pool))]
            for t in solvers.values():
                if add:
                    t.add_argument(x + 1)
                    for y in out[x]:
                        if present[y] or y == x:
                            t.add_attack(x + 1, y + 1)
                    for y in inn[x]:
                        if present[y] and y != x:
                            t.add_attack(y + 1, x + 1)
                else:
                    t.del_argument(x + 1)
            present[x] = add
        for _ in range(QUERIES):
            pool = [a for a in range(n) if present[a]]
            task = rng.below(4)
            a = pool[rng.below(len(pool))]
            sigma, sceptical = tasks[task]
            t = solvers[sigma]
            ans = t.solve_skept([a + 1]) if sceptical else t.solve_cred([a + 1])
            yes += ans
            digest = ((digest ^ int(ans)) * 1099511628211) & MASK
    sec = time.monotonic() - t0
    print(f"python\t{sec:.3f}\t{yes}/{ROUNDS * QUERIES} yes\t{digest:016x}")


def accepted(path, sem, mode):
    t0 = time.monotonic()
    af = tarvind.Framework.from_file(path)
    acc = tarvind.accepted(af, sem, mode)
    sec = time.monotonic() - t0
    print(f"accepted\t{sem}\t{mode}\t{sec:.3f}\t{sum(acc.values())}/{len(acc)} yes")


if __name__ == "__main__":
    if sys.argv[1] == "--accepted":
        accepted(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "PR",
                 sys.argv[4] if len(sys.argv) > 4 else "credulous")
    else:
        workload(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)
