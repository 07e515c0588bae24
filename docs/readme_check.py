#!/usr/bin/env python3
"""Runs the commands of README.md as a user would, so that they stay true.

usage: readme_check.py [--here | --clone DIR] [--print] [README]

Every fenced block whose info string is `sh` is a command block and
every `python` block a program; both run in README order in one bash
session (`set -euo pipefail`, so state such as an exported PATH carries
over), python blocks with PYTHONPATH=build/python, each after the python
blocks before it (a later block goes on with their names, as in one
interpreter session). A block whose info
string carries the word `example` (```sh example) is shown to the reader
only: it needs something a plain clone has not (a venv, another machine)
or repeats a CI step. Blocks of other languages (cpp, c, plain) are
fragments and are not run.

By default the commands run in a fresh clone of HEAD in a scratch folder
(deleted afterwards unless --clone names it); --here runs them in the
current tree, as CI does in its own fresh clone. --print writes the script
instead of running it.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(.*)$")
# The set-up line's package install: skipped when every package is there
# already, so that a machine with them all needs no package mirror.
APT = re.compile(r"apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ([^&]+?) &&")


def skip_installed(body):
    def check(m):
        pkgs = m.group(1).split()
        return ("{ dpkg -s %s >/dev/null 2>&1 || { %s; }; } &&" % (
            " ".join(pkgs), m.group(0)[:-3].strip()))
    return APT.sub(check, body)


def blocks(text):
    """(info words, body, first line number) of each fenced block."""
    out, lines, i = [], text.split("\n"), 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        info, start, body = m.group(1).split(), i + 1, []
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        out.append((info, "\n".join(body), start))
        i += 1
    return out


def script(text, name):
    parts, python = ["set -euo pipefail"], []
    for info, body, line in blocks(text):
        if not info or "example" in info[1:]:
            continue
        where = f"{name}:{line}"
        if info[0] == "sh":
            parts.append(f"echo {shlex.quote('== ' + where)}")
            parts.append(skip_installed(body))
        elif info[0] == "python":
            parts.append(f"echo {shlex.quote('== ' + where + ' (python)')}")
            python.append(body)
            parts.append("PYTHONPATH=build/python python3 - <<'TARVIND_README_PY'\n" + "\n".join(python) +
                         "\nTARVIND_README_PY")
    return "\n".join(parts) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("readme", nargs="?", default="README.md")
    ap.add_argument("--here", action="store_true", help="run in the current tree")
    ap.add_argument("--clone", metavar="DIR", help="clone into DIR (kept) instead of a scratch folder")
    ap.add_argument("--print", action="store_true", help="print the script, run nothing")
    a = ap.parse_args()
    with open(a.readme, encoding="utf-8") as f:
        sh = script(f.read(), os.path.basename(a.readme))
    if a.print:
        sys.stdout.write(sh)
        return 0
    if a.here:
        return report(a.readme, subprocess.call(["bash", "-c", sh]))
    root = subprocess.check_output(["git", "rev-parse", "--show-toplevel"], text=True).strip()
    rel = os.path.relpath(os.path.abspath(a.readme), root)
    with tempfile.TemporaryDirectory(prefix="tarvind-readme-") as scratch:
        clone = a.clone or os.path.join(scratch, "tarvind")
        subprocess.check_call(["git", "clone", "-q", root, clone])
        rc = subprocess.call(["bash", "-c", sh], cwd=os.path.join(clone, os.path.dirname(rel)))
    return report(a.readme, rc)


def report(readme, rc):
    print(f"readme_check: {readme}: {'all commands ran' if rc == 0 else 'a command failed, status ' + str(rc)}")
    return rc


if __name__ == "__main__":
    sys.exit(main())
