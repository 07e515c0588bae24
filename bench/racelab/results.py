"""Results: marking wrong and untested answers, the summary per
configuration and task, unique solves, the virtual best solver, and the
rows' files (runs.csv, merging)."""
import csv
import glob
import json
import os
import statistics

from racelab.answers import COMPLETE_BASED, SEMANTICS, extensions_of, facts_cached, parse_output
from racelab.common import MEMOUT, NA, UsageError, task_label
from racelab.instances import family_of
from racelab.runner import read_text

CSV_FIELDS = [
    "id", "config", "kind", "instance", "path", "format", "task", "query", "rep",
    "status", "answer", "answer_key", "valid", "check", "unchecked", "wall_s", "cpu_s",
    "max_rss_kb", "backtracks", "exit", "host", "stdout", "stderr", "command", "note",
]
VBS = "virtual best"
# The fastest cell of a case is marked only when it beats every other by
# more than this much: both a fraction of its time and an absolute floor,
# so that timer noise of a few milliseconds marks nothing.
FASTEST_BY = (0.10, 0.05)


def case_key(row):
    """(instance, task as tables show it, query)."""
    return (row["instance"], task_label(row["task"], row.get("format")), row["query"])


def proven(rs):
    """The answer a test proves, if any: a fully tested one, or a valid SE
    extension (proving that one exists)."""
    for r in rs:
        if r.get("valid") == "yes" and (not r.get("unchecked") or r["answer_key"] == "EXT"):
            return r["answer_key"]
    return None


def is_wrong(row):
    return row["check"] not in ("", "UNCHECKED")


def row_extensions(row, base):
    """The extensions a solved run printed: kept from its judging, else read
    again from its stdout in `base`."""
    if "_exts" in row:
        return row["_exts"]
    if not base or not row.get("stdout"):
        return []
    answer, witness, _ = parse_output(read_text(os.path.join(base, row["stdout"]), 1 << 26), row["task"])
    return [] if answer is None else [sorted(e) for e in extensions_of(answer, witness, row["task"][:2])]


def compare_ranges(rows, base=None):
    """An SST or STG extension must have a maximal range among the complete
    (SST) or conflict-free (STG) sets: one whose range lies strictly inside
    that of a tested extension of any run on the same instance is INVALID."""
    def where(r):
        return os.path.abspath(r.get("path") or r["instance"])

    wanted = {r["instance"] for r in rows if r["status"] == "solved" and r.get("valid") != "no"
              and r["task"][3:] in ("SST", "STG") and r.get("format") != "aba"
              and os.path.isfile(where(r))}
    pools = {}  # instance -> [(range, complete, config)]
    for r in rows:
        sem = r["task"][3:]
        if r["instance"] in wanted and r["status"] == "solved" and r.get("valid") == "yes" \
                and sem in SEMANTICS:
            facts = facts_cached(where(r), r["format"])
            pool = pools.setdefault(r["instance"], [])
            for e in row_extensions(r, base)[:200]:
                pool.append((facts.range_of(facts.ids(e)), sem in COMPLETE_BASED + ("ST",), r["config"]))
    for r in rows:
        sem = r["task"][3:]
        if r["instance"] not in wanted or r["status"] != "solved" or r.get("valid") == "no" \
                or sem not in ("SST", "STG"):
            continue
        facts = facts_cached(where(r), r["format"])
        for e in row_extensions(r, base):
            ids = facts.ids(e)
            if ids is None:
                continue
            mine = facts.range_of(ids)
            wider = [c for rng, complete, c in pools.get(r["instance"], [])
                     if (complete or sem == "STG") and mine < rng]
            if wider:
                r["valid"], r["unchecked"] = "no", ""
                r["note"] = "range of [%s] lies inside that of an extension of %s" % (
                    ",".join(sorted(e)), wider[0])
                break


def check_rows(rows, reference=None, base=None):
    """Marks `check`: INVALID for an answer that fails a test; UNCHECKED for
    one with something no cheap test could tell (its `unchecked`), which
    only the comparison tests; DISAGREE for the runs judged wrong in a case
    (instance, task, query) whose solved runs answered differently (SE: on
    existence). The right answer is the one a test proves, else the
    reference configuration's, else a strict majority's; failing all three,
    every run of the case is marked. Returns the disagreeing case keys."""
    compare_ranges(rows, base)
    by_case = {}
    for r in rows:
        r["check"] = ""
        if r["status"] == "solved":
            by_case.setdefault(case_key(r), []).append(r)
            if r.get("valid") == "no":
                r["check"] = "INVALID"
            elif r.get("unchecked"):
                r["check"] = "UNCHECKED"
    bad = []
    for key, rs in by_case.items():
        answers = [r["answer_key"] for r in rs]
        if len(set(answers)) < 2:
            continue
        bad.append(key)
        right = proven(rs)
        if right is None and reference:
            ref = [r["answer_key"] for r in rs if r["config"] == reference]
            right = ref[0] if len(set(ref)) == 1 else None
        if right is None:
            top = max(set(answers), key=answers.count)
            right = top if 2 * answers.count(top) > len(answers) else None
        for r in rs:
            if right is None or r["answer_key"] != right:
                r["check"] = "DISAGREE" if not r["check"] else r["check"] + "+DISAGREE"
    return sorted(bad)


def median(xs):
    return statistics.median(xs) if xs else None


def case_outcomes(rows):
    """(configuration, case key) -> (time or None, status): the repetitions
    of a case count as one, solved when most of them solved, at the median
    of their times; an unsolved one by its most common failure."""
    reps = {}
    for r in rows:
        reps.setdefault((r["config"], case_key(r)), []).append(r)
    out = {}
    for k, rs in reps.items():
        ok = [float(r["wall_s"]) for r in rs if r["status"] == "solved"]
        if all(r["status"] == NA for r in rs):
            out[k] = (None, NA)
        elif 2 * len(ok) > len(rs):
            wrong = any(is_wrong(r) for r in rs)
            out[k] = (median(ok), "wrong" if wrong else "solved")
        else:
            fails = [r["status"] for r in rs if r["status"] != "solved"]
            out[k] = (None, max(sorted(set(fails)), key=fails.count))
    return out


def case_spread(rows):
    """(configuration, case key) -> (min, median, max) of the solved
    repetitions' times, for the cases solved at least once."""
    times = {}
    for r in rows:
        if r["status"] == "solved":
            times.setdefault((r["config"], case_key(r)), []).append(float(r["wall_s"]))
    return {k: (min(ts), median(ts), max(ts)) for k, ts in times.items()}


def best_outcomes(rows):
    """Case key -> the virtual best solver's time: the fastest right answer
    of any configuration (None when no configuration answered it right)."""
    best = {}
    for (config, key), (t, status) in case_outcomes(rows).items():
        if status == NA:
            continue
        best.setdefault(key, None)
        if t is not None and status == "solved" and (best[key] is None or t < best[key]):
            best[key] = t
    return best


def summarize(rows, timeout):
    """Per configuration and task: cases, solved, unique (solved by no other
    configuration), timeouts, memouts, failures, PAR-2 (the mean over cases
    of the time, or 2 x timeout when unsolved), median and total time over
    solved cases, mean backtracks where the runs printed a count, wrong
    answers, and the cases not served (n/a), which count nowhere else."""
    outcomes = case_outcomes(rows)
    solvers_of = {}
    for (config, key), (t, _) in outcomes.items():
        if t is not None:
            solvers_of.setdefault(key, set()).add(config)
    groups = {}
    for r in rows:
        key = case_key(r)
        groups.setdefault((r["config"], key[1]), {}).setdefault(key, []).append(r)
    table = []
    for (config, task), cases in sorted(groups.items()):
        solved_times, par2, wrong, bts, stat, unique, na = [], [], 0, [], {}, 0, 0
        for key, reps in cases.items():
            t, status = outcomes[(config, key)]
            if status == NA:
                na += 1
                continue
            if any(is_wrong(r) for r in reps):
                wrong += 1
            if t is not None:
                solved_times.append(t)
                par2.append(t)
                unique += solvers_of[key] == {config}
                b = [int(r["backtracks"]) for r in reps
                     if r["status"] == "solved" and str(r.get("backtracks", "")) != ""]
                if b:
                    bts.append(statistics.mean(b))
            else:
                par2.append(2.0 * timeout)
                stat[status] = stat.get(status, 0) + 1
        table.append({
            "config": config, "task": task, "cases": len(cases) - na, "solved": len(solved_times),
            "unique": unique, "timeout": stat.get("timeout", 0), "memout": stat.get(MEMOUT, 0),
            "failed": stat.get("fail", 0) + stat.get("crash", 0), "na": na,
            "par2": statistics.mean(par2) if par2 else 0.0,
            "median": median(solved_times), "total": sum(solved_times),
            "backtracks": statistics.mean(bts) if bts else None, "wrong": wrong,
            "times": sorted(solved_times),
        })
    return table


def vbs_summary(rows, timeout):
    """The virtual best solver as rows of the per-task table."""
    per_task = {}
    for key, t in best_outcomes(rows).items():
        per_task.setdefault(key[1], []).append(t)
    out = []
    for task, ts in sorted(per_task.items()):
        solved = sorted(t for t in ts if t is not None)
        out.append({"config": VBS, "task": task, "cases": len(ts), "solved": len(solved), "unique": 0,
                    "timeout": 0, "memout": 0, "failed": 0, "na": 0,
                    "par2": statistics.mean([2.0 * timeout if t is None else t for t in ts]),
                    "median": median(solved), "total": sum(solved), "backtracks": None, "wrong": 0,
                    "times": solved})
    return out


def rank(table):
    """Per configuration over all tasks; a wrong answer ranks below any
    number of unsolved cases."""
    per = {}
    for t in table:
        p = per.setdefault(t["config"], {"config": t["config"], "cases": 0, "solved": 0, "unique": 0,
                                         "par2_sum": 0.0, "wrong": 0, "times": [], "na": 0,
                                         "timeout": 0, "memout": 0})
        p["na"] += t.get("na", 0)
        p["timeout"] += t.get("timeout", 0)
        p["memout"] += t.get("memout", 0)
        p["cases"] += t["cases"]
        p["solved"] += t["solved"]
        p["unique"] += t["unique"]
        p["par2_sum"] += t["par2"] * t["cases"]
        p["wrong"] += t["wrong"]
        p["times"] += t["times"]
    out = list(per.values())
    for p in out:
        p["par2"] = p["par2_sum"] / p["cases"] if p["cases"] else 0.0
        p["times"].sort()
    out.sort(key=lambda p: (p["wrong"] > 0, -p["solved"], p["par2"], p["config"]))
    return out


def cactus_series(rows, select=lambda key: True):
    """Sorted solved times per configuration over the selected cases, and
    those of the virtual best solver (each case at its fastest right
    answer), as {name: times}."""
    out, best = {}, {}
    for (config, key), (t, status) in case_outcomes(rows).items():
        if not select(key) or status == NA:
            continue
        times = out.setdefault(config, [])
        if t is not None:
            times.append(t)
            if status == "solved":
                best[key] = min(t, best.get(key, t))
    for times in out.values():
        times.sort()
    if len(out) > 1:
        out[VBS] = sorted(best.values())
    return out


def fastest_of(cells):
    """The configuration whose right answer beats every other cell's by more
    than FASTEST_BY (a set of one, or empty: a near tie marks nobody)."""
    solved = sorted((t, c) for c, (t, s) in cells.items() if t is not None and s == "solved")
    if not solved:
        return set()
    if len(solved) == 1:
        return {solved[0][1]}
    (t0, c0), (t1, _) = solved[0], solved[1]
    frac, floor = FASTEST_BY
    return {c0} if t1 - t0 > max(floor, frac * t0) else set()


def instance_table(rows, configs):
    """Per case (instance, task, query): each configuration's (time, status),
    the virtual best's time, and the clearly fastest configuration."""
    outcomes = case_outcomes(rows)
    best = best_outcomes(rows)
    keys = sorted({case_key(r) for r in rows})
    table = []
    for key in keys:
        cells = {c: outcomes.get((c, key), (None, "")) for c in configs}
        table.append((key, family_of(key[0]), cells, fastest_of(cells), best.get(key)))
    return table


def write_csv(path, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.DictWriter(f, fieldnames=CSV_FIELDS, extrasaction="ignore")
        w.writeheader()
        for r in sorted(rows, key=lambda r: int(r["id"])):
            w.writerow(r)


def read_results(path):
    """Rows of a runs.csv, or of the rows/*.json a job array left in OUT."""
    if os.path.isdir(path):
        csv_path = os.path.join(path, "runs.csv")
        if os.path.exists(csv_path):
            return read_results(csv_path)
        rows = []
        for p in sorted(glob.glob(os.path.join(path, "rows", "*.json"))):
            with open(p, encoding="utf-8") as f:
                rows.append(json.load(f))
        if not rows:
            raise UsageError("%s holds neither runs.csv nor rows/*.json" % path)
        return rows
    try:
        with open(path, newline="", encoding="utf-8") as f:
            return list(csv.DictReader(f))
    except OSError as e:
        raise UsageError("%s: %s" % (path, e.strerror))


def merge(sources, out_dir):
    """One table from several: a run (configuration, instance, task, query,
    repetition) given twice keeps its last copy; ids are renumbered and the
    kept output files named from `out_dir`. Returns the rows and each
    source's set of case keys."""
    keyed, cases = {}, []
    for src in sources:
        folder = src if os.path.isdir(src) else os.path.dirname(src)
        src_rows = read_results(src)
        cases.append((src, {case_key(r) for r in src_rows}))
        for r in src_rows:
            for f in ("stdout", "stderr"):
                if r.get(f):
                    r[f] = os.path.relpath(os.path.join(folder, r[f]), out_dir)
            keyed[(r["config"], r["instance"], r["task"], r["query"], str(r["rep"]))] = r
    rows = list(keyed.values())
    rows.sort(key=lambda r: (r["instance"], r["task"], r["query"], int(r["rep"]), r["config"]))
    for i, r in enumerate(rows):
        r["id"] = i
        r.setdefault("unchecked", "")
    return rows, cases
