"""The package as Python users expect it: methods and functions agree with
the brute force (any letter case, max_count, lazy iteration), repr, ==,
copy, pickle, networkx, the notebook drawing, AFSolver as the dynamic
track's abstract class has it with both error modes, and docstrings and
stub that say what the module has."""
import ast
import copy
import os
import pickle
import random
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

import tarvind

from test_tarvind import SEMANTICS, brute_force

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STUB = os.path.join(os.path.dirname(tarvind.__file__), "_tarvind.pyi")

# The ICCMA 2025 dynamic track's abstract AFSolver (its ipafair.py): each
# method with its parameters after self.
IPAFAIR_METHODS = {
    "__init__": ["sigma", "af_file"],
    "__del__": [],
    "add_argument": ["arg"],
    "del_argument": ["arg"],
    "add_attack": ["source", "target"],
    "del_attack": ["source", "target"],
    "solve_cred": ["assumps"],
    "solve_skept": ["assumps"],
    "extract_witness": [],
}


def random_framework(rng, n, m):
    args = list(range(1, n + 1))
    return args, {(rng.randint(1, n), rng.randint(1, n)) for _ in range(m)}


def signature_of(obj):
    """The first docstring line: name(params) -> result."""
    return (obj.__doc__ or "").split("\n", 1)[0]


def parameters(signature):
    """Parameter names of a 'name(a: T, b: T = d, *, c: T = e) -> R' line, without self."""
    inside = signature[signature.index("(") + 1:signature.rindex(")")]
    parts, depth, cur = [], 0, ""
    for c in inside:
        depth += c in "[(" and 1 or c in "])" and -1 or 0
        if c == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += c
    names = [p.split(":")[0].split("=")[0].strip() for p in parts + [cur] if p.strip()]
    return [n for n in names if n not in ("self", "*")]


class Queries(unittest.TestCase):
    def test_methods_functions_and_iteration_against_brute_force(self):
        rng = random.Random(11)
        for run in range(10):
            args, atts = random_framework(rng, 3 + run % 4, 2 + run)
            af = tarvind.Framework(sorted(atts), args)
            want = brute_force(args, atts)
            for sem in SEMANTICS:
                exts = set(want[sem])
                for code in (sem, sem.lower(), sem.capitalize()):
                    self.assertEqual({frozenset(e) for e in af.extensions(code)}, exts, (run, code))
                self.assertEqual(sorted(map(sorted, af.extensions(sem))),
                                 sorted(map(sorted, tarvind.extensions(af, sem))))
                lazy = [frozenset(e) for e in af.iter_extensions(sem)]
                self.assertEqual(len(lazy), len(exts), (run, sem))
                self.assertEqual(set(lazy), exts)
                for k in (1, 2, 3):
                    got = {frozenset(e) for e in af.extensions(sem, k)}
                    self.assertEqual(len(got), min(k, len(exts)), (run, sem, k))
                    self.assertLessEqual(got, exts)
                a = rng.choice(args)
                self.assertEqual(af.credulous(a, sem)[0], any(a in e for e in exts))
                self.assertEqual(af.sceptical(a, sem)[0], all(a in e for e in exts))
                self.assertEqual(af.accepted(sem, "sceptical"), tarvind.accepted(af, sem, "sceptical"))
                one = af.some_extension(sem)
                self.assertTrue(one is None and not exts or frozenset(one) in exts)

    def test_iteration_is_lazy_and_ends_on_edits(self):
        # 2^10 stable extensions: the first few come without the rest.
        pairs = [(f"a{i}", f"b{i}") for i in range(10)]
        af = tarvind.Framework(pairs + [(b, a) for a, b in pairs])
        it = af.iter_extensions("st")
        first = [next(it) for _ in range(3)]
        self.assertEqual(len({frozenset(e) for e in first}), 3)
        self.assertEqual(len(list(it)) + 3, 1024)
        it = af.iter_extensions("ST")
        next(it)
        af.add_argument("c")
        with self.assertRaises(ValueError):
            next(it)
        with self.assertRaises(tarvind.Error):
            af.iter_extensions("XX")
        # AbaFramework: a and b attack each other's only support, c stands alone.
        g = tarvind.AbaFramework(assumptions=["a", "b", "c"], contraries={"a": "b", "b": "a"})
        self.assertEqual(sorted(sorted(e) for e in g.iter_extensions("pr")), [["a", "c"], ["b", "c"]])
        it = g.iter_extensions("ST")
        next(it)
        g.add_atom("d")
        with self.assertRaises(ValueError):
            next(it)


class ValueSemantics(unittest.TestCase):
    def test_repr_eq_copy_pickle(self):
        af = tarvind.Framework([("a", "b"), (1, "a")], arguments=["lone"])
        self.assertEqual(repr(af), "tarvind.Framework([('a', 'b'), (1, 'a')], arguments=['lone', 'a', 'b', 1])")
        self.assertEqual(eval(repr(af)), af)
        big = tarvind.Framework([(i, i + 1) for i in range(40)])
        self.assertEqual(repr(big), "<tarvind.Framework with 41 arguments and 40 attacks>")
        af.extensions("PR")  # solver state is not carried
        for other in (copy.copy(af), copy.deepcopy(af), af.copy(), pickle.loads(pickle.dumps(af))):
            self.assertEqual(other, af)
            self.assertEqual(other.arguments(), af.arguments())  # order and int/str kept
            self.assertEqual(other.attacks(), af.attacks())
            self.assertEqual(other.extensions("PR"), af.extensions("PR"))
            other.add_attack("b", "lone")
            self.assertNotEqual(other, af)
            self.assertNotIn(("b", "lone"), af.attacks())
        self.assertNotEqual(af, tarvind.Framework([("a", "b"), ("1", "a")], arguments=["lone"]))
        # States a pickle could not have made.
        for bad in ([[1, 2], b"\x00" * 7], [[1, 2], b"\x05\0\0\0\0\0\0\0"], [[1, 1], b""], [[1], [(1, 1)]]):
            with self.assertRaises(ValueError):
                tarvind.Framework.__new__(tarvind.Framework).__setstate__(tuple(bad))
        self.assertFalse(af == "a")
        with self.assertRaises(TypeError):
            hash(af)

    def test_aba_repr_eq_copy_pickle(self):
        g = tarvind.AbaFramework(assumptions=["a", 2], contraries={"a": "p", 2: "q"},
                                 rules=[("p", [2]), ("q", []), ("q", ["a", 2])])
        self.assertEqual(repr(g), "tarvind.AbaFramework(['a', 2], {'a': 'p', 2: 'q'}, "
                                  "[('p', (2,)), ('q', ()), ('q', ('a', 2))], ['a', 2, 'p', 'q'])")
        g.extensions("PR")
        for other in (eval(repr(g)), copy.copy(g), copy.deepcopy(g), g.copy(), pickle.loads(pickle.dumps(g))):
            self.assertEqual(other, g)
            self.assertEqual((other.atoms(), other.rules(), other.contraries()), (g.atoms(), g.rules(), g.contraries()))
            self.assertEqual(other.extensions("PR"), g.extensions("PR"))
            other.remove_rule("q", [])
            self.assertNotEqual(other, g)
        self.assertEqual(tarvind.AbaFramework(rules=[("h", ["x", "y"])]), tarvind.AbaFramework(rules=[("h", ["y", "x"])]))
        big = tarvind.AbaFramework(atoms=range(20))
        self.assertEqual(repr(big), "<tarvind.AbaFramework with 20 atoms, 0 assumptions and 0 rules>")
        with self.assertRaises(TypeError):
            hash(g)

    def test_networkx(self):
        try:
            import networkx as nx
        except ImportError:
            self.skipTest("networkx is not installed (python3-networkx)")
        af = tarvind.Framework([("a", "b"), ("b", "b"), (2, "a")], arguments=["z"])
        g = af.to_networkx()
        self.assertIsInstance(g, nx.DiGraph)
        self.assertEqual(list(g.nodes), af.arguments())
        self.assertEqual(set(g.edges), set(af.attacks()))
        self.assertEqual(tarvind.Framework.from_networkx(g), af)
        self.assertEqual(tarvind.Framework(g.edges, g.nodes), af)
        und = tarvind.Framework.from_networkx(nx.Graph([(1, 2)]))
        self.assertEqual(set(und.attacks()), {(1, 2), (2, 1)})
        multi = tarvind.Framework.from_networkx(nx.MultiDiGraph([(1, 2), (1, 2)]))
        self.assertEqual(multi.attacks(), [(1, 2)])

    def test_notebook_drawing(self):
        af = tarvind.Framework([('a "q"', "b")])
        path = os.environ.get("PATH", "")
        try:
            os.environ["PATH"] = ""
            self.assertIsNone(af._repr_svg_())  # no dot: the notebook shows the repr
        finally:
            os.environ["PATH"] = path
        import shutil

        if shutil.which("dot") is None:
            self.skipTest("Graphviz's dot is not installed")
        svg = af._repr_svg_()
        self.assertIn("<svg", svg)
        self.assertIn("a &quot;q&quot;", svg)
        self.assertIsNone(tarvind.Framework([(i, i + 1) for i in range(300)])._repr_svg_())


class IpafairSolver(unittest.TestCase):
    def test_methods_of_the_abstract_class(self):
        import inspect

        for name, params in IPAFAIR_METHODS.items():
            method = getattr(tarvind.AFSolver, name)
            self.assertEqual(parameters(signature_of(method))[:len(params)], params, name)
            # inspect.signature() too; the solver's own extras are keyword-only.
            sig = inspect.signature(method).parameters
            self.assertEqual(list(sig)[1:len(params) + 1], params, name)
            self.assertTrue(all(p.kind == p.KEYWORD_ONLY for p in list(sig.values())[len(params) + 1:]), name)
        with tempfile.TemporaryDirectory() as d:
            # The abstract class, written from the method list, as the harness's ipafair module.
            lines = ["from abc import ABC, abstractmethod", "class AFSolver(ABC):"]
            for name, params in IPAFAIR_METHODS.items():
                lines += ["    @abstractmethod", f"    def {name}(self, {', '.join(params)}): pass"]
            with open(os.path.join(d, "ipafair.py"), "w") as f:
                f.write("\n".join(lines) + "\n")
            code = "import tarvind, ipafair; print(isinstance(tarvind.AFSolver('CO'), ipafair.AFSolver))"
            env = dict(os.environ, PYTHONPATH=os.pathsep.join([d, os.environ.get("PYTHONPATH", "")]))
            out = subprocess.run([sys.executable, "-c", code], env=env, stdout=subprocess.PIPE, check=True)
            self.assertEqual(out.stdout.strip(), b"True")

    def test_error_state(self):
        """errors='state': a bad call does nothing but fail the solver; every later solve raises."""
        bad_calls = [
            (lambda s: s.add_argument(1), 'argument "1" exists already'),
            (lambda s: s.add_argument(-2), "arguments are positive integers, not -2"),
            (lambda s: s.del_argument(5), 'no argument "5"'),
            (lambda s: s.add_attack(1, 9), 'no argument "9"'),
            (lambda s: s.del_attack(2, 1), 'no attack "2" -> "1"'),
        ]
        for call, why in bad_calls:
            s = tarvind.AFSolver("pr", errors="state")
            for a in (1, 2):
                s.add_argument(a)
            s.add_attack(1, 2)
            self.assertTrue(s.solve_cred([1]))
            self.assertFalse(s.failed)
            call(s)
            self.assertTrue(s.failed)
            self.assertIn(why, s.error)
            s.add_argument(3)  # ignored in the error state
            for solve in (s.solve_cred, s.solve_skept):
                with self.assertRaises(tarvind.Error) as cm:
                    solve([1])
                self.assertIn("error state", str(cm.exception))
        s = tarvind.AFSolver("ST", errors="state")
        s.add_argument(1)
        with self.assertRaises(tarvind.Error):  # a missing assumption fails that solve only
            s.solve_cred([7])
        self.assertFalse(s.failed)
        self.assertTrue(s.solve_skept([1]))
        with self.assertRaises(tarvind.Error):
            tarvind.AFSolver("ST", errors="later")
        with self.assertRaises(FileNotFoundError):  # the file system's failures are OSErrors
            tarvind.AFSolver("ST", os.path.join(ROOT, "no such file"), errors="state")


class Documentation(unittest.TestCase):
    def test_version_and_docstrings(self):
        with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
            version = re.search(r"^set\(TARVIND_VERSION (\S+)\)", f.read(), re.M).group(1)
        self.assertEqual(tarvind.__version__, version)
        self.assertIn("ValueError", tarvind.Error.__doc__)
        for cls in (tarvind.Framework, tarvind.AbaFramework, tarvind.AFSolver, tarvind.Error):
            self.assertEqual(cls.__module__, "tarvind")  # pickles name the package, not the extension
        self.assertTrue(os.path.exists(os.path.join(os.path.dirname(tarvind.__file__), "py.typed")))
        import doctest

        failed, tried = doctest.testmod(tarvind)
        self.assertEqual(failed, 0)
        self.assertGreaterEqual(tried, 4)

    def test_stub_and_signatures_agree(self):
        """Each class and function of the stub is in the module, each
        docstring starts with the stub's signature (names, defaults, result),
        and inspect.signature() gives the same names."""
        import inspect

        with open(STUB) as f:
            tree = ast.parse(f.read())

        def stub_sig(fn):
            a = fn.args
            params = [p.arg for p in a.posonlyargs + a.args if p.arg != "self"] + [p.arg for p in a.kwonlyargs]
            return params

        seen = 0
        for node in tree.body:
            if isinstance(node, ast.ClassDef):
                cls = getattr(tarvind, node.name)
                self.assertTrue(cls.__doc__, node.name)
                for fn in node.body:
                    if isinstance(fn, ast.FunctionDef) and not any(
                            isinstance(d, ast.Name) and d.id == "property" for d in fn.decorator_list):
                        member = getattr(cls, fn.name)
                        line = signature_of(member)
                        self.assertTrue(line.startswith(fn.name + "("), (node.name, fn.name, line))
                        self.assertEqual(parameters(line), stub_sig(fn), (node.name, fn.name))
                        plain = [p for p in inspect.signature(member).parameters if p != "self"]
                        self.assertEqual(plain, stub_sig(fn), (node.name, fn.name))
                        self.assertNotRegex(line, r"-> (tuple|list|object|dict|set)$")
                        seen += 1
            elif isinstance(node, ast.FunctionDef):
                line = signature_of(getattr(tarvind, node.name))
                self.assertTrue(line.startswith(node.name + "("), line)
                self.assertEqual(parameters(line), stub_sig(node), node.name)
                self.assertEqual(list(inspect.signature(getattr(tarvind, node.name)).parameters), stub_sig(node))
                seen += 1
        self.assertGreater(seen, 40)

    def test_help_renders(self):
        import pydoc

        text = pydoc.render_doc(tarvind.Framework, renderer=pydoc.plaintext)
        self.assertIn("extensions(self, sem: str, max_count: int = 0, *, timeout: float | None = None) -> "
                      "list[set[Name]]", text)


class Client(unittest.TestCase):
    def test_mypy_on_a_client(self):
        """The package's types as a client sees them (when Debian's mypy is installed)."""
        try:
            import mypy.api
        except ImportError:
            self.skipTest("mypy is not installed for this python3 (python3-mypy)")
        client = textwrap.dedent("""
            import tarvind
            af = tarvind.Framework([("a", "b")])
            exts: list[set[tarvind.Name]] = af.extensions("PR", max_count=2, timeout=1.0)
            yes, witness = af.credulous("a", "co")
            flag: bool = yes
            s = tarvind.AFSolver("ST", errors="state")
            ok: bool = s.solve_cred([1])
            bad: int = af.arguments()
        """)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "client.py")
            with open(path, "w") as f:
                f.write(client)
            out, _, status = mypy.api.run([path, "--no-incremental", "--cache-dir", os.path.join(d, "cache")])
        self.assertEqual(status, 1, out)
        self.assertEqual(out.count("error:"), 1, out)
        self.assertIn('Incompatible types in assignment (expression has type "list[str | int]"', out.replace(
            "List[Union[str, int]]", "list[str | int]"))


if __name__ == "__main__":
    unittest.main()
