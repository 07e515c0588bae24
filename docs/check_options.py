#!/usr/bin/env python3
"""Every option that `tarvind --help` names has its place in the manual
page docs/man/tarvind.rst: a section (``-p TASK`` heading) or an entry of
the informational forms (``--help``).

usage: check_options.py TARVIND MAN_RST
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w'-])(--?[A-Za-z][\w-]*)")


def main():
    tarvind, man = sys.argv[1], sys.argv[2]
    helptext = subprocess.run([tarvind, "--help"], capture_output=True, text=True, check=True).stdout
    options = sorted(set(OPTION.findall(helptext)))
    with open(man, encoding="utf-8") as f:
        documented = set(re.findall(r"^``(--?[A-Za-z][\w-]*)[ `]", f.read(), re.M))
    missing = [o for o in options if o not in documented]
    if missing:
        print(f"{man}: no section for {', '.join(missing)} (named by tarvind --help)")
        return 1
    print(f"{len(options)} options of --help, each with its place in {man}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
