"""The report: summary.md, the plots (gnuplot), report.html, the tables as
CSV and LaTeX, and meta.json. Every path inside the output folder is
relative to it, so the folder can be moved and redrawn."""
import csv
import html
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

from racelab.common import MEMOUT, NA, UsageError, task_label, warn
from racelab.instances import family_of
from racelab.results import (VBS, case_key, case_outcomes, case_spread, cactus_series, check_rows,
                             instance_table, rank, summarize, vbs_summary, write_csv)


def fmt_s(x):
    return "" if x is None else "%.3f" % x


def fmt_bt(x):
    return "" if x is None else "%.1f" % x


def unchecked_note(rows):
    """What the answers of each task left untested, e.g. `SE-PR (maximality)`."""
    open_ = {}
    for r in rows:
        if r["check"].startswith("UNCHECKED"):
            open_.setdefault(task_label(r["task"], r.get("format")), set()).update(
                w.strip() for w in (r.get("unchecked") or "answer").split(","))
    if not open_:
        return ""
    return ("UNCHECKED: not tested, only compared between configurations (a test would need a "
            "SAT call): %s." % "; ".join("%s (%s)" % (t, ", ".join(sorted(open_[t]))) for t in sorted(open_)))


def summary_markdown(table, ranking, bad, rows, timeout, command="", warnings=None):
    note = unchecked_note(rows)
    if warnings:
        note = " ".join(["**Merged races differ:** " + w + "." for w in warnings] + ([note] if note else []))
    lines = ["# Race summary", ""] + (["`%s`" % command, ""] if command else []) + [
             "%d runs, time limit %g s. PAR-2: mean per case of the time, 2 x limit when "
             "unsolved. Median and total: over solved cases (seconds). Unique: cases no other "
             "configuration solved. Memout: killed past the memory limit (counted as unsolved). "
             "n/a: cases a solver does not serve, counted nowhere else. Virtual best: each case "
             "at its fastest right answer." % (len(rows), timeout), ""] + ([note, ""] if note else [])
    lines += ["## Ranking", "", "| # | configuration | solved | unique | cases | PAR-2 | wrong | n/a |",
              "| --- | --- | ---: | ---: | ---: | ---: | --- | ---: |"]
    for i, p in enumerate(ranking, 1):
        lines.append("| %s | %s | %d | %d | %d | %s | %s | %d |" % (
            "-" if p["config"] == VBS else i, p["config"], p["solved"], p["unique"], p["cases"],
            fmt_s(p["par2"]), "**DISAGREE %d**" % p["wrong"] if p["wrong"] else "0", p.get("na", 0)))
    lines += ["", "## Per configuration and task", "",
              "| configuration | task | cases | solved | unique | timeout | failed | PAR-2 | median | total | mean backtracks | disagreements | memout | n/a |",
              "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- | ---: | ---: |"]
    for t in table:
        lines.append("| %s | %s | %d | %d | %d | %d | %d | %s | %s | %s | %s | %s | %d | %d |" % (
            t["config"], t["task"], t["cases"], t["solved"], t["unique"], t["timeout"], t["failed"],
            fmt_s(t["par2"]), fmt_s(t["median"]), fmt_s(t["total"]), fmt_bt(t["backtracks"]),
            "**DISAGREE %d**" % t["wrong"] if t["wrong"] else "0", t.get("memout", 0), t.get("na", 0)))
    lines += [""]
    wrong_rows = disagreement_lines(rows, bad)
    if wrong_rows:
        lines += ["## DISAGREE", ""] + ["- " + w for w in wrong_rows] + [""]
    return "\n".join(lines)


def disagreement_lines(rows, bad):
    return [head + "; ".join(p for p, _ in parts) for head, parts in disagreements(rows, bad)]


def disagreements(rows, bad):
    """Per disagreeing or invalid case: its title and each solved run as
    (configuration=answer, stdout path)."""
    wanted = set(bad) | {case_key(r) for r in rows if r["check"] not in ("", "UNCHECKED")}
    by_case = {}
    for r in rows:
        if case_key(r) in wanted and r["status"] == "solved":
            by_case.setdefault(case_key(r), []).append(r)
    out = []
    for key in sorted(by_case):
        inst, task, q = key
        parts = []
        for r in sorted(by_case[key], key=lambda r: (r["config"], int(r["rep"]))):
            a = r["answer"] or r["answer_key"]
            if r["check"]:
                a += " (%s)" % r["check"].lower()
            parts.append(("%s=%s" % (r["config"], a), r.get("stdout", "")))
        out.append(("%s %s%s: " % (inst, task, " -a " + q if q else ""), parts))
    return out


# ------------------------------------------------------------------- plots

def gnuplot_quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def slug(text):
    return re.sub(r"[^A-Za-z0-9_.+-]+", "_", text).rstrip("_") or "_"


TERMS = (("pngcairo size 900,600 noenhanced", "png"), ("svg size 900,600 noenhanced", "svg"),
         ("pdfcairo size 9in,6in noenhanced", "pdf"))
# One colour and point type per configuration, by its place in the race's
# list, the same in every plot; past the palette, the point types change.
PALETTE = ("#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2",
           "#7f7f7f", "#bcbd22", "#17becf")
POINTS = (7, 5, 9, 11, 13, 4, 6, 8, 10, 12)


def styles_of(configs):
    """Configuration name -> gnuplot line style, from the race's order."""
    return {c: "linespoints lw 1.5 lc rgb '%s' pt %d ps 0.8" % (
        PALETTE[i % len(PALETTE)], POINTS[(i + i // len(PALETTE)) % len(POINTS)])
        for i, c in enumerate(configs)}


def count_tics(n):
    """A whole-number step for an axis counting up to n cases."""
    step = 1
    while n / step > 10:
        step = step * 5 // 2 if str(step)[0] == "2" else step * 2
    return step


def cactus_script(pdir, name, title, series, timeout, styles):
    """gnuplot lines of one cactus plot (name.png, .svg, .pdf): a line per
    configuration in its own style, the virtual best dashed, the time limit
    drawn across. Paths are relative to the output folder."""
    files = []
    most = max([len(times) for _, times, _ in series] or [0])
    for i, (label, times, config) in enumerate(series):
        if not times:
            continue
        path = os.path.join(pdir, "%s_%d.dat" % (name, i))
        with open(path, "w") as f:
            f.write("".join("%d %.6f\n" % (n, t) for n, t in enumerate(times, 1)))
        style = "linespoints dt 2 lw 2 lc 'black' pt 1 ps 1.2" if config == VBS else styles.get(config, "linespoints")
        files.append("%s using 1:2 with %s title %s" % (
            gnuplot_quote(os.path.join("plot", os.path.basename(path))), style, gnuplot_quote(label)))
    lines = []
    for term, ext in TERMS:
        lines += ["set terminal " + term,
                  "set output " + gnuplot_quote("%s.%s" % (name, ext)),
                  "set title %s" % gnuplot_quote(title), "unset label",
                  "set xlabel 'solved cases'", "set ylabel 'time per case (s)'",
                  "set key left top", "set grid", "set logscale y", "unset logscale x",
                  "set yrange [*:%g]" % (timeout * 1.5), "set xrange [0:%d]" % (most + 1),
                  "set xtics %d" % count_tics(most + 1), "set mxtics 1"]
        limit = "%g with lines dt 3 lc 'red' title %s" % (timeout, gnuplot_quote("time limit %g s" % timeout))
        if files:
            lines.append("plot " + ", ".join(files + [limit]))
        else:
            lines += ["set label 'nothing solved' at graph 0.5,0.5 center",
                      "plot [0:1] [0.001:%g] %s" % (timeout * 1.5, limit)]
        lines.append("unset output")
    lines.append("set xtics autofreq")
    return lines


def scatter_script(pdir, rows, timeout, a, b):
    """Each case's time under A against B. Timeouts and errors (failed,
    crashed or wrong) sit on bands of their own beyond the limit; memouts
    count with the timeouts, cases one of them does not serve are left out."""
    out = case_outcomes(rows)
    keys = sorted(k for k in {k for c, k in out if c == a} & {k for c, k in out if c == b}
                  if NA not in (out[(a, k)][1], out[(b, k)][1]))
    to, er = timeout * 2, timeout * 4
    groups = {"both solved": [], "a timeout": [], "an error": []}

    def pos(t, status):
        if status == "solved":
            return t
        return to if status in ("timeout", MEMOUT) else er

    for k in keys:
        (ta, sa), (tb, sb) = out[(a, k)], out[(b, k)]
        if sa == sb == "solved":
            g = "both solved"
        elif any(s not in ("solved", "timeout", MEMOUT) for s in (sa, sb)):
            g = "an error"
        else:
            g = "a timeout"
        groups[g].append((pos(ta, sa), pos(tb, sb)))
    solved = [v for g in ("both solved",) for p in groups[g] for v in p if v < timeout * 1.01]
    lo = max(1e-4, min(solved or [1e-3]) / 2)
    plots = []
    for i, (label, pts) in enumerate(groups.items()):
        path = os.path.join(pdir, "scatter_%d.dat" % i)
        with open(path, "w") as f:
            f.write("".join("%.6f %.6f\n" % p for p in pts))
        if pts:
            style = ("pt 7 ps 0.7 lc 'blue'", "pt 9 ps 1.1 lc 'orange'", "pt 2 ps 1.3 lc 'red'")[i]
            plots.append("%s using 1:2 with points %s title %s" % (
                gnuplot_quote(os.path.join("plot", os.path.basename(path))), style,
                gnuplot_quote("%s (%d)" % (label, len(pts)))))
    lines = []
    for term, ext in (("pngcairo size 700,700 noenhanced", "png"), ("svg size 700,700 noenhanced", "svg"),
                      ("pdfcairo size 7in,7in noenhanced", "pdf")):
        lines += ["set terminal " + term,
                  "set output " + gnuplot_quote("scatter." + ext),
                  "set title %s" % gnuplot_quote("%s against %s (s)" % (a, b)), "unset label",
                  "set xlabel %s" % gnuplot_quote(a), "set ylabel %s" % gnuplot_quote(b),
                  "set logscale xy", "set xrange [%g:%g]" % (lo, er * 2), "set yrange [%g:%g]" % (lo, er * 2),
                  "set xtics add ('timeout' %g, 'error' %g)" % (to, er),
                  "set ytics add ('timeout' %g, 'error' %g)" % (to, er),
                  "set size square", "set key left top", "set grid",
                  "set arrow 1 from %g,%g to %g,%g nohead dt 3 lc 'red'" % (timeout, lo, timeout, er * 2),
                  "set arrow 2 from %g,%g to %g,%g nohead dt 3 lc 'red'" % (lo, timeout, er * 2, timeout),
                  "plot " + ", ".join(plots + ["x with lines lt 0 notitle"]),
                  "unset output", "set size nosquare", "unset arrow", "set xtics auto", "set ytics auto"]
    return lines


# The script's first lines: into the output folder, the parent of the
# script's own, wherever gnuplot is started.
SCRIPT_HEAD = """d = ARG0; i = strlen(d)
while (i > 0 && d[i:i] ne "/") { i = i - 1 }
if (i > 0) { cd d[1:i] }
cd ".."
"""


def plot(out_dir, rows, timeout, scatter_pair, configs, families=False):
    """The cactus plots (all tasks, then each task, then each task and
    family on request) and the scatter plot through gnuplot; data and script
    stay in OUT/plot/, by paths relative to OUT, and the script finds OUT
    from its own place, so it redraws from any folder. `configs` is the
    race's order of configurations, which fixes their styles. Returns the
    plots' names (without extension), None when gnuplot is missing or fails."""
    exe = shutil.which("gnuplot")
    if not exe:
        warn("gnuplot not found (Debian package gnuplot-nox): no plots")
        return None
    pdir = os.path.join(out_dir, "plot")
    os.makedirs(pdir, exist_ok=True)
    wrong = {r["config"] for r in rows if r["check"] not in ("", "UNCHECKED")}
    styles = styles_of(configs)

    def series(select):
        got = cactus_series(rows, select)
        names = [c for c in configs if c in got] + sorted(set(got) - set(configs) - {VBS}) + \
            ([VBS] if VBS in got else [])
        return [(n + (" (DISAGREE)" if n in wrong else ""), got[n], n) for n in names]

    tasks = sorted({case_key(r)[1] for r in rows})
    made, script = [], []
    wanted = [("cactus", "Solved cases against time, all tasks", lambda k: True)]
    wanted += [("cactus_" + slug(t), "Solved cases against time, %s" % t, lambda k, t=t: k[1] == t)
               for t in tasks]
    if families:
        fams = sorted({family_of(r["instance"]) for r in rows})
        wanted += [("cactus_%s_%s" % (slug(t), slug(f)), "%s on %s" % (t, f),
                    lambda k, t=t, f=f: k[1] == t and family_of(k[0]) == f)
                   for t in tasks for f in fams
                   if any(case_key(r)[1] == t and family_of(r["instance"]) == f for r in rows)]
    for name, title, select in wanted:
        script += cactus_script(pdir, name, title, series(select), timeout, styles)
        made.append(name)
    a, b = scatter_pair
    if a and b:
        script += scatter_script(pdir, rows, timeout, a, b)
        made.append("scatter")
    spath = os.path.join(pdir, "plots.gp")
    with open(spath, "w") as f:
        f.write("# Redraws the race's plots from any folder: gnuplot plot/plots.gp\n")
        f.write(SCRIPT_HEAD + "\n".join(script) + "\n")
    res = subprocess.run([exe, os.path.join("plot", "plots.gp")], cwd=out_dir,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if res.returncode != 0:
        warn("gnuplot failed: " + res.stderr.strip()[:500])
        return None
    return made


# ------------------------------------------------------------------- page

STYLE = """body{font-family:sans-serif;margin:1.5em;max-width:1500px}
table{border-collapse:collapse;margin:0.5em 0 1.5em}td,th{border:1px solid #bbb;padding:3px 8px;text-align:right}
td:first-child,th{text-align:left}td.l{text-align:left}.bad{background:#f8c8c8;font-weight:bold}
td.best{background:#c8f0c8;font-weight:bold}td.timeout,td.memout{color:#a60}td.fail,td.crash,td.wrong{color:#c00}td.na{color:#999}
#instances th{cursor:pointer;background:#eee}#instances th:after{content:' \\2195';color:#999}
img{max-width:48%;vertical-align:top;border:1px solid #ddd;margin:4px}code{font-size:90%}
dl.meta{display:grid;grid-template-columns:max-content auto;gap:2px 1em}dl.meta dt{font-weight:bold}dl.meta dd{margin:0}"""

# Click a header to sort by it (again: the other way); type to keep only
# the rows holding the text.
SCRIPT = """(function(){var t=document.getElementById('instances');if(!t)return;var b=t.tBodies[0];
function key(c){var v=c.getAttribute('data-v');return v===null?c.textContent:v;}
Array.prototype.forEach.call(t.tHead.rows[0].cells,function(th,i){th.onclick=function(){
var d=th.getAttribute('data-dir')==='1'?-1:1;th.setAttribute('data-dir',d);
var rs=Array.prototype.slice.call(b.rows);rs.sort(function(x,y){var p=key(x.cells[i]),q=key(y.cells[i]);
var a=parseFloat(p),c=parseFloat(q);return d*(isNaN(a)||isNaN(c)?p.localeCompare(q):a-c);});
rs.forEach(function(r){b.appendChild(r);});};});
document.getElementById('filter').oninput=function(){var q=this.value.toLowerCase();
Array.prototype.forEach.call(b.rows,function(r){r.style.display=r.textContent.toLowerCase().indexOf(q)<0?'none':'';});};
})();"""


def meta_html(meta):
    e = html.escape
    items = [("tarvind", "%s, commit %s" % (meta.get("tarvind_version") or "?", meta.get("commit") or "?"))]
    for name, version in sorted((meta.get("solvers") or {}).items()):
        items.append(("solver " + name, version or "(no --version)"))
    items += [("command", meta.get("command", "")), ("CPU", meta.get("cpu_model", "")),
              ("cores", str(meta.get("cores", ""))), ("memory", meta.get("memory", "")),
              ("start", meta.get("start", "")), ("end", meta.get("end", "")),
              ("hosts", ", ".join(meta.get("hosts", []))), ("time limit", "%g s" % meta.get("timeout", 0))]
    if meta.get("memory_limit_mb"):
        items.append(("memory limit", "%g MB" % meta["memory_limit_mb"]))
    for key in ("os", "compiler", "build_type", "jobs", "repeat"):
        if meta.get(key) not in (None, ""):
            items.append((key.replace("_", " "), str(meta[key])))
    return "<dl class='meta' id='meta'>%s</dl>" % "".join(
        "<dt>%s</dt><dd>%s</dd>" % (e(k), "<code>%s</code>" % e(v) if k == "command" else e(v))
        for k, v in items)


def cell_text(t, status, spread=None):
    """A per-instance cell: the time (with min-max over repetitions), or
    the status of an unsolved case."""
    if status == "solved" or (t is not None and status == "wrong"):
        text = fmt_s(t) + ("" if status == "solved" else " " + status)
        if spread and spread[0] != spread[2]:
            text += " (%s-%s)" % (fmt_s(spread[0]), fmt_s(spread[2]))
        return text
    return status or "-"


def instances_html(rows, configs, timeout):
    e = html.escape
    spread = case_spread(rows)
    out = ["<p><input id='filter' type='search' placeholder='filter rows' size='40'> "
           "clearly fastest cell in green (ahead of all others by more than 10%% and 0.05 s); "
           "times in seconds, the median of the repetitions with their range; "
           "n/a: not served</p>",
           "<table id='instances'><thead><tr><th>instance</th><th>family</th><th>task</th><th>query</th>%s"
           "<th>%s</th></tr></thead><tbody>" % ("".join("<th>%s</th>" % e(c) for c in configs), e(VBS))]
    for (inst, task, q), fam, cells, fastest, best in instance_table(rows, configs):
        tds = []
        for c in configs:
            t, status = cells[c]
            # Unsolved cells sort after every time.
            v = t if t is not None else 2 * timeout + {"timeout": 0, "wrong": -1}.get(status, 1)
            cls = "best" if c in fastest else status.replace("/", "")
            tds.append("<td class='%s' data-v='%g'>%s</td>" % (
                cls, v, e(cell_text(t, status, spread.get((c, (inst, task, q)))))))
        tds.append("<td data-v='%g'>%s</td>" % (best if best is not None else 2 * timeout,
                                                 fmt_s(best) if best is not None else "-"))
        out.append("<tr><td class='l'>%s</td><td class='l'>%s</td><td class='l'>%s</td><td class='l'>%s</td>%s</tr>"
                   % (e(inst), e(fam), e(task), e(q), "".join(tds)))
    out.append("</tbody></table>")
    return "\n".join(out)


def report_html(out_dir, table, ranking, bad, rows, timeout, plots, meta):
    e = html.escape
    wrong = disagreement_lines(rows, bad)
    configs = [c["name"] for c in meta.get("configs") or []]
    configs = [c for c in configs if c in {r["config"] for r in rows}] + \
        sorted({r["config"] for r in rows} - set(configs))
    parts = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>tarvind race</title>",
             "<style>%s</style></head><body>" % STYLE, "<h1>tarvind race</h1>",
             "<p>%d runs, time limit %g s. PAR-2: mean per case of the time, 2 &times; limit when "
             "unsolved; median and total over solved cases, in seconds; unique: cases no other "
             "configuration solved.</p>" % (len(rows), timeout), meta_html(meta)]
    if unchecked_note(rows):
        parts.append("<p>%s</p>" % e(unchecked_note(rows)))
    for w in meta.get("merge_warnings") or []:
        parts.append("<p class='bad'>merged: %s</p>" % e(w))
    if wrong:
        parts.append("<p class='bad'>DISAGREE: %d case(s) with differing or invalid answers (below).</p>" % len(wrong))
    parts.append("<h2>Ranking</h2><table><tr><th>#</th><th>configuration</th><th>solved</th><th>unique</th>"
                 "<th>cases</th><th>PAR-2</th><th>wrong</th><th>n/a</th></tr>")
    for i, p in enumerate(ranking, 1):
        parts.append("<tr%s><td>%s</td><td class='l'>%s</td><td>%d</td><td>%d</td><td>%d</td><td>%s</td><td>%s</td><td>%d</td></tr>" % (
            " class='bad'" if p["wrong"] else "", "-" if p["config"] == VBS else i, e(p["config"]),
            p["solved"], p["unique"], p["cases"], fmt_s(p["par2"]),
            "DISAGREE %d" % p["wrong"] if p["wrong"] else "0", p.get("na", 0)))
    parts.append("</table>")
    parts.append("<h2>Per configuration and task</h2><table id='tasks'><tr><th>configuration</th><th>task</th>"
                 "<th>cases</th><th>solved</th><th>unique</th><th>timeout</th><th>failed</th><th>PAR-2</th>"
                 "<th>median</th><th>total</th><th>mean backtracks</th><th>disagreements</th>"
                 "<th>memout</th><th>n/a</th></tr>")
    for t in table:
        parts.append("<tr%s><td>%s</td><td class='l'>%s</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td>"
                     "<td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%d</td><td>%d</td></tr>" % (
                         " class='bad'" if t["wrong"] else "", e(t["config"]), e(t["task"]), t["cases"],
                         t["solved"], t["unique"], t["timeout"], t["failed"], fmt_s(t["par2"]),
                         fmt_s(t["median"]), fmt_s(t["total"]), fmt_bt(t["backtracks"]),
                         "DISAGREE %d" % t["wrong"] if t["wrong"] else "0", t.get("memout", 0),
                         t.get("na", 0)))
    parts.append("</table><p>Mean backtracks: from the search's <code>Number of backtracks: N</code> "
                 "lines (stdout) or <code>stat backtracks N</code> lines (stderr, with <code>-d 1</code>); "
                 "empty where no run printed a count.</p>")
    if plots:
        parts.append("<h2>Plots</h2><div>")
        parts += ["<img src='%s.svg' alt='%s'>" % (e(n), e(n)) for n in plots]
        parts.append("</div>")
    parts.append("<h2>Per instance</h2>")
    parts.append(instances_html(rows, configs, timeout))
    if wrong:
        parts.append("<h2 class='bad'>DISAGREE</h2><ul>")
        for head, runs in disagreements(rows, bad):
            parts.append("<li><code>%s</code>%s</li>" % (e(head), "; ".join(
                "<a href='%s'><code>%s</code></a>" % (e(path), e(text)) for text, path in runs)))
        parts.append("</ul>")
    cfgs = meta.get("configs") or []
    if cfgs:
        parts.append("<h2>Configurations</h2><table><tr><th>name</th><th>kind</th><th>arguments</th></tr>")
        for c in cfgs:
            parts.append("<tr><td>%s</td><td class='l'>%s</td><td class='l'><code>%s</code></td></tr>" % (
                e(c["name"]), e(c["kind"]), e(shlex.join(c["words"]))))
        parts.append("</table>")
    parts.append("<p>Every run: <a href='runs.csv'>runs.csv</a>; its output in <code>runs/</code>; "
                 "the tables as CSV: <a href='ranking.csv'>ranking.csv</a>, <a href='tasks.csv'>tasks.csv</a>, "
                 "<a href='families.csv'>families.csv</a>, <a href='instances.csv'>instances.csv</a>; as LaTeX "
                 "(booktabs): <a href='ranking.tex'>ranking.tex</a>, <a href='families.tex'>families.tex</a>; "
                 "the plots also as PDF; the machine and versions: <a href='meta.json'>meta.json</a>.</p>")
    parts.append("<script>%s</script></body></html>\n" % SCRIPT)
    with open(os.path.join(out_dir, "report.html"), "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


# ------------------------------------------------------------------- tables

def family_table(rows, timeout):
    """Per family and configuration (the virtual best included): cases,
    solved and PAR-2 over all tasks."""
    out = []
    fams = sorted({family_of(r["instance"]) for r in rows})
    for fam in fams:
        sub = [r for r in rows if family_of(r["instance"]) == fam]
        for p in rank(summarize(sub, timeout) + vbs_summary(sub, timeout)):
            out.append({"family": fam, "config": p["config"], "cases": p["cases"], "solved": p["solved"],
                        "par2": p["par2"], "wrong": p["wrong"], "na": p.get("na", 0)})
    return out


def write_table(path, fields, records):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(fields)
        for rec in records:
            w.writerow(["" if rec.get(k) is None else (("%.4f" % rec[k]) if isinstance(rec[k], float)
                                                         else rec[k]) for k in fields])


def tex(text):
    return re.sub(r"([&%$#_{}])", r"\\\1", str(text)).replace("~", r"\textasciitilde{}")


def latex_table(caption, head, align, body):
    """A booktabs table; `body` holds rows of cells, None for a rule."""
    lines = [r"\begin{table}[ht]", r"\centering", r"\caption{%s}" % tex(caption),
             r"\begin{tabular}{%s}" % align, r"\toprule", " & ".join(head) + r" \\", r"\midrule"]
    for row in body:
        lines.append(r"\midrule" if row is None else " & ".join(tex(c) for c in row) + r" \\")
    lines += [r"\bottomrule", r"\end{tabular}", r"\end{table}", ""]
    return "\n".join(lines)


def write_tables(out_dir, table, ranking, rows, timeout, configs):
    """The tables as CSV (ranking, per task, per family, per instance) and
    the ranking and per-family tables as LaTeX."""
    write_table(os.path.join(out_dir, "ranking.csv"),
                ["config", "solved", "unique", "cases", "par2", "wrong", "timeout", "memout", "na"], ranking)
    write_table(os.path.join(out_dir, "tasks.csv"),
                ["config", "task", "cases", "solved", "unique", "timeout", "memout", "failed", "na", "par2",
                 "median", "total", "backtracks", "wrong"], table)
    fams = family_table(rows, timeout)
    write_table(os.path.join(out_dir, "families.csv"),
                ["family", "config", "cases", "solved", "par2", "wrong", "na"], fams)
    spread = case_spread(rows)
    fields = ["instance", "family", "task", "query"]
    for c in configs:
        fields += [c + ":time", c + ":status", c + ":min", c + ":max"]
    fields.append(VBS)
    recs = []
    for (inst, task, q), fam, cells, _, best in instance_table(rows, configs):
        rec = {"instance": inst, "family": fam, "task": task, "query": q, VBS: best}
        for c in configs:
            t, status = cells[c]
            lo, _, hi = spread.get((c, (inst, task, q)), (None, None, None))
            rec.update({c + ":time": t, c + ":status": status, c + ":min": lo, c + ":max": hi})
        recs.append(rec)
    write_table(os.path.join(out_dir, "instances.csv"), fields, recs)
    body = [["-" if p["config"] == VBS else str(i), p["config"], str(p["solved"]), str(p["cases"]),
             fmt_s(p["par2"]), str(p["wrong"])] for i, p in enumerate(ranking, 1)]
    with open(os.path.join(out_dir, "ranking.tex"), "w", encoding="utf-8") as f:
        f.write(latex_table("Ranking, time limit %g s" % timeout,
                            ["\\#", "configuration", "solved", "cases", "PAR-2", "wrong"], "rlrrrr", body))
    body, last = [], None
    for r in fams:
        if last is not None and r["family"] != last:
            body.append(None)
        body.append([r["family"] if r["family"] != last else "", r["config"], str(r["solved"]),
                     str(r["cases"]), fmt_s(r["par2"])])
        last = r["family"]
    with open(os.path.join(out_dir, "families.tex"), "w", encoding="utf-8") as f:
        f.write(latex_table("Per family, time limit %g s" % timeout,
                            ["family", "configuration", "solved", "cases", "PAR-2"], "llrrr", body))


def write_outputs(out_dir, rows, timeout, scatter, meta, quiet=False, reference=None, families=False):
    """Every output of a race; returns the cases with wrong answers."""
    os.makedirs(out_dir, exist_ok=True)
    if reference and reference not in {r["config"] for r in rows}:
        raise UsageError("--reference: no configuration %s" % reference)
    bad = check_rows(rows, reference, out_dir)
    table = summarize(rows, timeout)
    ranking = rank(table)
    names = [p["config"] for p in ranking]
    configs = [c["name"] for c in meta.get("configs") or []]
    configs = [c for c in configs if c in names] + sorted(set(names) - set(configs))
    if len(names) > 1:
        best = vbs_summary(rows, timeout)
        table = table + best
        ranking = ranking + rank(best)
    if scatter:
        a, _, b = scatter.partition(",")
        for n in (a, b):
            if n not in names:
                raise UsageError("--scatter: no configuration %s" % n)
        pair = (a, b)
    else:
        order = [c["name"] for c in meta.get("configs", [])] or sorted(names)
        order = [n for n in order if n in names]
        pair = (order[0], order[1]) if len(order) >= 2 else (None, None)
    write_csv(os.path.join(out_dir, "runs.csv"), rows)
    with open(os.path.join(out_dir, "summary.md"), "w", encoding="utf-8") as f:
        f.write(summary_markdown(table, ranking, bad, rows, timeout, meta.get("command", ""),
                                 meta.get("merge_warnings")))
    write_tables(out_dir, table, ranking, rows, timeout, configs)
    plots = plot(out_dir, rows, timeout, pair, configs, families)
    report_html(out_dir, table, ranking, bad, rows, timeout, plots, meta)
    with open(os.path.join(out_dir, "meta.json"), "w", encoding="utf-8") as f:
        json.dump(meta, f, indent=1)
    if not quiet:
        for w in disagreement_lines(rows, bad):
            sys.stderr.write("DISAGREE %s\n" % w)
        for i, p in enumerate(ranking, 1):
            sys.stderr.write("%2s. %-20s solved %d/%d (%d unique)  PAR-2 %s%s\n" % (
                "-" if p["config"] == VBS else i, p["config"], p["solved"], p["cases"], p["unique"], fmt_s(p["par2"]),
                "  DISAGREE %d" % p["wrong"] if p["wrong"] else ""))
        sys.stderr.write("report: %s\n" % os.path.join(out_dir, "report.html"))
    return bad or sorted({case_key(r) for r in rows if r["check"] not in ("", "UNCHECKED")})
