"""Framework to and from networkx, and its drawing for notebooks (Graphviz's
dot when installed). networkx is imported only when asked for."""
import shutil
import subprocess
from typing import Any, Optional

# Above this many arguments a notebook gets the repr: dot takes long, and a
# drawing that large shows little.
SVG_MAX_ARGUMENTS = 200


def to_networkx(af: Any) -> Any:
    import networkx  # type: ignore  # optional: only this call needs it

    g = networkx.DiGraph()
    g.add_nodes_from(af.arguments())
    g.add_edges_from(af.attacks())
    return g


def from_networkx(graph: Any) -> Any:
    from ._tarvind import Framework

    edges = list(graph.edges())
    directed = getattr(graph, "is_directed", lambda: True)()
    if not directed:
        edges += [(b, a) for (a, b) in edges]
    return Framework(edges, list(graph.nodes()))


def _quoted(name: Any) -> str:
    text = str(name).replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return '"' + text + '"'


def dot_text(af: Any) -> str:
    lines = ["digraph framework {", "  node [shape=circle];"]
    lines += ["  " + _quoted(a) + ";" for a in af.arguments()]
    lines += ["  %s -> %s;" % (_quoted(a), _quoted(b)) for (a, b) in af.attacks()]
    return "\n".join(lines + ["}"]) + "\n"


def repr_svg(af: Any) -> Optional[str]:
    dot = shutil.which("dot")
    if dot is None or len(af) > SVG_MAX_ARGUMENTS:
        return None
    try:
        run = subprocess.run([dot, "-Tsvg"], input=dot_text(af).encode("utf-8"),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20)
    except (OSError, subprocess.SubprocessError):
        return None
    if run.returncode != 0:
        return None
    return run.stdout.decode("utf-8", "replace")
