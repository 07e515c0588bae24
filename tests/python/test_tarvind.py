"""The Python module against a brute force written here from the
definitions: random frameworks changed by random edits, every function after
each batch; AFSolver driven as an IPAFAIR harness drives it; the errors."""
import itertools
import os
import random
import tempfile
import unittest

import tarvind

SEMANTICS = ["AD", "CO", "PR", "ST", "GR", "SST", "STG", "ID"]


def brute_force(args, atts):
    """Extensions per semantics, as frozensets, from all subsets."""
    args = sorted(args, key=str)
    attackers = {a: {x for (x, y) in atts if y == a} for a in args}

    def attacked(s):
        return {y for (x, y) in atts if x in s}

    def defended(s):
        hit = attacked(s)
        return {a for a in args if attackers[a] <= hit}

    subsets = [frozenset(c) for r in range(len(args) + 1) for c in itertools.combinations(args, r)]
    cf = [s for s in subsets if not (attacked(s) & s)]
    ad = [s for s in cf if s <= defended(s)]
    co = [s for s in cf if defended(s) == s]
    st = [s for s in cf if s | attacked(s) == set(args)]

    def maximal(sets, key):
        return [s for s in sets if not any(key(s) < key(t) for t in sets)]

    rng = lambda s: s | attacked(s)
    pr = maximal(co, lambda s: s)
    sst = maximal(co, rng)
    stg = maximal(cf, rng)
    gr = min(co, key=len)
    inter = frozenset(set.intersection(*[set(p) for p in pr])) if pr else frozenset()
    ideal = max((s for s in ad if s <= inter), key=len)
    return {"AD": ad, "CO": co, "PR": pr, "ST": st, "GR": [gr], "SST": sst, "STG": stg, "ID": [ideal]}


class Model:
    """The framework as sets, with random valid edits applied to a Framework too."""

    def __init__(self, rng, universe):
        self.rng, self.universe = rng, universe
        self.args, self.atts = set(), set()

    def edit(self, af):
        rng = self.rng
        while True:
            kind = rng.randrange(10)
            a, b = rng.randint(1, self.universe), rng.randint(1, self.universe)
            a, b = (a, b) if rng.random() < 0.5 else (f"n{a}", f"n{b}")
            if kind < 3 and a not in self.args:
                self.args.add(a)
                af.add_argument(a)
            elif kind == 3 and a in self.args:
                self.args.discard(a)
                self.atts = {t for t in self.atts if a not in t}
                af.remove_argument(a)
            elif 4 <= kind < 8 and a in self.args and b in self.args and (a, b) not in self.atts:
                self.atts.add((a, b))
                af.add_attack(a, b)
            elif kind >= 8 and (a, b) in self.atts:
                self.atts.discard((a, b))
                af.remove_attack(a, b)
            else:
                continue
            return


class AgainstBruteForce(unittest.TestCase):
    def test_edits_and_every_function(self):
        rng = random.Random(77)
        for run in range(12):
            af = tarvind.Framework([])
            model = Model(rng, 4 + run % 4)
            for step in range(24):
                model.edit(af)
                if step % 4 != 3:
                    continue
                where = f"run {run} step {step}: {sorted(map(str, model.args))} {sorted(map(str, model.atts))}"
                self.assertEqual(set(af.arguments()), model.args, where)
                self.assertEqual(set(af.attacks()), model.atts, where)
                want = brute_force(model.args, model.atts)
                for sem in SEMANTICS:
                    exts = want[sem]
                    at = f"{sem} {where}"
                    got = tarvind.extensions(af, sem)
                    self.assertEqual(len(got), len(exts), at)
                    self.assertEqual({frozenset(e) for e in got}, set(exts), at)
                    one = tarvind.some_extension(af, sem)
                    self.assertEqual(one is None, not exts, at)
                    if one is not None:
                        self.assertIn(frozenset(one), exts, at)
                    for mode, every in (("credulous", False), ("sceptical", True)):
                        acc = tarvind.accepted(af, sem, mode)
                        for a in model.args:
                            expect = (all if every else any)(a in e for e in exts)
                            yes, w = (tarvind.sceptical if every else tarvind.credulous)(af, a, sem)
                            self.assertEqual((acc[a], yes), (expect, expect), f"{mode} {a} {at}")
                            if expect != every:
                                self.assertIn(frozenset(w), exts, at)
                                self.assertEqual(a in w, not every, at)


class IpafairHarness(unittest.TestCase):
    """A harness of the IPAFAIR Python interface, on a file and under edits."""

    def test_harness_loop(self):
        rng = random.Random(5)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "f.af")
            n = 7
            atts = {(rng.randint(1, n), rng.randint(1, n)) for _ in range(10)}
            with open(path, "w") as f:
                f.write(f"p af {n}\n" + "".join(f"{a} {b}\n" for a, b in sorted(atts)))
            for sigma in ["AD", "CO", "PR", "ST", "SST", "STG", "ID"]:
                s = tarvind.AFSolver(sigma, path)
                args, cur = set(range(1, n + 1)), set(atts)
                for step in range(12):
                    a = rng.randint(1, n + 2)
                    if a in args and a <= 3:
                        s.del_argument(a)
                        args.discard(a)
                        cur = {t for t in cur if a not in t}
                    elif a not in args:
                        s.add_argument(a)
                        args.add(a)
                        for b in list(args):
                            if rng.random() < 0.3 and (a, b) not in cur:
                                s.add_attack(a, b)
                                cur.add((a, b))
                    exts = brute_force(args, cur)[sigma]
                    for q in sorted(args):
                        for every, call in ((False, s.solve_cred), (True, s.solve_skept)):
                            expect = (all if every else any)(q in e for e in exts)
                            self.assertEqual(call([q]), expect, f"{sigma} {q} {every}")
                            if expect != every:
                                w = set(s.extract_witness())
                                self.assertIn(frozenset(w), exts)
                                self.assertEqual(q in w, not every)


class Errors(unittest.TestCase):
    def test_messages(self):
        af = tarvind.Framework([("a", "b")], arguments=["c"])
        cases = [
            (lambda: af.add_argument("a"), 'argument "a" exists already'),
            (lambda: af.add_attack("a", "b"), 'attack "a" -> "b" exists already'),
            (lambda: af.remove_argument("z"), 'no argument "z"'),
            (lambda: tarvind.credulous(af, "a", "XY"), 'unknown semantics "XY"'),
            (lambda: tarvind.accepted(af, "PR", "maybe"), 'unknown mode "maybe"'),
            (lambda: tarvind.AFSolver("PR").extract_witness(), "no witness"),
            (lambda: tarvind.AFSolver("PR").del_argument(4), 'no argument "4"'),
        ]
        for call, text in cases:
            with self.assertRaises(tarvind.Error) as cm:
                call()
            self.assertIn(text, str(cm.exception))
        self.assertTrue(issubclass(tarvind.Error, ValueError))
        with self.assertRaises(TypeError):
            af.add_argument(1.5)

    def test_afsolver_raises_and_goes_on(self):
        """A bad call raises at once and leaves the solver as it was (no error state)."""
        s = tarvind.AFSolver("GR")
        s.add_argument(1)
        s.add_argument(2)
        s.add_attack(1, 2)
        bad = [
            (lambda: s.add_argument(1), 'argument "1" exists already'),
            (lambda: s.add_attack(1, 2), 'attack "1" -> "2" exists already'),
            (lambda: s.del_attack(2, 1), 'no attack "2" -> "1"'),
            (lambda: s.add_argument(0), "arguments are positive integers, not 0"),
            (lambda: s.solve_cred([1, 3]), 'no argument "3"'),
        ]
        for call, text in bad:
            with self.assertRaises(tarvind.Error) as cm:
                call()
            self.assertIn(text, str(cm.exception))
            self.assertTrue(s.solve_cred([1]))
            self.assertEqual(s.extract_witness(), [1])
            self.assertFalse(s.solve_cred([2]))

    def test_reader_messages_and_names(self):
        with tempfile.TemporaryDirectory() as d:
            bad = os.path.join(d, "bad.af")
            with open(bad, "w") as f:
                f.write("p af 2\n1 x\n")
            with self.assertRaises(tarvind.Error) as cm:
                tarvind.Framework.from_file(bad)
            self.assertIn("line 2: ", str(cm.exception))
            apx = os.path.join(d, "g.txt")
            with open(apx, "w") as f:
                f.write("arg(a).\natt(a,q).\n")
            with self.assertRaises(tarvind.Error) as cm:
                tarvind.Framework.from_file(apx, "apx")
            self.assertIn('undeclared argument "q"', str(cm.exception))
            with self.assertRaises(tarvind.Error) as cm:
                tarvind.Framework.from_file(apx, "aba")
            self.assertIn('unknown format "aba" (use apx, tgf or i23)', str(cm.exception))
            good = os.path.join(d, "good.af")
            with open(good, "w") as f:
                f.write("p af 3\n1 2\n2 3\n")
            for fmt in (None, "AF", "i23"):
                af = tarvind.Framework.from_file(good, fmt)
                self.assertEqual(af.arguments(), [1, 2, 3])  # ICCMA 2023 names are ints
                self.assertEqual(tarvind.some_extension(af, "GR"), {1, 3})
        mixed = tarvind.Framework([(1, "x")])
        self.assertEqual(mixed.arguments(), [1, "x"])
        self.assertEqual(tarvind.extensions(mixed, "ST"), [{1}])


if __name__ == "__main__":
    unittest.main()
