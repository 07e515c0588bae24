"""Long calls: Ctrl-C (SIGINT to a child process) raises KeyboardInterrupt
at once, other threads run meanwhile, timeout= raises TimeoutError, and the
object answers correctly afterwards."""
import os
import random
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

import tarvind

from test_tarvind import SEMANTICS, brute_force

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# DS-PR on this takes minutes: each call below is stopped long before.
HARD = [sys.executable, os.path.join(ROOT, "bench", "families.py"), "regular3", "20000", "--seed", "1"]

CHILD = textwrap.dedent("""
    import os, signal, sys, threading, time
    import tarvind
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "afsolver":
        s = tarvind.AFSolver("PR", path)
        call = lambda: s.solve_skept([1])
    else:
        af = tarvind.Framework.from_file(path)
        call = {"sceptical": lambda: af.sceptical(1, "PR"),
                "extensions": lambda: af.extensions("PR"),
                "accepted": lambda: af.accepted("PR", "sceptical")}[kind]
    ticks = [0]
    def spin():
        while True:
            ticks[0] += 1
            time.sleep(0.001)
    threading.Thread(target=spin, daemon=True).start()
    sent = [0.0]
    def fire():
        time.sleep(1.0)
        sent[0] = time.monotonic()
        os.kill(os.getpid(), signal.SIGINT)
    threading.Thread(target=fire, daemon=True).start()
    start = time.monotonic()
    try:
        call()
        print("no interrupt")
    except KeyboardInterrupt:
        late = time.monotonic() - sent[0]
        # The spinning thread ran while the call held no lock.
        print("interrupted %.3f %d" % (late, ticks[0]))
    try:
        if kind == "afsolver":
            s.solve_skept([1], timeout=0.3)
        else:
            af.sceptical(1, "PR", timeout=0.3)
        print("no timeout")
    except TimeoutError:
        print("timeout %.3f" % (time.monotonic() - start))
    if kind == "afsolver":
        print("after", s.solve_cred([], timeout=60))
    else:
        print("after", af.credulous(1, "GR", timeout=60)[0])
""")


class Interrupts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.hard = os.path.join(cls.tmp.name, "r3.af")
        subprocess.check_call(HARD + ["-o", cls.hard])

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_ctrl_c_during_long_calls(self):
        for kind in ("sceptical", "extensions", "accepted", "afsolver"):
            with self.subTest(kind=kind):
                run = subprocess.run([sys.executable, "-c", CHILD, kind, self.hard], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, timeout=120, env=dict(os.environ))
                out = run.stdout.decode().split("\n")
                self.assertEqual(run.returncode, 0, run.stderr.decode())
                word, late, ticks = out[0].split()
                self.assertEqual(word, "interrupted", out)
                # 25 ms polls: well under 0.1 s on an idle machine; loaded CI gets slack.
                self.assertLess(float(late), 0.5, out)
                self.assertGreater(int(ticks), 200, out)
                self.assertEqual(out[1].split()[0], "timeout", out)
                self.assertEqual(out[2], "after True" if kind == "afsolver" else "after False", out)

    def test_timeout_in_a_thread(self):
        """A call in another thread has no signal poll; its timeout still holds."""
        import threading

        af = tarvind.Framework.from_file(self.hard)
        got = []

        def run():
            t = time.monotonic()
            try:
                af.sceptical(1, "PR", timeout=0.3)
                got.append("answer")
            except TimeoutError:
                got.append(time.monotonic() - t)

        th = threading.Thread(target=run)
        th.start()
        th.join(60)
        self.assertEqual(len(got), 1)
        self.assertLess(got[0], 5)


class UsableAfterStops(unittest.TestCase):
    def test_stopped_queries_leave_right_answers(self):
        """Queries stopped at once (timeout=0) or not at all; every answer given is the brute force's."""
        rng = random.Random(3)
        for run in range(6):
            n = 6
            args = list(range(1, n + 1))
            atts = {(rng.randint(1, n), rng.randint(1, n)) for _ in range(9)}
            af = tarvind.Framework(sorted(atts), args)
            want = brute_force(args, atts)
            for sem in SEMANTICS:
                exts = {frozenset(e) for e in want[sem]}
                for timeout in (0.0, None):
                    for a in args:
                        try:
                            yes, _ = af.sceptical(a, sem, timeout=timeout)
                            self.assertEqual(yes, all(a in e for e in exts), (run, sem, a))
                            yes, _ = af.credulous(a, sem.lower(), timeout=timeout)
                            self.assertEqual(yes, any(a in e for e in exts), (run, sem, a))
                        except TimeoutError:
                            self.assertEqual(timeout, 0.0)
                    try:
                        self.assertEqual({frozenset(e) for e in af.extensions(sem, timeout=timeout)}, exts)
                    except TimeoutError:
                        self.assertEqual(timeout, 0.0)

    def test_stops_while_encoding(self):
        """Timeouts that end the first query while its SAT instance is being
        made (50000 arguments): the next query makes it anew and answers right."""
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "sym.af")
            subprocess.check_call(HARD[:2] + ["symmetric", "50000", "--seed", "2", "-o", path])
            af = tarvind.Framework.from_file(path)
            attacks = af.attacks()
            solver = tarvind.AFSolver("CO", path)
            stopped = 0
            for sem in ("CO", "ST", "PR", "SST", "STG"):
                for timeout in (0.002, 0.01, 0.05, 0.15):
                    try:
                        af.credulous(1, sem, timeout=timeout)
                    except TimeoutError:
                        stopped += 1
                yes, w = af.credulous(1, sem)
                self.assertTrue(yes, sem)
                self.assertIn(1, w)
                self.assertFalse(any(a in w and b in w for (a, b) in attacks), sem)
                no, w = af.sceptical(2, sem)
                self.assertFalse(no, sem)
                self.assertNotIn(2, w)
            # The first timeouts end the encoding of each semantics' instance.
            self.assertGreaterEqual(stopped, 5)
            for timeout in (0.002, 0.01, 0.05):
                try:
                    solver.solve_skept([2], timeout=timeout)
                except TimeoutError:
                    pass
            self.assertFalse(solver.solve_skept([2]))
            self.assertNotIn(2, solver.extract_witness())

    def test_bad_timeouts(self):
        af = tarvind.Framework([(1, 2)])
        for bad in (-1, float("nan")):
            with self.assertRaises(ValueError):
                af.extensions("PR", timeout=bad)
        with self.assertRaises(TypeError):
            af.extensions("PR", timeout="1")


if __name__ == "__main__":
    unittest.main()
