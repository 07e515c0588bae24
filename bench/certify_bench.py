#!/usr/bin/env python3
"""Cost of certificates: for each case of a reference table (instance, task,
query argument), the wall time of a plain SAT-engine run, of the same run
with --certify, and of tarvind-check on the certificate, and the
certificate's files and bytes; one table per family with the medians and
totals (certify / plain, check / certify).

    bench/certify_bench.py ../shared/benchmarks/reference-times.tsv \
        --tasks DC-PR,DS-PR,SE-ST,EE-PR --max-fastest 10 --timeout 120
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd, timeout):
    start = time.perf_counter()
    try:
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "timeout", ""
    return time.perf_counter() - start, r.returncode, r.stdout.decode(errors="replace")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("table", help="reference tsv: family, instance, task, arg, fastest_s, ...")
    ap.add_argument("--instances", help="folder of <family>/<instance>.apx (default: beside the table)")
    ap.add_argument("--build", default="build", help="folder with tarvind and tarvind-check")
    ap.add_argument("--tasks", default="DC-PR,DS-PR,SE-ST,EE-PR")
    ap.add_argument("--max-fastest", type=float, default=10.0,
                    help="skip cases whose reference time is above this or missing")
    ap.add_argument("--timeout", type=float, default=120.0)
    ap.add_argument("--families", default="", help="comma-separated; default all")
    a = ap.parse_args()
    inst = a.instances or os.path.join(os.path.dirname(os.path.abspath(a.table)), "instances")
    tarvind = os.path.join(a.build, "tarvind")
    check = os.path.join(a.build, "tarvind-check")
    tasks = a.tasks.split(",")
    families = set(filter(None, a.families.split(",")))
    rows = []
    work = tempfile.mkdtemp(prefix="certify-bench-")
    try:
        for line in open(a.table):
            if line.startswith("#") or line.startswith("family\t"):
                continue
            f = line.rstrip("\n").split("\t")
            family, name, task, arg, fastest = f[0], f[1], f[2], f[3], f[4]
            if task not in tasks or (families and family not in families):
                continue
            if fastest == "-" or float(fastest) > a.max_fastest:
                continue
            path = os.path.join(inst, family, name + ".apx")
            if not os.path.exists(path):
                continue
            q = ["-a", arg] if arg else []
            base = [tarvind, "-p", task, "-f", path, "--engine", "sat"] + q
            plain, rc, out = timed(base, a.timeout)
            if plain is None or rc != 0:
                rows.append((family, name, task, plain, None, None, "plain %s" % rc, 0, 0))
                continue
            cdir = os.path.join(work, "cert")
            shutil.rmtree(cdir, ignore_errors=True)
            cert, rc, _ = timed(base + ["--certify", cdir], a.timeout)
            if cert is None or rc != 0:
                rows.append((family, name, task, plain, cert, None, "certify %s" % rc, 0, 0))
                continue
            files = os.listdir(cdir)
            size = sum(os.path.getsize(os.path.join(cdir, f)) for f in files)
            chk, rc, verdict = timed([check, "-p", task, "-f", path] + q + [cdir], a.timeout)
            status = "ok" if rc == 0 and verdict.strip() == "VERIFIED" else "check %s %s" % (rc, verdict.strip())
            rows.append((family, name, task, plain, cert, chk, status, len(files), size))
            print("%-16s %-40s %s plain %.3f certify %.3f check %s files %d bytes %d %s" % (
                family, name[:40], task, plain, cert, "-" if chk is None else "%.3f" % chk, len(files), size,
                status), file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def fmt(x):
        return "-" if x is None else "%.3f" % x

    all_cert, all_check = [], []
    for family in sorted({r[0] for r in rows}):
        print("\n## %s\n" % family)
        print("| task | cases | plain s (median) | certify s (median) | check s (median) | certify/plain (median) | check/certify (median) | files (median) | KB (total) | failed |")
        print("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |")
        for task in tasks:
            rs = [r for r in rows if r[0] == family and r[2] == task]
            if not rs:
                continue
            ok = [r for r in rs if r[6] == "ok"]
            bad = len(rs) - len(ok)
            med = lambda xs: statistics.median(xs) if xs else None
            rc = [r[4] / max(r[3], 1e-3) for r in ok]
            rk = [r[5] / max(r[4], 1e-3) for r in ok]
            all_cert += rc
            all_check += rk
            print("| %s | %d | %s | %s | %s | %s | %s | %s | %.0f | %d |" % (
                task, len(rs), fmt(med([r[3] for r in ok])), fmt(med([r[4] for r in ok])),
                fmt(med([r[5] for r in ok])), fmt(med(rc)), fmt(med(rk)),
                "-" if not ok else "%g" % med([r[7] for r in ok]), sum(r[8] for r in ok) / 1024.0, bad))
    print("\nall cases: certify/plain median %s, check/certify median %s" % (
        fmt(statistics.median(all_cert) if all_cert else None),
        fmt(statistics.median(all_check) if all_check else None)))
    failed = [r for r in rows if r[6] != "ok"]
    for r in failed:
        print("not ok: %s %s %s: %s" % (r[0], r[1], r[2], r[6]))
    return 1 if any(r[6].startswith("check") or r[6].startswith("certify") for r in failed) else 0


if __name__ == "__main__":
    sys.exit(main())
