"""What every part of the lab shares: its errors, warnings and names."""
import os
import re
import sys

# The lab's own folder (bench/ in the source tree, PREFIX/share/tarvind once
# installed); the launcher beside the package is what workers start.
HERE = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
LAUNCHER = os.path.join(HERE, "race")
TASK_RE = re.compile(r"^[A-Z]{2}-[A-Z0-9]+$")
FORMATS = {".apx": "apx", ".tgf": "tgf", ".af": "i23", ".i23": "i23", ".aba": "aba"}
COMPRESSED = (".gz", ".xz", ".bz2")  # tarvind reads these by itself
NAME_RE = re.compile(r"^[A-Za-z0-9_.+-]+$")
NA = "n/a"          # a case its configuration does not serve, never run
MEMOUT = "memout"   # killed past the memory limit: counted as a timeout, shown apart




def kind_of(fmt):
    """The kind of framework a format holds: "aba" or "af"."""
    return "aba" if fmt == "aba" else "af"


def task_label(task, fmt):
    """A task as tables show it: ABA tasks share names with AF tasks but
    not their meaning, so they are kept apart."""
    return task + " (ABA)" if fmt == "aba" else task


class UsageError(Exception):
    pass


def warn(msg):
    sys.stderr.write("race: %s\n" % msg)
