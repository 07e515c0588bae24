"""tarvind.AbaFramework against a brute force written here from the
definitions (defence by every attacking set, not the solver's shortcut):
random frameworks built by the constructor, changed by random edits, every
function after each batch; files, text and the errors."""
import itertools
import os
import random
import tempfile
import unittest

import tarvind

SEMANTICS = ["AD", "CO", "PR", "ST", "GR"]


def theory(rules, s):
    th, changed = set(s), True
    while changed:
        changed = False
        for h, body in rules:
            if h not in th and body <= th:
                th.add(h)
                changed = True
    return th


def brute_force(assumptions, contrary, rules):
    """Extensions per semantics, as frozensets of assumptions."""
    subsets = [frozenset(c) for r in range(len(assumptions) + 1)
               for c in itertools.combinations(sorted(assumptions, key=str), r)]
    th = {s: theory(rules, s) for s in subsets}

    def attacks(s, a):
        return a in contrary and contrary[a] in th[s]

    def defends(s, a):
        return all(any(attacks(s, b) for b in t) for t in subsets if attacks(t, a))

    cf = [s for s in subsets if not any(attacks(s, a) for a in s)]
    ad = [s for s in cf if all(defends(s, a) for a in s)]
    co = [s for s in ad if all(a in s for a in assumptions if defends(s, a))]
    pr = [s for s in ad if not any(s < t for t in ad)]
    st = [s for s in cf if all(attacks(s, a) for a in assumptions - s)]
    gr = [s for s in co if all(s <= t for t in co)]
    return {"AD": ad, "CO": co, "PR": pr, "ST": st, "GR": gr}, th


class Model:
    """The framework as sets, with random valid edits applied to an AbaFramework too."""

    def __init__(self, rng, universe):
        self.rng = rng
        self.names = [n if n % 2 else f"p{n}" for n in range(1, universe + 1)]
        self.atoms, self.assumptions, self.contrary, self.rules = set(), set(), {}, set()

    def build(self):
        rng = self.rng
        self.atoms = set(rng.sample(self.names, rng.randint(len(self.names) // 2, len(self.names))))
        self.assumptions = set(rng.sample(sorted(self.atoms, key=str), rng.randint(min(3, len(self.atoms) - 1), min(5, len(self.atoms) - 1))))
        self.contrary = {a: rng.choice(sorted(self.atoms, key=str)) for a in self.assumptions if rng.random() < 0.8}
        # Pairs contrary to each other, for several extensions.
        pairs = rng.sample(sorted(self.assumptions, key=str), len(self.assumptions))
        for a, b in zip(pairs[::2], pairs[1::2]):
            if rng.random() < 0.7:
                self.contrary[a], self.contrary[b] = b, a
        heads = sorted(self.atoms - self.assumptions, key=str)
        for _ in range(rng.randint(2, 10) if heads else 0):
            self.rules.add((rng.choice(heads), frozenset(rng.sample(sorted(self.atoms, key=str), min(len(self.atoms), rng.randint(0, 2))))))
        # Repeated rules (a body in another order) are taken once.
        rules = [(h, list(b)) for h, b in self.rules] + [(h, list(b)[::-1]) for h, b in self.rules]
        return tarvind.AbaFramework(assumptions=self.assumptions, contraries=self.contrary, rules=rules,
                                    atoms=self.atoms)

    def edit(self, f):
        rng = self.rng
        while True:
            a = rng.choice(self.names)
            kind = rng.randrange(8)
            if kind == 0 and a not in self.atoms:  # else kind 0 adds an assumption
                self.atoms.add(a)
                f.add_atom(a)
            elif kind == 1 and a in self.atoms:
                self.atoms.discard(a)
                self.assumptions.discard(a)
                self.contrary = {x: c for x, c in self.contrary.items() if a not in (x, c)}
                self.rules = {(h, b) for h, b in self.rules if h != a and a not in b}
                f.remove_atom(a)
            elif kind in (0, 2) and a in self.atoms and a not in self.assumptions and len(self.assumptions) < 5 \
                    and not any(h == a for h, _ in self.rules):
                c = rng.choice(sorted(self.atoms, key=str))
                self.assumptions.add(a)
                self.contrary[a] = c
                f.add_assumption(a, c)
            elif kind == 3 and a in self.assumptions:
                self.assumptions.discard(a)
                self.contrary.pop(a, None)
                f.remove_assumption(a)
            elif kind == 4 and a in self.assumptions:
                self.contrary[a] = rng.choice(sorted(self.atoms, key=str))
                f.set_contrary(a, self.contrary[a])
            elif kind in (5, 6) and a in self.atoms and a not in self.assumptions:
                body = frozenset(rng.sample(sorted(self.atoms, key=str), min(len(self.atoms), rng.randint(0, 2))))
                if (a, body) in self.rules:
                    continue
                self.rules.add((a, body))
                f.add_rule(a, body)
            elif kind == 7 and self.rules:
                h, b = rng.choice(sorted(self.rules, key=str))
                self.rules.discard((h, b))
                f.remove_rule(h, list(b))
            else:
                continue
            return


class AgainstBruteForce(unittest.TestCase):
    def test_edits_and_every_function(self):
        rng = random.Random(2024)
        for run in range(24):
            model = Model(rng, 5 + run % 4)
            f = model.build()
            for step in range(16):
                if step % 4 == 0:
                    self.check(f, model, rng, f"run {run} step {step}")
                model.edit(f)

    def check(self, f, model, rng, where):
        where += f": {model.assumptions} {model.contrary} {model.rules}"
        self.assertEqual(set(f.atoms()), model.atoms, where)
        self.assertEqual(set(f.assumptions()), model.assumptions, where)
        self.assertEqual(f.contraries(), model.contrary, where)
        self.assertEqual({(h, frozenset(b)) for h, b in f.rules()}, model.rules, where)
        want, th = brute_force(model.assumptions, model.contrary, model.rules)
        for sem in SEMANTICS:
            exts, at = want[sem], f"{sem} {where}"
            got = tarvind.extensions(f, sem)
            self.assertEqual(len(got), len(exts), at)
            self.assertEqual({frozenset(e) for e in got}, set(exts), at)
            some = tarvind.extensions(f, sem, max_count=2)
            self.assertEqual(len(some), min(2, len(exts)), at)
            self.assertLessEqual({frozenset(e) for e in some}, set(exts), at)
            one = tarvind.some_extension(f, sem)
            self.assertEqual(one is None, not exts, at)
            if one is not None:
                self.assertIn(frozenset(one), exts, at)
            queries = [[a] for a in model.atoms]
            if len(model.atoms) > 1:
                queries.append(rng.sample(sorted(model.atoms, key=str), 2))
            for every, call, mode in ((False, tarvind.credulous, "credulous"), (True, tarvind.sceptical, "sceptical")):
                acc = tarvind.accepted(f, sem, mode)
                for q in queries:
                    expect = (all if every else any)(set(q) <= th[e] for e in exts)
                    yes, w = call(f, q[0] if len(q) == 1 else q, sem)
                    self.assertEqual(yes, expect, f"{mode} {q} {at}")
                    if len(q) == 1:
                        self.assertEqual(acc[q[0]], expect, f"accepted {mode} {q} {at}")
                    if expect != every:
                        self.assertIn(frozenset(w), exts, at)
                        self.assertEqual(set(q) <= th[frozenset(w)], not every, at)


class FilesAndErrors(unittest.TestCase):
    TEXT = "p aba 4\na 1\na 2\nc 1 3\nc 2 4\nr 3 2\nr 4 1\n"

    def test_file_and_text(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "t.aba")
            with open(path, "w") as out:
                out.write(self.TEXT)
            for f in (tarvind.AbaFramework.from_file(path), tarvind.AbaFramework.from_text(self.TEXT)):
                self.assertEqual(f.atoms(), [1, 2, 3, 4])  # a file's atoms are ints
                self.assertEqual(f.contraries(), {1: 3, 2: 4})
                self.assertEqual(sorted(map(sorted, tarvind.extensions(f, "ST"))), [[1], [2]])
                self.assertEqual(tarvind.sceptical(f, 3, "GR"), (False, set()))
                self.assertEqual(tarvind.accepted(f, "PR"), {1: True, 2: True, 3: True, 4: True})
            bad = os.path.join(d, "bad.aba")
            with open(bad, "w") as out:
                out.write("p aba 2\nr 1 3\n")
            with self.assertRaises(tarvind.Error) as cm:
                tarvind.AbaFramework.from_file(bad)
            self.assertEqual(str(cm.exception), bad + ': line 2: atom "3" out of range 1..2')

    def test_messages(self):
        f = tarvind.AbaFramework(assumptions=["a"], contraries={"a": "p"}, rules=[("p", [1])])
        self.assertEqual(f.atoms(), ["a", "p", 1])
        self.assertIn("p", f)
        self.assertEqual(len(f), 3)
        cases = [
            (lambda: f.add_atom("a"), 'atom "a" exists already'),
            (lambda: f.add_rule("a", []), 'the head "a" of a rule is an assumption'),
            (lambda: f.add_rule("p", ["1"]), 'rule "p" <- {"1"} exists already'),
            (lambda: f.add_assumption("p"), 'atom "p" heads a rule'),
            (lambda: f.remove_rule("p"), 'no rule "p" <- {}'),
            (lambda: tarvind.credulous(f, "z", "PR"), 'no atom "z"'),
            (lambda: tarvind.extensions(f, "SST"), "semantics SST is not defined for ABA"),
            (lambda: tarvind.accepted(f, "PR", "maybe"), 'unknown mode "maybe"'),
            (lambda: tarvind.AbaFramework(contraries={"q": "a"}), 'no atom "q"'),
            (lambda: tarvind.AbaFramework.from_text("p af 1\n"), "line 1: "),
        ]
        for call, text in cases:
            with self.assertRaises(tarvind.Error) as cm:
                call()
            self.assertIn(text, str(cm.exception))
        with self.assertRaises(TypeError):
            f.add_atom(2.5)
        with self.assertRaises(TypeError):
            tarvind.extensions(object(), "PR")


if __name__ == "__main__":
    unittest.main()
