#!/usr/bin/env python3
"""Writes, in the 2023 format, the family x_i <-> y_i, x_i -> a (i = 1..K),
a <-> b, a -> c, b -> c, c -> d: 2^K + 1 preferred extensions, every one
holding d (the last argument) and one of a and b.

usage: ds_pairs.py K [-o FILE]    then: tarvind -p DS-PR -f FILE -a 2K+4 -d 1
"""
import sys


def main():
    k = int(sys.argv[1])
    a, b, c, d = 2 * k + 1, 2 * k + 2, 2 * k + 3, 2 * k + 4
    lines = [f"p af {d}"]
    for i in range(1, k + 1):
        lines += [f"{2 * i - 1} {2 * i}", f"{2 * i} {2 * i - 1}", f"{2 * i - 1} {a}"]
    lines += [f"{a} {b}", f"{b} {a}", f"{a} {c}", f"{b} {c}", f"{c} {d}"]
    text = "\n".join(lines) + "\n"
    if sys.argv[2:3] == ["-o"]:
        with open(sys.argv[3], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
