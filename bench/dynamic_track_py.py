#!/usr/bin/env python3
"""The ICCMA 2025 dynamic-track harness (dynamic_track.py of the shared
benchmarks' dynamic-track/harness, run from there, unchanged) with
tarvind.AFSolver in place of its ctypes binding, to measure the Python
module the way the track drives a solver. Prints what the harness prints
(the 'v' answer lines must equal those of the C library's run), then the
seconds in all and inside tarvind.AFSolver's methods (stderr).

  PYTHONPATH=build/python bench/dynamic_track_py.py [--harness DIR] TASK AF ARG [harness options]
  PYTHONPATH=build/python bench/dynamic_track_py.py DS-PR $I/hagen-example_cmsat.af $I/hagen-example_cmsat.af.arg
"""
import argparse
import os
import runpy
import sys
import time
import types

DEFAULT_HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "benchmarks",
                               "dynamic-track", "harness")


def timed_solver_class(tarvind, spent):
    """tarvind.AFSolver with each call's seconds added to spent[0]."""
    class Timed:
        def __init__(self, sigma, af_file=None):
            t = time.perf_counter()
            self._s = tarvind.AFSolver(sigma, af_file)
            spent[0] += time.perf_counter() - t

        def __getattr__(self, name):
            f = getattr(self._s, name)

            def call(*a):
                t = time.perf_counter()
                try:
                    return f(*a)
                finally:
                    spent[0] += time.perf_counter() - t
            return call
    return Timed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0], add_help=True)
    ap.add_argument("--harness", default=os.environ.get("DYNAMIC_TRACK_HARNESS", DEFAULT_HARNESS))
    ap.add_argument("--untimed", action="store_true", help="tarvind.AFSolver itself, no timing wrapper")
    ours, rest = ap.parse_known_args()
    script = os.path.join(os.path.abspath(ours.harness), "dynamic_track.py")
    if not os.path.exists(script):
        sys.exit(f"no harness at {script} (--harness DIR)")
    import tarvind

    # The harness's own folder first, as when it runs itself: its ipafair
    # module (the abstract AFSolver) is the one tarvind registers with.
    sys.path.insert(0, os.path.dirname(script))
    import ipafair

    tarvind._register_with_ipafair()
    if not issubclass(tarvind.AFSolver, ipafair.AFSolver):
        sys.exit("tarvind.AFSolver is not registered with the harness's ipafair.AFSolver")
    spent = [0.0]
    shim = types.ModuleType("ipafair_lib")
    shim.IpafairLib = tarvind.AFSolver if ours.untimed else timed_solver_class(tarvind, spent)
    sys.modules["ipafair_lib"] = shim
    sys.argv = [script] + rest
    start = time.perf_counter()
    try:
        runpy.run_path(script, run_name="__main__")
    finally:
        total = time.perf_counter() - start
        inside = "" if ours.untimed else f", {spent[0]:.3f} s in tarvind.AFSolver"
        print(f"c tarvind {tarvind.__version__}: {total:.3f} s in all{inside}", file=sys.stderr)


if __name__ == "__main__":
    main()
