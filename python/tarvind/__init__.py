"""Abstract argumentation on tarvind's incremental SAT engine.

A :class:`Framework` holds arguments (str or int names) and attacks, and answers
the ICCMA tasks as methods::

    >>> import tarvind
    >>> af = tarvind.Framework([("a", "b"), ("b", "a"), ("b", "c")])
    >>> sorted(sorted(e) for e in af.extensions("PR"))
    [['a', 'c'], ['b']]
    >>> af.credulous("c", "st")[0]
    True

Semantics are the ICCMA codes AD, CO, PR, ST, GR, SST, STG and ID, in any letter
case. The queries are also module functions (``tarvind.extensions(af, "PR")``).
:class:`AbaFramework` is flat assumption-based argumentation, :class:`AFSolver`
the IPAFAIR interface of the ICCMA dynamic track. Every failure of content is a
:class:`Error` (a ValueError); long calls release the interpreter's lock, stop on
Ctrl-C and take ``timeout=`` (seconds, TimeoutError). Use each object from one
thread at a time.
"""
from typing import Union

from ._tarvind import (
    AbaFramework,
    AFSolver,
    Error,
    ExtensionIterator,
    Framework,
    accepted,
    credulous,
    extensions,
    sceptical,
    some_extension,
    __version__,
)

# A name of an argument or atom.
Name = Union[str, int]
# A semantics code: "AD", "CO", "PR", "ST", "GR", "SST", "STG" or "ID", in any letter case.
Semantics = str

__all__ = [
    "Name",
    "Semantics",
    "AbaFramework",
    "AFSolver",
    "Error",
    "ExtensionIterator",
    "Framework",
    "accepted",
    "credulous",
    "extensions",
    "sceptical",
    "some_extension",
    "__version__",
]


# The classes are the package's: help(), reprs and pickles name them tarvind.X.
for _cls in (AbaFramework, AFSolver, Error, ExtensionIterator, Framework):
    _cls.__module__ = "tarvind"
del _cls


def _register_with_ipafair() -> None:
    """Makes AFSolver a virtual subclass of the dynamic track's abstract AFSolver
    (module ipafair) when that module is importable, so harnesses that check
    isinstance() take it."""
    try:
        import ipafair  # type: ignore  # the harness's module, untyped when present
    except Exception:  # absent, or some other module of that name that fails
        return
    base = getattr(ipafair, "AFSolver", None)
    if base is not None and hasattr(base, "register"):
        base.register(AFSolver)


_register_with_ipafair()
