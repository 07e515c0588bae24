#!/usr/bin/env python3
"""When the answer arrives and when the process ends, for one command.

  bench/exit_time.py [-r REPEAT] -- tarvind ARGS...

The gap is what the process spends after its answer (freeing memory, say).
Medians over REPEAT runs.
"""
import statistics
import subprocess
import sys
import time


def once(cmd):
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    first = p.stdout.read(1)
    t1 = time.monotonic()
    p.stdout.read()
    p.wait()
    t2 = time.monotonic()
    return (t1 - t0 if first else t2 - t0), t2 - t0


def main(argv):
    repeat = 1
    if argv[:1] == ["-r"]:
        repeat, argv = int(argv[1]), argv[2:]
    if argv[:1] == ["--"]:
        argv = argv[1:]
    if not argv:
        sys.exit(__doc__)
    runs = [once(argv) for _ in range(repeat)]
    answer = statistics.median(r[0] for r in runs)
    end = statistics.median(r[1] for r in runs)
    print("answer_s\texit_s\tafter_answer_s")
    print("%.2f\t%.2f\t%.2f" % (answer, end, end - answer))


if __name__ == "__main__":
    main(sys.argv[1:])
