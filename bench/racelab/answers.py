"""Answers: reading what a solver printed and testing it against the
semantics' definitions, as far as a test is cheap (no SAT call)."""
import hashlib
import re

from racelab.instances import read_aba, read_framework

WITNESS_RE = re.compile(r"^w(?: [^\s,]+)*$")
BACKTRACKS_RE = re.compile(r"^Number of backtracks:\s*(\d+)\s*$")
# tarvind -d N prints its statistics on stderr; the count lines on stdout
# are left out for i23 input.
STAT_BACKTRACKS_RE = re.compile(r"^stat backtracks (\d+)\s*$", re.M)
SEMANTICS = ("AD", "CO", "PR", "ST", "GR", "SST", "STG", "ID")
ABA_SEMANTICS = ("AD", "CO", "PR", "ST", "GR")
COMPLETE_BASED = ("CO", "PR", "GR", "SST", "ID")  # every extension is complete
SHOW_MAX = 60  # longer answers are kept in runs.csv as a digest
TEST_MAX = 1000  # extensions of one EE answer tested

# What a cheap test leaves open, by semantics, once an extension passed it.
LEFT_OPEN = {"PR": "maximality", "SST": "range maximality", "STG": "range maximality",
             "ID": "ideality"}


def answer_like(line):
    return line in ("YES", "NO") or (line.startswith("[") and line.endswith("]")) \
        or bool(WITNESS_RE.match(line))


def parse_list(text):
    """`[a,b]` -> ("set", [a, b]); `[[a],[b]]` -> ("sets", [[a], [b]]);
    None when malformed."""
    text = text.strip()
    if not (text.startswith("[") and text.endswith("]")):
        return None
    inner = text[1:-1].strip()
    if inner.startswith("["):
        out = []
        for part in re.findall(r"\[([^\[\]]*)\]", inner):
            out.append([w.strip() for w in part.split(",") if w.strip()])
        rest = re.sub(r"\[[^\[\]]*\]", "", inner).replace(",", "").strip()
        return ("sets", out) if not rest else None
    if "[" in inner or "]" in inner:
        return None
    return ("set", [w.strip() for w in inner.split(",") if w.strip()])


def parse_output(text, task):
    """(answer, witness, backtracks) from a solver's stdout. The answer is
    "YES"/"NO" (DC, DS), a frozenset or "NO" (SE), or a frozenset of
    frozensets (EE); None when no answer of the task's kind was printed. The
    last answer-looking line(s) count: order listings and statistics before
    them are skipped."""
    lines = [l.strip() for l in text.splitlines()]
    backtracks = None
    for l in lines:
        m = BACKTRACKS_RE.match(l)
        if m:
            backtracks = int(m.group(1))
    idx = [i for i, l in enumerate(lines) if l and answer_like(l)]
    if not idx:
        return None, None, backtracks
    last = idx[-1]
    kind = task[:2]
    # 2023 style: a block of "w ..." lines, maybe after a YES/NO.
    if WITNESS_RE.match(lines[last]):
        first = last
        while first > 0 and WITNESS_RE.match(lines[first - 1]):
            first -= 1
        sets = [frozenset(lines[i].split()[1:]) for i in range(first, last + 1)]
        decision = lines[first - 1] if first > 0 and lines[first - 1] in ("YES", "NO") else None
        if kind in ("DC", "DS"):
            if decision is None:
                return None, None, backtracks
            return decision, sets[0], backtracks
        if decision is not None:
            return None, None, backtracks
        if kind == "SE":
            return (sets[0] if len(sets) == 1 else None), None, backtracks
        return frozenset(sets), None, backtracks
    line = lines[last]
    if line in ("YES", "NO"):
        if kind in ("DC", "DS"):
            return line, None, backtracks
        if kind in ("SE", "EE") and line == "NO":  # the 2023 style's "no extension"
            return ("NO" if kind == "SE" else frozenset()), None, backtracks
        return None, None, backtracks
    parsed = parse_list(line)
    if parsed is None:
        return None, None, backtracks
    shape, value = parsed
    if kind == "SE" and shape == "set":
        return frozenset(value), None, backtracks
    if kind == "EE":
        if shape == "sets":
            return frozenset(frozenset(s) for s in value), None, backtracks
        if not value:  # "[]": no extension at all
            return frozenset(), None, backtracks
    return None, None, backtracks


def stderr_backtracks(text):
    m = STAT_BACKTRACKS_RE.findall(text or "")
    return int(m[-1]) if m else None


class Facts:
    """A framework with what the tests need: attackers, the attacked, the
    grounded extension and the arguments it attacks."""

    def __init__(self, fw):
        self.fw = fw
        self.n = len(fw.names)
        self.index = {}
        for i, name in enumerate(fw.names):
            self.index.setdefault(name.strip(), i)
        self.attackers = [[] for _ in range(self.n)]
        self.targets = [[] for _ in range(self.n)]
        for x, y in fw.attacks:
            self.attackers[y].append(x)
            self.targets[x].append(y)
        self.self_attacking = {x for x, y in fw.attacks if x == y}
        self.grounded = self._grounded()
        self.grounded_out = self.attacked_by(self.grounded)

    def _grounded(self):
        # Unattacked arguments are in; what they attack is out; repeat.
        left = [len(a) for a in self.attackers]
        inside, out = set(), set()
        todo = [i for i in range(self.n) if left[i] == 0]
        while todo:
            a = todo.pop()
            if a in inside:
                continue
            inside.add(a)
            for b in self.targets[a]:
                if b not in out:
                    out.add(b)
                    for c in self.targets[b]:
                        left[c] -= 1
                        if left[c] == 0 and c not in out:
                            todo.append(c)
        return frozenset(inside)

    def ids(self, names):
        """Argument indices of `names`; None when one is unknown."""
        out = set()
        for n in names:
            i = self.index.get(n)
            if i is None:
                return None
            out.add(i)
        return out

    def attacked_by(self, s):
        return {y for x in s for y in self.targets[x]}

    def conflict_free(self, s):
        return not (self.attacked_by(s) & s)

    def defended(self, s):
        """The arguments all of whose attackers `s` attacks."""
        hit = self.attacked_by(s)
        return {a for a in range(self.n) if all(x in hit for x in self.attackers[a])}

    def range_of(self, s):
        return frozenset(s) | frozenset(self.attacked_by(s))


class AbaFacts:
    """A flat ABA framework with what the tests need: Th(S) by a linear
    fixpoint (a count of unmet body atoms per rule), attacks and defence on
    assumptions, and the grounded set (on first use)."""

    def __init__(self, aba):
        self.aba = aba
        self.assumptions = frozenset(aba.assumptions)
        self.contraries = aba.contraries
        self.facts = {h for h, body in aba.rules if not body}
        self.size = [len(body) for _, body in aba.rules]
        self.heads = [h for h, _ in aba.rules]
        self.uses = {}
        for i, (_, body) in enumerate(aba.rules):
            for b in body:
                self.uses.setdefault(b, []).append(i)
        self._grounded = None

    def ids(self, names):
        """Assumptions (atom numbers) of `names`; None when one is none."""
        out = set()
        for n in names:
            a = int(n) if n.isdigit() else None
            if a not in self.assumptions:
                return None
            out.add(a)
        return out

    def closure(self, s):
        left = self.size[:]
        got = set(s) | self.facts
        todo = list(got)
        while todo:
            for i in self.uses.get(todo.pop(), ()):
                left[i] -= 1
                if left[i] == 0 and self.heads[i] not in got:
                    got.add(self.heads[i])
                    todo.append(self.heads[i])
        return got

    def hit(self, th):
        """The assumptions a set whose Th is `th` attacks."""
        return {a for a, cs in self.contraries.items() if cs & th}

    def conflict_free(self, s):
        return not (self.hit(self.closure(s)) & s)

    def defended(self, s):
        safe = self.assumptions - self.hit(self.closure(s))
        return self.assumptions - self.hit(self.closure(safe))

    @property
    def grounded(self):
        # Defence is monotone: iterated from the empty set it grows by an
        # assumption a round at least, until it stays.
        if self._grounded is None:
            s = set()
            for _ in range(len(self.assumptions) + 1):
                d = self.defended(s)
                if d == s:
                    break
                s = d
            self._grounded = frozenset(s)
        return self._grounded

    def check(self, ext, semantics):
        """(passed, left open), as check_extension for frameworks."""
        s = self.ids(ext)
        if s is None:
            return False, ""
        hit = self.hit(self.closure(s))
        if hit & s:
            return False, ""
        if semantics == "GR":
            return s == self.grounded, ""
        if semantics == "ST":
            return hit == self.assumptions - s, ""
        d = self.defended(s)
        if not s <= d or (semantics in ("CO", "PR") and d != s):
            return False, ""
        return True, LEFT_OPEN.get(semantics, "")

    def derives(self, ext, query):
        s = self.ids(ext)
        return s is not None and query.isdigit() and int(query) in self.closure(s)

    def decided(self, task, query):
        """YES/NO where the grounded set (or the empty set, for DS-AD)
        settles a query: every complete extension holds the grounded set
        and no admissible set holds an assumption it attacks or one that
        attacks itself."""
        kind, sem = task[:2], task[3:]
        if not query.isdigit() or not 1 <= int(query) <= self.aba.n:
            return None
        q = int(query)
        if kind == "DS" and sem == "AD":  # the empty set is admissible
            return "YES" if q in self.closure(()) else "NO"
        th = self.closure(self.grounded)
        if sem == "GR" or (kind == "DS" and sem == "CO"):
            return "YES" if q in th else "NO"
        excluded = q in self.assumptions and (q in self.hit(th) or not self.conflict_free({q}))
        if kind == "DC":
            if excluded:
                return "NO"
            if q in th and sem != "ST":  # a stable extension may not exist
                return "YES"
        if kind == "DS" and sem == "PR":
            if q in th:
                return "YES"
            if excluded:
                return "NO"
        return None


def check_extension(facts, ext, semantics):
    """(passed, left open) for a printed extension: conflict-free always;
    complete (admissible and holding all it defends) under CO, PR, SST and
    ID; the grounded extension itself under GR; attacking every argument
    outside under ST. ID also needs the grounded extension inside. What only
    a SAT call could tell (maximality, range maximality, ideality) is left
    open, by name."""
    s = facts.ids(ext)
    if s is None or not facts.conflict_free(s):
        return False, ""
    if semantics == "GR":
        return s == facts.grounded, ""
    if semantics == "ST":
        return len(facts.range_of(s)) == facts.n, ""
    if semantics == "AD":
        return s <= facts.defended(s), ""
    if semantics in COMPLETE_BASED and facts.defended(s) != s:
        return False, ""
    if semantics == "ID" and not facts.grounded <= s:
        return False, ""
    return True, LEFT_OPEN.get(semantics, "")


def decided(facts, task, query):
    """YES/NO where the grounded extension settles a DC/DS query, else None:
    it is in every complete extension and what it attacks is in none."""
    kind, sem = task[:2], task[3:]
    a = facts.index.get(query)
    if a is None:
        return None
    if sem == "GR" or (kind == "DS" and sem == "CO"):
        return "YES" if a in facts.grounded else "NO"
    if kind == "DS" and sem == "AD":  # the empty set is admissible
        return "NO"
    if a in facts.self_attacking:  # in no conflict-free set
        return "NO" if kind == "DC" or sem != "ST" else None
    if sem in COMPLETE_BASED or sem == "AD":  # DC-AD is DC-CO
        if a in facts.grounded:
            return "YES"
        if a in facts.grounded_out:
            return "NO"
    if sem == "ST" and kind == "DC" and a in facts.grounded_out:
        return "NO"
    return None


def nested(facts, exts, by_range):
    """Whether a listed extension lies strictly inside another (by range for
    SST and STG): then the smaller is no maximal one."""
    keys = [facts.range_of(facts.ids(e)) if by_range else frozenset(e) for e in exts]
    return any(a < b for a in keys for b in keys)


def show(value):
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if value and isinstance(next(iter(value)), frozenset):
        return "[" + ",".join(sorted("[" + ",".join(sorted(s)) + "]" for s in value)) + "]"
    return "[" + ",".join(sorted(value)) + "]"


def digest(text):
    return "#" + hashlib.sha1(text.encode("utf-8")).hexdigest()[:16]


_facts = {}


def facts_cached(path, fmt):
    if path not in _facts:
        if len(_facts) > 64:
            _facts.clear()
        _facts[path] = AbaFacts(read_aba(path)) if fmt == "aba" else Facts(read_framework(path, fmt))
    return _facts[path]


def extensions_of(answer, witness, kind):
    """The extensions a run printed: its SE answer, EE list or witness."""
    if witness is not None:
        return [witness]
    if kind == "EE":
        return list(answer)
    return [answer] if kind == "SE" and answer != "NO" else []


def judge(case, out_text, err_text=""):
    """Answer fields of one run from its output: shown answer, comparison
    key, `valid` (yes: passed every cheap test, no: failed one, empty: none
    applied) and `unchecked` (what no cheap test could tell)."""
    task, kind, sem = case["task"], case["task"][:2], case["task"][3:]
    answer, witness, backtracks = parse_output(out_text, task)
    if backtracks is None:
        backtracks = stderr_backtracks(err_text)
    r = {"answer": "", "answer_key": "", "valid": "", "unchecked": "",
         "backtracks": "" if backtracks is None else backtracks}
    if answer is None:
        return None, r
    text = show(answer)
    r["answer"] = text if len(text) <= SHOW_MAX else "%s (%d bytes)" % (digest(text), len(text))
    r["answer_key"] = text if len(text) <= SHOW_MAX else digest(text)
    if kind == "SE" and answer != "NO" and sem not in ("GR", "ID"):
        # Two different valid extensions are no disagreement: compare
        # existence (GR and ID, with exactly one, by equality).
        r["answer_key"] = "EXT"
    aba = case["format"] == "aba"
    if sem not in (ABA_SEMANTICS if aba else SEMANTICS):
        r["unchecked"] = "answer"
        return answer, r
    facts = facts_cached(case["path"], case["format"])
    if aba:
        check = facts.check
        decide = facts.decided
        holds = facts.derives
    else:
        def check(e, sem_):
            return check_extension(facts, e, sem_)

        def decide(t, q):
            return decided(facts, t, q)

        def holds(e, q):
            return q in e
    oks, open_ = [], set()
    if kind == "SE" and answer == "NO":
        if sem == "ST":
            open_.add("existence")
        else:
            oks.append(False)  # every other semantics has an extension
    elif kind in ("SE", "EE"):
        exts = extensions_of(answer, None, kind)
        if kind == "EE" and not exts and sem != "ST":
            oks.append(False)
        if len(exts) > TEST_MAX:  # each test walks the framework: keep a large list's cost bounded
            open_.add("extensions past the first %d" % TEST_MAX)
        for e in exts[:TEST_MAX]:
            ok, left = check(e, sem)
            oks.append(ok)
            open_.update([left] if left else [])
        if kind == "EE":
            if sem in ("GR", "ID") and len(exts) > 1:
                oks.append(False)
            if sem in ("AD", "CO"):  # the empty set, the grounded set: always there
                oks.append((frozenset(facts.grounded) if sem == "CO" else frozenset()) in
                           {frozenset(facts.ids(e) or ()) for e in exts})
            if all(oks) and sem in ("PR", "SST", "STG") and len(exts) < 500:
                oks.append(not nested(facts, exts, sem != "PR"))
            if sem not in ("GR", "ID"):
                open_.add("list completeness")
    else:
        q = case["query"]
        sure = decide(task, q)
        if sure is not None:
            oks.append(answer == sure)
        if witness is not None:
            # An admissible set deriving an ABA query proves DC-PR: it
            # lies in a preferred one.
            ok, left = check(witness, "AD" if aba and kind == "DC" and sem == "PR" else sem)
            oks.append(ok and (holds(witness, q) == (answer == "YES")))
            # A complete extension holding the query proves DC-CO and
            # DC-PR (it lies in a preferred one).
            if left and not (kind == "DC" and sem == "PR"):
                open_.add(left)
        elif sure is None:
            open_.add("answer")
        if sure is not None:
            open_.clear()
    r["valid"] = ("yes" if all(oks) else "no") if oks else ""
    r["unchecked"] = ", ".join(sorted(open_)) if r["valid"] != "no" else ""
    # Kept for the range comparison between runs (not written to runs.csv).
    r["_exts"] = [sorted(e) for e in extensions_of(answer, witness, kind)][:2000]
    return answer, r
