#!/usr/bin/env python3
"""What makes a framework hard for the SAT engine, measured without it: the
grounded labelling (IN, OUT, UNDEC counts) and the strongly connected
components of the undecided part (how many, the largest ones, attacks
inside the largest), on an ICCMA 2023 file.

usage: attacked_profile.py FILE.i23
e.g.   python3 bench/families.py attacked 100000 -o /tmp/att.i23 && python3 bench/attacked_profile.py /tmp/att.i23
"""
import sys
from collections import Counter


def read(path):
    n, att = 0, []
    with open(path) as f:
        for line in f:
            if line.startswith("p af"):
                n = int(line.split()[2])
            elif line.strip() and line[0] != "#":
                a, b = line.split()
                att.append((int(a) - 1, int(b) - 1))
    return n, att


def grounded(n, att):
    attackers = [[] for _ in range(n)]
    targets = [[] for _ in range(n)]
    for a, b in att:
        attackers[b].append(a)
        targets[a].append(b)
    lab = [0] * n  # 1 IN, -1 OUT
    alive = [len(attackers[v]) for v in range(n)]
    work = [v for v in range(n) if alive[v] == 0]
    for v in work:
        lab[v] = 1
    while work:
        v = work.pop()
        for t in targets[v]:
            if lab[t] == 0:
                lab[t] = -1
                for u in targets[t]:
                    if lab[u] == 0:
                        alive[u] -= 1
                        if alive[u] == 0:
                            lab[u] = 1
                            work.append(u)
    return lab, targets


def sccs(n, targets, keep):
    index, low, on, comp = [-1] * n, [0] * n, [False] * n, [-1] * n
    stack, sizes, counter = [], [], 0
    for root in range(n):
        if not keep[root] or index[root] >= 0:
            continue
        dfs = [(root, 0)]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on[root] = True
        while dfs:
            v, k = dfs[-1]
            succ = targets[v]
            while k < len(succ) and not keep[succ[k]]:
                k += 1
            if k < len(succ):
                dfs[-1] = (v, k + 1)
                w = succ[k]
                if index[w] < 0:
                    index[w] = low[w] = counter
                    counter += 1
                    stack.append(w)
                    on[w] = True
                    dfs.append((w, 0))
                elif on[w]:
                    low[v] = min(low[v], index[w])
                continue
            dfs.pop()
            if dfs:
                u = dfs[-1][0]
                low[u] = min(low[u], low[v])
            if low[v] == index[v]:
                size = 0
                while True:
                    w = stack.pop()
                    on[w] = False
                    comp[w] = len(sizes)
                    size += 1
                    if w == v:
                        break
                sizes.append(size)
    return sizes, comp


def main():
    n, att = read(sys.argv[1])
    lab, targets = grounded(n, att)
    c = Counter(lab)
    print(f"arguments {n} attacks {len(att)} grounded IN {c[1]} OUT {c[-1]} UNDEC {c[0]}")
    keep = [l == 0 for l in lab]
    sizes, comp = sccs(n, targets, keep)
    top = sorted(sizes, reverse=True)[:5]
    big = sizes.index(top[0]) if top else -1
    inside = sum(1 for a, b in att if keep[a] and keep[b] and comp[a] == big and comp[b] == big)
    print(f"undecided components {len(sizes)} largest {top} attacks inside the largest {inside}"
          f" ({inside / max(top[0], 1):.2f} per argument)" if top else "no undecided part")


if __name__ == "__main__":
    main()
