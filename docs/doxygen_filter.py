#!/usr/bin/env python3
"""Doxygen input filter: the public headers comment in plain // and /* */
style; this makes Doxygen read those comments as documentation, without
changing the headers.

- the file's opening comment becomes its \\file block;
- a // comment line before a declaration becomes /// (not one over a
  preprocessor line);
- a trailing // or /* */ comment after a declaration ends (`;` or `,`)
  becomes ///< or /**< */.
"""
import re
import sys

TRAILING_LINE = re.compile(r"([;,])(\s*)// ?(.*)$")
TRAILING_BLOCK = re.compile(r"([;,])(\s*)/\* ?(.*?)\s*\*/\s*$")


def before_directive(lines, k):
    """Whether the comment at line k stands over a preprocessor line (a
    macro's guard, not a declaration)."""
    while k < len(lines) and lines[k].lstrip().startswith("//"):
        k += 1
    return k < len(lines) and lines[k].lstrip().startswith("#")


def filtered(lines):
    out, i = [], 0
    # The opening comment: the file's \file block.
    if lines and lines[0].startswith("//"):
        out.append("/// \\file")
        while i < len(lines) and lines[i].startswith("//"):
            out.append("///" + lines[i][2:])
            i += 1
    elif lines and lines[0].startswith("/*"):
        out.append("/** \\file")
        out.append(" *" + lines[0][2:])
        i = 1
    rest = lines[i:]
    for k, line in enumerate(rest):
        stripped = line.lstrip()
        if stripped.startswith("//") and not stripped.startswith("///") and not before_directive(rest, k):
            line = line[: len(line) - len(stripped)] + "///" + stripped[2:]
        else:
            line = TRAILING_LINE.sub(r"\1\2///< \3", line)
            line = TRAILING_BLOCK.sub(r"\1\2/**< \3 */", line)
        out.append(line)
    return out


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    sys.stdout.write("\n".join(filtered(text.split("\n"))))
