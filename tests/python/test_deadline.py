"""Answers by a deadline: exact where something settled them in time, a
guess otherwise, never TimeoutError; and the threads raced for them."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

import tarvind

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Deadline(unittest.TestCase):
    def test_small_questions_are_exact(self):
        af = tarvind.Framework([("a", "b"), ("b", "a"), ("b", "c")])
        for threads in (1, 3):
            af.threads = threads
            self.assertEqual(af.threads, threads)
            for call, arg, sem, yes in ((af.credulous_by, "a", "PR", True), (af.sceptical_by, "a", "pr", False),
                                        (af.credulous_by, "c", "ST", True), (af.sceptical_by, "b", "GR", False)):
                got, exact, source = call(arg, sem, 2.0)
                self.assertEqual((got, exact), (yes, True), (arg, sem, source))
                self.assertIsInstance(source, str)
        with self.assertRaises(tarvind.Error):
            af.credulous_by("zz", "PR", 1.0)

    def test_a_hard_question_answers_by_its_deadline(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "r.i23")
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "families.py"), "regular3", "20000",
                            "--seed", "3", "-o", path], check=True)
            af = tarvind.Framework.from_file(path)
            t0 = time.monotonic()
            yes, exact, source = af.sceptical_by(17, "PR", 1.0)
            self.assertLess(time.monotonic() - t0, 8.0)  # generous, under any load
            self.assertIsInstance(yes, bool)
            self.assertIsInstance(exact, bool)
            self.assertTrue(source)


if __name__ == "__main__":
    unittest.main()
