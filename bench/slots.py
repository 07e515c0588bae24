"""Recycled slots through the Python module: CYCLES add/delete cycles with a
fresh name each, on tarvind.AFSolver (fresh numbers) and on
tarvind.Framework (fresh str names), printing the resident memory (kB)
every quarter and the mean milliseconds of an edit-and-solve pair before
and after.

    PYTHONPATH=build/python python3 bench/slots.py [CYCLES [PAIRS [KIND]]]

KIND (AFSolver or Framework) runs one of them alone, in a process of its own
as bench/slots.sh does, so that one's memory does not show in the other's.
"""
import sys
import time

import tarvind

BASE = 50


def rss_kb():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def run(kind, cycles, count):
    if kind == "AFSolver":
        s = tarvind.AFSolver("PR")
        name = lambda i: i
        add, delete, att = s.add_argument, s.del_argument, s.add_attack
        ask = lambda a: s.solve_cred([a])
    else:
        s = tarvind.Framework([])
        name = lambda i: "a%d" % i
        add, delete, att = s.add_argument, s.remove_argument, s.add_attack
        ask = lambda a: tarvind.credulous(s, a, "PR")
    for a in range(1, BASE + 1):
        add(name(a))
    for a in range(1, BASE + 1):
        att(name(a), name(a % BASE + 1))
        if a % 3 == 0:
            att(name(a), name((a + 6) % BASE + 1))
    nxt = [BASE + 1]

    def pairs():
        t0 = time.perf_counter()
        for i in range(count):
            a = name(nxt[0])
            nxt[0] += 1
            add(a)
            att(a, name(1 + i % BASE))
            att(name(1 + (i * 7) % BASE), a)
            ask(name(1 + (i * 3) % BASE))
            delete(a)
        return (time.perf_counter() - t0) * 1000 / count

    before = pairs()
    print("%s\ncycles\trss_kb\n0\t%d" % (kind, rss_kb()))
    quarter = max(cycles // 4, 1)
    t0 = time.perf_counter()
    for i in range(1, cycles + 1):
        a = name(nxt[0])
        nxt[0] += 1
        add(a)
        att(a, name(1 + i % BASE))
        delete(a)
        if i % quarter == 0:
            print("%d\t%d" % (i, rss_kb()))
    cyc = (time.perf_counter() - t0) * 1e6 / max(cycles, 1)
    after = pairs()
    print("cycle_us\t%.3f\npair_ms_fresh\t%.4f\npair_ms_after\t%.4f" % (cyc, before, after))


def main():
    cycles = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    for kind in sys.argv[3:4] or ("AFSolver", "Framework"):
        run(kind, cycles, count)


if __name__ == "__main__":
    main()
