#!/usr/bin/env python3
"""APX to the ICCMA 2023 format: arguments numbered 1..N in declaration
order, one "i j" line per attack.   apx_to_i23.py IN.apx OUT.af"""
import re
import sys


def main(src, dst):
    names, atts = {}, []
    with open(src) as f:
        for line in f:
            for kind, body in re.findall(r"(arg|att)\(([^)]*)\)", line):
                if kind == "arg":
                    names.setdefault(body.strip(), len(names) + 1)
                else:
                    a, b = (x.strip() for x in body.split(","))
                    atts.append((names[a], names[b]))
    with open(dst, "w") as f:
        f.write(f"p af {len(names)}\n")
        f.writelines(f"{a} {b}\n" for a, b in atts)


if __name__ == "__main__":
    main(*sys.argv[1:3])
