"""Tests of the lab (bench/race and its package racelab): summary
arithmetic, answer parsing and checking, the limit killing a whole process
group, and the outputs of small races."""
import csv
import gzip
import html
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.dirname(HERE)
sys.path.insert(0, BENCH)  # the package beside the launcher, as the launcher finds it

from racelab import answers, instances, results  # noqa: E402

RACE = os.path.join(BENCH, "race")
FIX = os.path.join(HERE, "fixtures")
TARVIND = os.environ.get("TARVIND_BIN") or os.path.join(BENCH, "..", "build", "tarvind")


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="race-test-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def script(self, name, body):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        return path

    def race(self, *argv):
        """Runs the lab as a user would; (exit status, rows of runs.csv)."""
        out = os.path.join(self.dir, "out")
        res = subprocess.run([sys.executable, RACE, "--tarvind", TARVIND, "--quiet", "--out", out]
                             + list(argv), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertIn(res.returncode, (0, 1), res.stderr)
        return res.returncode, read_csv(os.path.join(out, "runs.csv")), out


class Summary(unittest.TestCase):
    def test_solved_par2_median_on_a_fixed_table(self):
        rows = results.read_results(os.path.join(FIX, "runs_small.csv"))
        self.assertEqual(results.check_rows(rows), [])
        table = {t["config"]: t for t in results.summarize(rows, 10.0)}
        a, b = table["a"], table["b"]
        # a: 1, 3, unsolved (2 x 10), 2
        self.assertEqual((a["cases"], a["solved"], a["timeout"], a["failed"]), (4, 3, 1, 0))
        self.assertAlmostEqual(a["par2"], (1 + 3 + 20 + 2) / 4)
        self.assertAlmostEqual(a["median"], 2.0)
        self.assertAlmostEqual(a["total"], 6.0)
        self.assertAlmostEqual(a["backtracks"], 3.0)
        # b: i4 ran three times, solved twice (1.5, 2.5): solved at their median.
        self.assertEqual((b["cases"], b["solved"], b["timeout"], b["failed"]), (4, 3, 0, 1))
        self.assertAlmostEqual(b["par2"], (0.5 + 20 + 4 + 2) / 4)
        self.assertAlmostEqual(b["median"], 2.0)
        self.assertAlmostEqual(b["total"], 6.5)
        self.assertIsNone(b["backtracks"])
        self.assertEqual([p["config"] for p in results.rank(results.summarize(rows, 10.0))], ["a", "b"])
        # Unique: i2 only a solved, i3 only b; the virtual best takes each case's fastest.
        self.assertEqual((a["unique"], b["unique"]), (1, 1))
        self.assertEqual(results.cactus_series(rows)[results.VBS], [0.5, 2.0, 3.0, 4.0])
        # The clearly fastest only: i4's tie marks nobody.
        best = {key[0]: fastest for key, _, _, fastest, _ in results.instance_table(rows, ["a", "b"])}
        self.assertEqual(best, {"i1.apx": {"b"}, "i2.apx": {"a"}, "i3.apx": {"b"}, "i4.apx": set()})

    def test_a_wrong_answer_ranks_below_unsolved_cases(self):
        rows = results.read_results(os.path.join(FIX, "runs_small.csv"))
        rows[0]["answer_key"] = "NO"  # a now contradicts b on i1
        self.assertEqual(results.check_rows(rows), [("i1.apx", "DC-PR", "x")])
        self.assertEqual([r["id"] for r in rows if r["check"] == "DISAGREE"], ["0", "4"])
        rows[4]["check"] = ""  # b is right
        ranking = results.rank(results.summarize(rows, 10.0))
        self.assertEqual([(p["config"], p["wrong"]) for p in ranking], [("b", 0), ("a", 1)])


class Answers(unittest.TestCase):
    def test_parse_both_styles(self):
        order = "heuristic order \nfirst , second \nw , 1000\n[a] , 3\nYES , 2\n"
        F, S = frozenset, frozenset
        cases = [
            ("DC-PR", order + "Number of backtracks: 7\nYES\n", ("YES", None, 7)),
            ("DS-PR", "NO\n", ("NO", None, None)),
            ("SE-ST", order + "Number of backtracks: 1\nNumber of Extensions: 1\n[a2,a5]\n",
             (F({"a2", "a5"}), None, 1)),
            ("SE-PR", "[]\n", (F(), None, None)),
            ("SE-ST", "NO\n", ("NO", None, None)),
            ("EE-PR", order + "[[a2,a5],[a1,a3,a4]]\n", (S({F({"a2", "a5"}), F({"a1", "a3", "a4"})}), None, None)),
            ("EE-GR", "[[]]\n", (S({F()}), None, None)),
            ("EE-ST", "[]\n", (S(), None, None)),
            ("SE-ST", "w 1 3\n", (F({"1", "3"}), None, None)),
            ("SE-ST", "w\n", (F(), None, None)),
            ("DC-ST", "YES\nw 1 4\n", ("YES", F({"1", "4"}), None)),
            ("DS-ST", "NO\nw 2\n", ("NO", F({"2"}), None)),
            ("EE-ST", "w 1\nw 2 3\n", (S({F({"1"}), F({"2", "3"})}), None, None)),
            # no answer of the task's kind
            ("DC-PR", "heuristic order \nfirst , second \n", (None, None, None)),
            ("DC-PR", "[a]\n", (None, None, None)),
            ("SE-PR", "YES\n", (None, None, None)),
            ("SE-PR", "[a,[b]\n", (None, None, None)),
            ("DC-PR", "w 1 2\n", (None, None, None)),
            ("EE-PR", "", (None, None, None)),
        ]
        for task, text, want in cases:
            with self.subTest(task=task, text=text):
                self.assertEqual(answers.parse_output(text, task), want)

    def test_extension_checks_follow_the_definitions(self):
        cycle = answers.Facts(instances.read_framework(os.path.join(FIX, "cycle3.apx"), "apx"))
        # a -> b -> c, and d attacks itself: grounded {a, c}.
        chain = answers.Facts(instances.Framework(["a", "b", "c", "d"], [(0, 1), (1, 2), (3, 3)]))
        for facts, ext, sem, want in [
                (cycle, {"x", "z"}, "ST", (True, "")), (cycle, {"y"}, "ST", (True, "")),
                (cycle, {"x"}, "ST", (False, "")), (cycle, {"x", "y"}, "PR", (False, "")),
                (cycle, {"x"}, "PR", (False, "")),  # admissible, but z is defended and left out
                (cycle, {"x", "z"}, "PR", (True, "maximality")), (cycle, set(), "CO", (True, "")),
                (cycle, {"z"}, "CO", (False, "")), (cycle, {"q"}, "PR", (False, "")),
                (chain, set(), "CO", (False, "")),  # admissible, not complete: a is unattacked
                (chain, {"a"}, "CO", (False, "")), (chain, {"a", "c"}, "CO", (True, "")),
                (chain, {"a", "c"}, "GR", (True, "")), (chain, {"a"}, "GR", (False, "")),
                (chain, {"a", "c"}, "SST", (True, "range maximality")),
                (chain, {"b"}, "STG", (True, "range maximality")), (chain, {"d"}, "STG", (False, "")),
                (chain, {"a", "c"}, "ID", (True, "ideality")), (cycle, {"y"}, "ID", (True, "ideality")),
                (chain, {"a", "c"}, "ST", (False, "")),  # d is neither in nor attacked
                (chain, set(), "AD", (True, "")), (chain, {"c"}, "AD", (False, "")),  # b unanswered
                (cycle, {"x"}, "AD", (True, ""))]:
            with self.subTest(ext=ext, sem=sem):
                self.assertEqual(answers.check_extension(facts, ext, sem), want)
        for task, q, want in [("DS-CO", "c", "YES"), ("DS-CO", "b", "NO"), ("DC-GR", "a", "YES"),
                              ("DC-PR", "b", "NO"), ("DS-SST", "a", "YES"), ("DC-ST", "b", "NO"),
                              ("DC-STG", "d", "NO"), ("DS-ST", "d", None), ("DS-STG", "b", None),
                              ("DS-AD", "a", "NO"), ("DC-AD", "b", "NO"), ("DC-AD", "a", "YES")]:
            with self.subTest(task=task, q=q):
                self.assertEqual(answers.decided(chain, task, q), want)
        self.assertEqual(answers.decided(cycle, "DC-PR", "x"), None)

    def test_judging_marks_what_it_could_not_test(self):
        af = os.path.join(FIX, "cycle3.af")  # x=1, y=2, z=3
        for task, q, out, err, want in [
                ("DC-PR", "1", "YES\nw 1 3\n", "", ("yes", "")),
                ("DC-PR", "1", "YES\nw 1\n", "", ("no", "")),  # not complete: 3 is defended
                ("DS-PR", "2", "NO\nw 1 3\n", "", ("yes", "maximality")),
                ("DS-PR", "1", "NO\nw 1 3\n", "", ("no", "")),  # the witness holds the query
                ("DC-ST", "3", "NO\n", "", ("", "answer")),
                ("DC-SST", "2", "YES\nw 2\n", "", ("yes", "range maximality")),
                ("SE-ST", "", "NO\n", "", ("", "existence")),
                ("SE-PR", "", "NO\n", "", ("no", "")),  # a preferred extension always exists
                ("SE-STG", "", "w 2\n", "", ("yes", "range maximality")),
                ("EE-CO", "", "w\nw 2\nw 1 3\n", "", ("yes", "list completeness")),
                ("EE-PR", "", "w\nw 2\nw 1 3\n", "", ("no", "")),  # [] lies inside [2]
                ("EE-GR", "", "w\n", "", ("yes", "")),
                ("EE-AD", "", "w 2\nw 1 3\n", "", ("no", "")),  # the empty set is missing
                ("EE-ID", "", "NO\n", "", ("no", "")),
                ("SE-XX", "", "w 2\n", "", ("", "answer"))]:
            with self.subTest(task=task, q=q, out=out):
                case = {"task": task, "query": q, "path": af, "format": "i23"}
                _, r = answers.judge(case, out, err)
                self.assertEqual((r["valid"], r["unchecked"]), want)
        # The count on stdout, else tarvind -d's statistics on stderr.
        case = {"task": "EE-ST", "query": "", "path": af, "format": "i23"}
        for out, err, want in [("Number of backtracks: 7\n[]\n", "stat backtracks 3\n", 7),
                               ("[]\n", "stat solver x\nstat backtracks 3\n", 3), ("[]\n", "", "")]:
            self.assertEqual(answers.judge(case, out, err)[1]["backtracks"], want)

    def test_readers_and_seeded_queries(self):
        d = tempfile.mkdtemp()
        try:
            for name, text, names in (
                    ("f.tgf", "a b\nc\n#\na b\nb c\n", ["a", "b", "c"]),
                    ("f.apx", "arg(a).\narg(b).\narg(c).\natt(a,b).\natt(b, c).\n", ["a", "b", "c"])):
                with open(os.path.join(d, name), "w") as f:
                    f.write(text)
                fw = instances.read_framework(os.path.join(d, name), instances.format_of(name))
                self.assertEqual((fw.names, fw.attacks), (names, [(0, 1), (1, 2)]), name)
            p = os.path.join(d, "f.af")
            with open(p, "w") as f:
                f.write("p af 4\n# comment\n1 2\n2 3\n")
            fw = instances.read_framework(p, "i23")
            self.assertEqual((fw.names, fw.attacks), (["1", "2", "3", "4"], [(0, 1), (1, 2)]))
            q1 = instances.pick_queries(fw.names, "7", p, "DC-ST", 2)
            self.assertEqual(q1, instances.pick_queries(fw.names, "7", p, "DC-ST", 2))
            self.assertEqual(len(set(q1)), 2)
            self.assertEqual(instances.pick_queries([], "7", p, "DC-ST", 2), [])
        finally:
            shutil.rmtree(d)


class Aba(unittest.TestCase):
    """Flat ABA on mini.aba: grounded {1, 3}; complete also {1, 3, 4} (the
    one stable set, deriving 10) and {1, 3, 5}; 6 attacks itself."""
    MINI = os.path.join(FIX, "mini.aba")

    def test_checks_follow_the_definitions(self):
        facts = answers.AbaFacts(instances.read_aba(self.MINI))
        self.assertEqual(facts.grounded, {1, 3})
        for ext, sem, want in [
                ({"1"}, "AD", (True, "")), ({"1"}, "CO", (False, "")),  # 3 is defended and left out
                ({"3"}, "AD", (False, "")),  # 2 attacks it, unanswered
                ({"1", "2"}, "AD", (False, "")), ({"4", "5"}, "AD", (False, "")),
                ({"6"}, "AD", (False, "")), ({"7"}, "CO", (False, "")),  # 7 is no assumption
                ({"1", "3"}, "GR", (True, "")), ({"1"}, "GR", (False, "")),
                ({"1", "3", "5"}, "CO", (True, "")), ({"1", "3", "5"}, "ST", (False, "")),  # 6 untouched
                ({"1", "3", "4"}, "ST", (True, "")), ({"1", "3", "4"}, "PR", (True, "maximality"))]:
            with self.subTest(ext=ext, sem=sem):
                self.assertEqual(facts.check(ext, sem), want)
        for task, q, want in [("DC-GR", "3", "YES"), ("DS-GR", "10", "NO"), ("DS-CO", "1", "YES"),
                              ("DC-CO", "2", "NO"),  # the grounded set attacks it
                              ("DC-PR", "6", "NO"), ("DC-AD", "3", "YES"), ("DS-PR", "3", "YES"),
                              ("DS-PR", "2", "NO"), ("DS-AD", "1", "NO"), ("DS-AD", "11", "YES"),
                              ("DC-ST", "1", None), ("DC-CO", "4", None), ("DS-ST", "2", None)]:
            with self.subTest(task=task, q=q):
                self.assertEqual(facts.decided(task, q), want)

    def test_judging_answers(self):
        for task, q, out, want in [
                ("DC-CO", "10", "YES\nw 1 3 4\n", ("yes", "")),  # derives the query atom
                ("DC-CO", "10", "YES\nw 1 3 5\n", ("no", "")),
                ("DS-PR", "10", "NO\nw 1 3 5\n", ("yes", "maximality")),
                ("DS-PR", "4", "NO\nw 1 3 4\n", ("no", "")),  # the witness holds the query
                ("DC-PR", "5", "YES\nw 5\n", ("yes", "")),  # admissible is proof enough
                ("DC-ST", "5", "NO\n", ("", "answer")),
                ("SE-ST", "", "w 1 3 5\n", ("no", "")), ("SE-GR", "", "w 1 3\n", ("yes", "")),
                ("SE-CO", "", "NO\n", ("no", "")),
                ("EE-CO", "", "w 1 3 4\nw 1 3 5\n", ("no", "")),  # the grounded set is missing
                ("EE-AD", "", "w 1\n", ("no", "")),  # so is the empty set
                ("EE-PR", "", "w 1 3\nw 1 3 4\n", ("no", "")),
                ("SE-SST", "", "w 1\n", ("", "answer"))]:  # no ABA semantics
            with self.subTest(task=task, q=q, out=out):
                case = {"task": task, "query": q, "path": self.MINI, "format": "aba"}
                _, r = answers.judge(case, out)
                self.assertEqual((r["valid"], r["unchecked"]), want)

    def test_finding_reading_and_queries(self):
        d = tempfile.mkdtemp()
        try:
            # An ABA file is no copy of an AF file of the same stem; c.af is one of c.apx.
            shutil.copy(os.path.join(FIX, "cycle3.af"), os.path.join(d, "m.af"))
            shutil.copy(os.path.join(FIX, "cycle3.apx"), os.path.join(d, "c.apx"))
            shutil.copy(os.path.join(FIX, "cycle3.af"), os.path.join(d, "c.af"))
            packed = os.path.join(d, "m.aba.gz")
            with open(self.MINI, "rb") as src, gzip.open(packed, "wb") as dst:
                dst.write(src.read())
            got = instances.expand_instances([d], ["apx", "tgf", "i23", "aba"], [])
            self.assertEqual([os.path.basename(p) for p in got], ["c.apx", "m.aba.gz", "m.af"])
            self.assertEqual(instances.format_of(packed), "aba")
            a, b = instances.read_aba(packed), instances.read_aba(self.MINI)
            self.assertEqual((a.n, a.assumptions, a.contraries, a.rules),
                             (b.n, b.assumptions, b.contraries, b.rules))
            self.assertEqual(instances.query_names(packed, "aba"), ["1", "2", "3", "4", "5", "6"])
        finally:
            shutil.rmtree(d)


class Limits(Scratch):
    def test_grandchild_past_the_limit_is_killed(self):
        pidfile = os.path.join(self.dir, "pid")
        # The leader waits on a grandchild, or leaves it behind having answered.
        waits = self.script("waits", "sleep 30 & echo $! > %s; wait\n" % pidfile)
        leaves = self.script("leaves", "sleep 30 & echo $! > %s; echo YES\n" % pidfile)
        limit = 0.5
        for solver, status in ((waits, "timeout"), (leaves, "solved")):
            with self.subTest(solver=os.path.basename(solver)):
                t0 = time.monotonic()
                _, rows, _ = self.race("--solver", "s=" + solver, "--instances",
                                       os.path.join(FIX, "cycle3.apx"), "--tasks", "DC-PR",
                                       "--timeout", str(limit))
                # Far below the grandchild's 30 s, whatever the machine.
                self.assertLess(time.monotonic() - t0, 20 * limit)
                self.assertEqual(rows[0]["status"], status)
                if status == "timeout":
                    self.assertGreaterEqual(float(rows[0]["wall_s"]), limit)
                    self.assertLess(float(rows[0]["wall_s"]), 6 * limit)
                pid = int(read(pidfile))
                deadline = time.monotonic() + 3
                while alive(pid) and time.monotonic() < deadline:
                    time.sleep(0.02)
                self.assertFalse(alive(pid), "grandchild %d still running" % pid)


def html_text(value):
    return html.escape(str(value))


def alive(pid):
    """Running (a zombie waiting for its reaper counts as gone)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Disagreement(Scratch):
    def test_a_lying_solver_is_flagged(self):
        # NO to every query and to SE-ST; a conflicting set as preferred extension.
        liar = self.script("liar", 'case "$2" in SE-PR) echo "[x,y]";; *) echo NO;; esac\n')
        inst = os.path.join(FIX, "cycle3.apx")
        rc, rows, out = self.race("--config", "t=", "--config", "t2=-H indeg", "--solver", "liar=" + liar,
                                  "--instances", inst, "--tasks", "DC-PR,SE-ST,SE-PR", "--queries", "3")
        self.assertEqual(rc, 1)
        by = {(r["config"], r["task"], r["query"]): r for r in rows}
        for q in "xyz":  # each argument is credulously accepted under PR
            self.assertEqual(by[("t", "DC-PR", q)]["answer"], "YES")
            # No witness in the bracket style: compared only, and outvoted.
            self.assertEqual(by[("liar", "DC-PR", q)]["check"], "UNCHECKED+DISAGREE")
            self.assertEqual(by[("t", "DC-PR", q)]["check"], "UNCHECKED")
        # A valid stable extension proves that one exists.
        self.assertEqual(by[("liar", "SE-ST", "")]["check"], "UNCHECKED+DISAGREE")
        self.assertEqual(by[("liar", "SE-PR", "")]["check"], "INVALID")
        self.assertEqual({r["check"] for r in rows if r["config"] != "liar" and r["task"] == "SE-ST"}, {""})
        self.assertEqual({r["check"] for r in rows if r["config"] != "liar"}, {"", "UNCHECKED"})
        summary = read(os.path.join(out, "summary.md"))
        self.assertIn("| liar | DC-PR | 3 | 3 | 0 | 0 | 0 | ", summary)
        self.assertIn("**DISAGREE 3**", summary)
        self.assertIn("cycle3.apx SE-ST: liar=NO (unchecked+disagree); t=[", summary)
        self.assertIn("DISAGREE", read(os.path.join(out, "report.html")))
        ranking = [l.split("|")[2].strip() for l in summary.splitlines() if l[:4] in ("| 1 ", "| 2 ", "| 3 ")]
        self.assertEqual(ranking[2], "liar")

    def test_a_tie_marks_both_unless_a_reference_decides(self):
        liar = self.script("liar", "echo NO\n")
        inst = os.path.join(FIX, "cycle3.apx")
        for extra, marked in (([], {"t", "liar"}), (["--reference", "t"], {"liar"})):
            with self.subTest(extra=extra):
                rc, rows, _ = self.race("--config", "t=", "--solver", "liar=" + liar, "--instances", inst,
                                        "--tasks", "DC-PR", *extra)
                self.assertEqual(rc, 1)
                self.assertEqual({r["config"] for r in rows if "DISAGREE" in r["check"]}, marked)

    def test_two_different_valid_extensions_agree(self):
        inst = os.path.join(FIX, "cycle3.apx")
        rc, rows, out = self.race("--config", "up=-H outdeg", "--config", "down=-H '* -1 outdeg'",
                                  "--instances", inst, "--tasks", "SE-ST,SE-PR,EE-ST")
        self.assertEqual(rc, 0)
        se = {r["config"]: r["answer"] for r in rows if r["task"] == "SE-ST"}
        self.assertEqual(se, {"up": "[y]", "down": "[x,z]"})
        self.assertEqual({(r["task"], r["check"], r["unchecked"]) for r in rows},
                         {("SE-ST", "", ""), ("SE-PR", "UNCHECKED", "maximality"),
                          ("EE-ST", "UNCHECKED", "list completeness")})
        self.assertEqual({r["valid"] for r in rows}, {"yes"})


class Tasks(Scratch):
    def test_the_task_list_is_that_of_tarvind_problems(self):
        # Lists a task the lab has never heard of; answers with a witness no check could pass.
        fake = self.script("tarvind", 'case "$1" in --problems) echo "[DC-PR,DC-NEW]";; '
                           '*) echo YES; echo w 9;; esac\n')
        inst = os.path.join(FIX, "cycle3.apx")
        res = subprocess.run([sys.executable, RACE, "--tarvind", fake, "--out", self.dir, "--instances", inst,
                              "--tasks", "DC-PR,DC-CO"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(res.returncode, 2)
        self.assertIn("race: unknown task DC-CO: tarvind --problems lists DC-PR,DC-NEW", res.stderr)
        for argv in (["--tarvind", fake, "--config", "t="],
                     # other solvers only and no tarvind: the task is taken unchecked
                     ["--tarvind", os.path.join(self.dir, "none"), "--solver", "t=" + fake]):
            with self.subTest(argv=argv):
                rc, rows, _ = self.race(*argv, "--instances", inst, "--tasks", "DC-NEW")
                self.assertEqual(rc, 0)
                self.assertEqual([(r["status"], r["answer"], r["valid"], r["check"]) for r in rows],
                                 [("solved", "YES", "", "UNCHECKED")])

    def test_the_2023_semantics_are_tested_and_compared(self):
        liar = self.script("liar", "echo NO\n")
        inst = os.path.join(FIX, "cycle3.apx")
        rc, rows, out = self.race("--config", "a=", "--config", "b=", "--solver", "liar=" + liar,
                                  "--instances", inst, "--tasks", "DC-SST,SE-STG,EE-ID", "--queries", "3")
        self.assertEqual(rc, 1)
        honest = {(r["task"], r["valid"], r["check"], r["unchecked"]) for r in rows if r["config"] != "liar"}
        self.assertEqual(honest, {("DC-SST", "", "UNCHECKED", "answer"),
                                  ("SE-STG", "yes", "UNCHECKED", "range maximality"),
                                  ("EE-ID", "yes", "UNCHECKED", "ideality")})
        by = {(r["config"], r["task"], r["query"]): r for r in rows}
        self.assertEqual(by[("a", "DC-SST", "x")]["answer"], "YES")
        self.assertEqual(by[("a", "EE-ID", "")]["answer"], "[[]]")
        self.assertEqual(by[("liar", "DC-SST", "x")]["check"], "UNCHECKED+DISAGREE")
        # Stage and ideal extensions always exist: "no extension" is wrong on its face.
        for key in (("liar", "SE-STG", ""), ("liar", "EE-ID", "")):
            self.assertEqual(by[key]["check"], "INVALID+DISAGREE")
        summary = read(os.path.join(out, "summary.md"))
        self.assertIn("DC-SST (answer); EE-ID (ideality); SE-STG (range maximality)", summary)
        self.assertIn("| a | DC-SST | 3 | 3 | 0 | 0 | 0 |", summary)
        ranking = [tuple(c.strip() for c in l.split("|")[2:8:5])
                   for l in summary.splitlines() if l[:4] in ("| 1 ", "| 2 ", "| 3 ")]
        self.assertEqual(sorted(ranking[:2]), [("a", "0"), ("b", "0")])  # a and b tie on answers
        self.assertEqual(ranking[2], ("liar", "**DISAGREE 5**"))
        self.assertIn("UNCHECKED", read(os.path.join(out, "report.html")))

    def test_a_range_below_another_runs_is_invalid(self):
        # Complete (SST) and conflict-free (STG), but with ranges {} and {z}
        # inside the range {x, y, z} of tarvind's extensions.
        small = self.script("small", 'case "$2" in SE-SST) echo "[]";; *) echo "[z]";; esac\n')
        rc, rows, out = self.race("--config", "t=", "--solver", "small=" + small, "--instances",
                                  os.path.join(FIX, "cycle3.apx"), "--tasks", "SE-SST,SE-STG")
        self.assertEqual(rc, 1)  # wrong, though both printed an extension
        got = {(r["config"], r["task"]): (r["valid"], r["check"]) for r in rows}
        self.assertEqual(got[("small", "SE-SST")], ("no", "INVALID"))
        self.assertEqual(got[("small", "SE-STG")], ("no", "INVALID"))
        self.assertEqual(got[("t", "SE-SST")], ("yes", "UNCHECKED"))
        self.assertIn("range of [z] lies inside that of an extension of t",
                      [r["note"] for r in rows if r["config"] == "small"])
        # The same judgement from runs.csv and the kept outputs alone.
        again = results.read_results(out)
        results.check_rows(again, base=out)
        self.assertEqual({(r["config"], r["task"]): (r["valid"], r["check"]) for r in again}, got)


class AbaRace(Scratch):
    def test_aba_and_af_tasks_on_their_own_kinds(self):
        # Conflicting witnesses, no stable set, and an EE-CO list without the grounded set.
        liar = self.script("liar", 'case "$2" in DC-*) echo YES; echo w 4 5;; EE-CO) echo w 1 3 4;; '
                           '*) echo NO;; esac\n')
        folder = os.path.join(self.dir, "inst")
        os.makedirs(folder)
        with open(os.path.join(FIX, "mini.aba"), "rb") as src, \
                gzip.open(os.path.join(folder, "mini.aba.gz"), "wb") as dst:
            dst.write(src.read())
        shutil.copy(os.path.join(FIX, "cycle3.apx"), folder)
        rc, rows, out = self.race("--config", "t=", "--config", "d=-d 1", "--solver", "liar=" + liar,
                                  "--instances", folder, "--tasks", "DC-CO,SE-ST,EE-CO,EE-SST")
        self.assertEqual(rc, 1)
        aba = [r for r in rows if r["format"] == "aba"]
        self.assertEqual(sorted({r["task"] for r in aba}), ["DC-CO", "EE-CO", "SE-ST"])
        self.assertIn("EE-SST", {r["task"] for r in rows if r["format"] == "apx"})
        by = {(r["config"], r["task"]): r for r in aba}
        q = by[("t", "DC-CO")]["query"]
        self.assertIn(q, ["1", "2", "3", "4", "5", "6"])  # an assumption
        self.assertIn("-fo aba -a %s" % q, by[("t", "DC-CO")]["command"])
        self.assertEqual((by[("t", "SE-ST")]["answer"], by[("t", "EE-CO")]["answer"]),
                         ("[1,3,4]", "[[1,3,4],[1,3,5],[1,3]]"))
        for c in ("t", "d"):
            self.assertEqual({by[(c, t)]["valid"] for t in ("DC-CO", "SE-ST", "EE-CO")}, {"yes"})
            self.assertNotIn("DISAGREE", by[(c, "DC-CO")]["check"] + by[(c, "SE-ST")]["check"])
        self.assertEqual(by[("liar", "DC-CO")]["check"], "INVALID" if by[("t", "DC-CO")]["answer"] == "YES"
                         else "INVALID+DISAGREE")
        self.assertEqual(by[("liar", "SE-ST")]["check"], "UNCHECKED+DISAGREE")  # a stable set exists
        self.assertEqual(by[("liar", "EE-CO")]["check"], "INVALID+DISAGREE")
        summary = read(os.path.join(out, "summary.md"))
        self.assertIn("| t | DC-CO (ABA) | 1 | 1 |", summary)
        self.assertIn("| t | DC-CO | 1 | 1 |", summary)
        self.assertIn("mini.aba.gz SE-ST (ABA): d=[1,3,4]", summary)
        self.assertIn("DC-CO (ABA)", read(os.path.join(out, "report.html")))


class Outputs(Scratch):
    def test_race_writes_every_output_and_merges(self):
        self.assertTrue(shutil.which("gnuplot"), "gnuplot is needed (Debian package gnuplot-nox)")
        inst_list = os.path.join(self.dir, "list.txt")
        cfg = os.path.join(self.dir, "configs")
        with open(cfg, "w") as f:
            f.write("# two orderings\nup = -H outdeg\nsolver other = %s\n"
                    % self.script("other", 'exec "%s" "$@" -H indeg\n' % TARVIND))
        with open(inst_list, "w") as f:
            f.write("# one framework\n%s\n" % os.path.join(FIX, "cycle3.apx"))
        rc, rows, out = self.race("--configs", cfg, "--instances", inst_list, "--tasks", "DC-CO,DS-ST",
                                  "--repeat", "2", "--jobs", "2", "--scatter", "up,other")
        self.assertEqual(rc, 0)
        self.assertEqual(len(rows), 2 * 2 * 2)
        # Both configurations got the same query argument.
        self.assertEqual(len({(r["task"], r["query"]) for r in rows}), 2)
        for name in ("runs.csv", "summary.md", "cactus.png", "cactus.svg", "scatter.png",
                     "scatter.svg", "report.html"):
            self.assertGreater(os.path.getsize(os.path.join(out, name)), 0, name)
        self.assertTrue(read(os.path.join(out, "cactus.png"), "rb")[:8].startswith(b"\x89PNG"))
        page = read(os.path.join(out, "report.html"))
        self.assertIn("cactus.svg", page)
        self.assertIn("<td>up</td>", page)
        for r in rows:
            self.assertTrue(os.path.exists(os.path.join(out, r["stdout"])))
        # Merge: the same runs twice are one table; a second folder adds runs.
        second = os.path.join(self.dir, "second")
        subprocess.run([sys.executable, RACE, "--tarvind", TARVIND, "--quiet", "--out", second,
                        "--config", "third=-H indeg", "--instances", os.path.join(FIX, "cycle3.apx"),
                        "--tasks", "DC-CO"], check=True, stderr=subprocess.DEVNULL)
        merged = os.path.join(self.dir, "merged")
        subprocess.run([sys.executable, RACE, "--quiet", "--merge", out, out, second, "--out", merged],
                       check=True, stderr=subprocess.DEVNULL)
        rows_m = read_csv(os.path.join(merged, "runs.csv"))
        self.assertEqual(len(rows_m), len(rows) + 1)
        for r in rows_m:  # the kept outputs, named from the merged folder
            self.assertTrue(os.path.isfile(os.path.join(merged, r["stdout"])), r["stdout"])
        self.assertIn("| third | DC-CO |", read(os.path.join(merged, "summary.md")))

    def test_report_page_plots_and_meta(self):
        limit = 0.5
        fam = os.path.join(self.dir, "fam2")
        os.makedirs(fam)
        shutil.copy(os.path.join(FIX, "cycle3.apx"), os.path.join(fam, "c.apx"))
        slow = self.script("slow", '[ "$1" = --version ] && { echo slow 2.1; exit 0; }\n'
                           'case "$2" in EE-PR) sleep 30;; esac\nexec "%s" "$@"\n' % TARVIND)
        rc, rows, out = self.race("--config", "t=", "--solver", "slow=" + slow, "--instances",
                                  os.path.join(FIX, "cycle3.apx"), fam, "--tasks", "DC-CO,EE-PR",
                                  "--timeout", str(limit), "--family-plots")
        self.assertEqual(rc, 0)
        page = read(os.path.join(out, "report.html"))
        for want in ("<table id='instances'>", "<th>t</th><th>slow</th>", "id='filter'", "<script>",
                     "class='best'", "<td class='timeout'", "<th>unique</th>", "<th>mean backtracks</th>",
                     "slow 2.1", "cactus_EE-PR.svg", "cactus_DC-CO_fam2.svg", "scatter.svg"):
            self.assertIn(want, page)
        self.assertNotRegex(page, r"(src|href)=['\"]?(https?:)?//")  # nothing from the network
        # EE-PR: only t solved it, on both instances.
        ee = [l for l in read(os.path.join(out, "summary.md")).splitlines() if l.startswith("| t | EE-PR |")]
        self.assertEqual(ee[0].split("|")[3:6], [" 2 ", " 2 ", " 2 "])
        meta = json.loads(read(os.path.join(out, "meta.json")))
        for key in ("cpu_model", "cores", "memory", "tarvind_version", "commit", "command", "start", "end",
                    "os", "compiler", "build_type", "jobs", "repeat"):
            self.assertIsInstance(meta[key], (str, int), key)
            self.assertIn(html_text(meta[key]), page, key)
        self.assertTrue(meta["commit"] and meta["compiler"] and meta["build_type"], meta)
        self.assertEqual(meta["solvers"], {"t": meta["tarvind_version"], "slow": "slow 2.1"})
        self.assertTrue(meta["tarvind_version"].startswith("tarvind"))
        self.assertLessEqual(meta["start"], meta["end"])
        # The virtual best and the limit in every cactus plot; timeouts apart in the scatter plot.
        script = read(os.path.join(out, "plot", "plots.gp"))
        cactus = [l for l in script.splitlines() if l.startswith('set output "cactus')]
        self.assertEqual(len(cactus), 3 * 7)  # all tasks, each task, each task and family; png, svg, pdf
        self.assertEqual(script.count('title "virtual best"'), len(cactus))
        self.assertIn("time limit %g s" % limit, script)
        self.assertEqual(len(read(os.path.join(out, "plot", "scatter_1.dat")).splitlines()), 2)
        # One style per configuration in every plot; whole-number ticks on the count axis.
        styles = {re.search(r'with (.*?) title "t"', l).group(1) for l in script.splitlines()
                  if 'title "t"' in l}
        self.assertEqual(len(styles), 1, styles)
        self.assertNotIn("0.5", "".join(l for l in script.splitlines() if l.startswith("set xtics ")))
        self.assertNotIn(self.dir, script)  # nothing absolute: the folder moves
        # Tables as CSV and LaTeX; the virtual best a row of the ranking and a column per instance.
        ranking = read_csv(os.path.join(out, "ranking.csv"))
        self.assertEqual([r["config"] for r in ranking][-1], "virtual best")
        self.assertIn("virtual best", read_csv(os.path.join(out, "instances.csv"))[0])
        self.assertIn(r"\toprule", read(os.path.join(out, "ranking.tex")))
        self.assertIn("fam2", read(os.path.join(out, "families.tex")))
        # Moved elsewhere, the script redraws from any folder.
        moved = os.path.join(self.dir, "moved")
        shutil.move(out, moved)
        os.remove(os.path.join(moved, "cactus_DC-CO.pdf"))
        subprocess.run(["gnuplot", os.path.join(moved, "plot", "plots.gp")], cwd="/", check=True)
        self.assertTrue(read(os.path.join(moved, "cactus_DC-CO.pdf"), "rb").startswith(b"%PDF"))

    def test_what_a_solver_does_not_serve_is_na(self):
        # Serves DC-CO on APX only, as its --problems and --formats say.
        stub = self.script("stub", 'case "$1" in --problems) echo "[DC-CO]";; --formats) echo "[apx]";; '
                           '*) exec "%s" "$@";; esac\n' % TARVIND)
        af = os.path.join(self.dir, "f.i23")
        with open(af, "w") as f:
            f.write("p af 2\n1 2\n")
        rc, rows, out = self.race("--solver", "s=" + stub, "--config", "t=", "--instances",
                                  os.path.join(FIX, "cycle3.apx"), af, "--tasks", "DC-CO,DS-PR")
        self.assertEqual(rc, 0)
        status = {(r["config"], r["format"], r["task"]): r["status"] for r in rows}
        self.assertEqual(status[("s", "apx", "DC-CO")], "solved")
        self.assertEqual({v for (c, f, t), v in status.items() if c == "s" and (f, t) != ("apx", "DC-CO")},
                         {"n/a"})
        self.assertEqual({v for (c, _, _), v in status.items() if c == "t"}, {"solved"})
        ranking = {r["config"]: r for r in read_csv(os.path.join(out, "ranking.csv"))}
        self.assertEqual((ranking["s"]["cases"], ranking["s"]["solved"], ranking["s"]["na"]), ("1", "1", "3"))
        self.assertEqual(float(ranking["s"]["par2"]), float(next(
            r["wall_s"] for r in rows if r["config"] == "s" and r["status"] == "solved")))
        self.assertIn("n/a", read(os.path.join(out, "report.html")))
        # Told, not asked: --serves.
        rc, rows, _ = self.race("--solver", "s=" + stub, "--serves", "s=DS-PR", "--instances", af,
                                "--tasks", "DC-CO,DS-PR")
        self.assertEqual({(r["task"], r["status"]) for r in rows}, {("DC-CO", "n/a"), ("DS-PR", "solved")})

    def test_memory_limit_and_merge_warning(self):
        hog = self.script("hog", 'exec python3 -c "x = bytearray(400 << 20); import time; time.sleep(30)"\n')
        inst = os.path.join(FIX, "cycle3.apx")
        t0 = time.monotonic()
        rc, rows, out = self.race("--solver", "hog=" + hog, "--config", "t=", "--instances", inst,
                                  "--tasks", "DC-CO", "--memory-limit", "100", "--timeout", "20")
        self.assertLess(time.monotonic() - t0, 15)
        self.assertEqual({r["config"]: r["status"] for r in rows}, {"hog": "memout", "t": "solved"})
        self.assertIn("| hog | DC-CO | 1 | 0 | 0 | 0 | 0 |", read(os.path.join(out, "summary.md")))
        other = os.path.join(self.dir, "other")
        subprocess.run([sys.executable, RACE, "--tarvind", TARVIND, "--quiet", "--out", other, "--config",
                        "u=", "--instances", inst, "--tasks", "DS-PR"], check=True, stderr=subprocess.DEVNULL)
        res = subprocess.run([sys.executable, RACE, "--quiet", "--merge", out, other, "--out",
                              os.path.join(self.dir, "m")], stderr=subprocess.PIPE, text=True)
        self.assertEqual(res.returncode, 0)
        self.assertIn("ran different cases", res.stderr)
        self.assertIn("Merged races differ", read(os.path.join(self.dir, "m", "summary.md")))

    def test_gnu_parallel_and_slurm_script(self):
        self.assertTrue(shutil.which("parallel"), "GNU parallel is needed (Debian package parallel)")
        inst = os.path.join(FIX, "cycle3.apx")
        rc, rows, out = self.race("--config", "t=", "--instances", inst, "--tasks", "SE-PR,DC-ST",
                                  "--parallel", "--jobs", "2")
        self.assertEqual(rc, 0)
        self.assertEqual(sorted(r["status"] for r in rows), ["solved", "solved"])
        script = os.path.join(self.dir, "job.sh")
        res = subprocess.run([sys.executable, RACE, "--tarvind", TARVIND, "--out", os.path.join(self.dir, "s"),
                              "--config", "t=", "--instances", inst, "--tasks", "SE-PR,DC-ST,EE-CO",
                              "--slurm", script, "--per-task", "2", "--jobs", "5"],
                             stderr=subprocess.PIPE, text=True)
        self.assertEqual(res.returncode, 0, res.stderr)
        text = read(script)
        self.assertIn("#SBATCH --array=0-1%5", text)
        # Running the array's tasks by hand, then merging, gives the table.
        for task_id in ("0", "1"):
            subprocess.run(["bash", script], env=dict(os.environ, SLURM_ARRAY_TASK_ID=task_id), check=True)
        merged = os.path.join(self.dir, "s")
        subprocess.run([sys.executable, RACE, "--quiet", "--merge", merged, "--out", merged], check=True,
                       stderr=subprocess.DEVNULL)
        rows = read_csv(os.path.join(merged, "runs.csv"))
        self.assertEqual(sorted(r["task"] for r in rows), ["DC-ST", "EE-CO", "SE-PR"])

    def test_i23_file_gets_the_probo_options(self):
        af = os.path.join(self.dir, "f.af")
        with open(af, "w") as f:
            f.write("p af 3\n1 2\n2 3\n")
        # Echoes its command line, then answers in the 2023 style.
        echo = self.script("echo23", 'echo "$@"\necho YES\necho w 1 3\n')
        _, rows, out = self.race("--solver", "e=" + echo, "--instances", af, "--tasks", "DC-CO")
        r = rows[0]
        # The witness {1, 3} is admissible; it shows YES only for 1 and 3.
        valid = "yes" if r["query"] in ("1", "3") else "no"
        self.assertEqual((r["status"], r["format"], r["answer"], r["valid"]), ("solved", "i23", "YES", valid))
        self.assertIn(r["query"], ("1", "2", "3"))
        self.assertEqual(read(os.path.join(out, r["stdout"])).splitlines()[0],
                         "-p DC-CO -f %s -fo i23 -a %s" % (os.path.abspath(af), r["query"]))

    def test_usage_errors(self):
        for argv in (["--config", "bad name=-H x", "--instances", FIX],
                     ["--instances", os.path.join(self.dir, "none")],
                     ["--instances", FIX, "--tasks", "XX-PR"],
                     ["--instances", os.path.join(FIX, "mini.aba"), "--tasks", "EE-SST"],  # no ABA task
                     ["--config", "a=", "--config", "a=", "--instances", FIX]):
            with self.subTest(argv=argv):
                res = subprocess.run([sys.executable, RACE, "--tarvind", TARVIND, "--out", self.dir] + argv,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                self.assertEqual(res.returncode, 2)
                self.assertTrue(res.stderr.startswith("race: "), res.stderr)

    def test_help_lists_every_option(self):
        text = subprocess.run([sys.executable, RACE, "--help"], stdout=subprocess.PIPE, text=True).stdout
        for opt in ("--tarvind", "--config", "--configs", "--solver", "--instances", "--instance-list",
                    "--tasks", "--timeout", "--jobs", "--out", "--repeat", "--seed", "--queries",
                    "--scatter", "--parallel", "--sshlogin", "--slurm", "--merge", "--formats", "--reference",
                    "--per-task", "--quiet", "--memory-limit", "--serves"):
            self.assertIn(opt, text)


if __name__ == "__main__":
    unittest.main()
