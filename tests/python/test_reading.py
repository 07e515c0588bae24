"""Reading through the command line's input layer: compression told by the
bytes, file-system failures as OSError subclasses with errno and filename,
content failures as tarvind.Error with the reader's message."""
import errno
import gzip
import lzma
import os
import tempfile
import unittest

import tarvind

APX = "arg(a).\narg(b).\natt(a,b).\natt(b,a).\n"


class Reading(unittest.TestCase):
    def test_file_system_failures_are_os_errors(self):
        with tempfile.TemporaryDirectory() as d:
            missing = os.path.join(d, "missing.apx")
            cases = [
                (lambda: tarvind.Framework.from_file(missing), FileNotFoundError, errno.ENOENT, missing),
                (lambda: tarvind.Framework.from_file(d, "apx"), IsADirectoryError, errno.EISDIR, d),
                (lambda: tarvind.AbaFramework.from_file(d), IsADirectoryError, errno.EISDIR, d),
            ]
            for call, kind, code, name in cases:
                with self.assertRaises(kind) as cm:
                    call()
                self.assertEqual(cm.exception.errno, code)
                self.assertEqual(cm.exception.filename, name)
                self.assertNotIsInstance(cm.exception, tarvind.Error)

    def test_content_failures_are_tarvind_errors(self):
        with tempfile.TemporaryDirectory() as d:
            cut = os.path.join(d, "cut.apx")
            with open(cut, "wb") as f:
                f.write(gzip.compress(APX.encode())[:20])
            with self.assertRaises(tarvind.Error) as cm:
                tarvind.Framework.from_file(cut)
            self.assertIn("the gzip data ends early", str(cm.exception))
            self.assertNotIsInstance(cm.exception, OSError)
            with self.assertRaises(tarvind.Error) as cm:
                tarvind.Framework.from_file(os.path.join(d, "x.txt"))
            self.assertIn('cannot tell the format of', str(cm.exception))

    def test_compression_by_the_bytes(self):
        with tempfile.TemporaryDirectory() as d:
            for data, name in ((gzip.compress(APX.encode()), "g.apx.xz"),
                               (lzma.compress(APX.encode()), "g.txt"),
                               (APX.encode(), "g.apx.gz")):
                path = os.path.join(d, name)
                with open(path, "wb") as f:
                    f.write(data)
                af = tarvind.Framework.from_file(path, "apx")
                self.assertEqual(af.arguments(), ["a", "b"])
                self.assertEqual(len(af.attacks()), 2)

    def test_from_text_reads_as_from_file(self):
        cases = [(APX, "apx", ["a", "b"]), ("p af 3\n1 2\n2 3\n", "i23", [1, 2, 3]),
                 ("a\nb\n#\na b\n", "TGF", ["a", "b"])]
        for text, fmt, args in cases:
            with self.subTest(fmt=fmt):
                af = tarvind.Framework.from_text(text, fmt)
                self.assertEqual(af.arguments(), args)
                with tempfile.TemporaryDirectory() as d:
                    path = os.path.join(d, "f." + fmt.lower())
                    with open(path, "w") as f:
                        f.write(text)
                    self.assertEqual(af, tarvind.Framework.from_file(path))
        with self.assertRaises(tarvind.Error):
            tarvind.Framework.from_text("p af 2\n1 5\n", "i23")
        with self.assertRaises(tarvind.Error):
            tarvind.Framework.from_text(APX, "")

    def test_bulk_attacks(self):
        af = tarvind.Framework([], arguments=[1, 2, "c"])
        af.add_attacks([(1, 2), (2, "c"), ("c", 1)])
        self.assertEqual(sorted(map(str, (x for p in af.attacks() for x in p))), ["1", "1", "2", "2", "c", "c"])
        with self.assertRaises(tarvind.Error) as cm:
            af.add_attacks([(2, 1), (1, 2), (1, "c")])
        self.assertIn('exists already', str(cm.exception))
        self.assertEqual(len(af.attacks()), 4)  # (2, 1) stays, (1, "c") never came
        with self.assertRaises(ValueError):
            af.add_attacks([(1,)])
        for bad in (True, 1.0, None):
            with self.assertRaises(TypeError):
                af.add_attacks([(bad, 1)])
        with self.assertRaises(tarvind.Error) as cm:
            af.add_attacks([(1, 2 ** 70)])
        self.assertIn('no argument "%d"' % 2 ** 70, str(cm.exception))


if __name__ == "__main__":
    unittest.main()
