#include "check/drat.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "check/read.h"

namespace tarvind {

namespace {

constexpr long MAX_LITERAL = 2000000000L;

struct Clause {
  std::uint64_t start = 0;
  std::uint32_t size = 0;
  bool deleted = false;
};

// Clauses over dense variables 1..nvars; the proof's numbers are mapped in
// by `literal`.
class Checker {
 public:
  Checker(int hint, const std::vector<int>& formula) {
    long top = 0;
    for (int l : formula) top = std::max(top, std::labs(static_cast<long>(l)));
    // Numbers up to the formula's largest are taken as they are, as far as
    // the formula's size bounds them; all others are mapped.
    const long cap = static_cast<long>(formula.size()) + 64;
    dense = static_cast<int>(std::min(std::max(top, static_cast<long>(std::max(hint, 0))), cap));
    grow(dense);
    std::vector<int> c;
    for (int l : formula) {
      if (l != 0) {
        c.push_back(literal(l));
        continue;
      }
      add(c);
      c.clear();
    }
  }

  bool inconsistent = false;

  // The dense literal of the proof's literal `l` (0 < |l| <= 2e9).
  int literal(long l) {
    const long v = l > 0 ? l : -l;
    int d;
    if (v <= dense) {
      d = static_cast<int>(v);
    } else {
      const auto it = mapped.try_emplace(static_cast<std::uint32_t>(v), nvars + 1).first;
      d = it->second;
      if (d > nvars) grow(d);
    }
    return l > 0 ? d : -d;
  }

  // Adds a clause at the top level and propagates what it forces; false
  // when there is no room for another clause.
  bool add(std::vector<int>& c) {
    if (!normalize(c)) return true;  // a tautology constrains nothing
    if (clauses.size() >= static_cast<size_t>(INT_MAX)) return false;
    const int id = static_cast<int>(clauses.size());
    Clause cl;
    cl.start = lits.size();
    cl.size = static_cast<std::uint32_t>(c.size());
    clauses.push_back(cl);
    // Non-false literals first, so that they are the watched ones.
    size_t free = 0;
    for (size_t i = 0; i < c.size(); ++i)
      if (value(c[i]) >= 0) std::swap(c[i], c[free++]);
    lits.insert(lits.end(), c.begin(), c.end());
    by_hash.emplace(hash(c), id);
    if (occ_built)
      for (int l : c) occ[index(l)].push_back(id);
    if (inconsistent) return true;
    if (free == 0) {
      inconsistent = true;
      return true;
    }
    if (c.size() >= 2) {
      watches[index(c[0])].push_back({id, c[1]});
      watches[index(c[1])].push_back({id, c[0]});
    }
    if (free == 1 && value(c[0]) == 0) {
      assign(c[0], id);
      if (!propagate()) inconsistent = true;
    }
    return true;
  }

  // Deletes the live clause with the literals of `c`; one that no live
  // clause matches, or a reason, is kept.
  void remove(std::vector<int>& c) {
    if (!normalize(c)) return;
    const auto range = by_hash.equal_range(hash(c));
    for (auto it = range.first; it != range.second; ++it) {
      const int id = it->second;
      if (!same(id, c)) continue;
      const Clause& cl = clauses[id];
      for (std::uint32_t k = 0; k < cl.size; ++k) {
        const int l = lits[cl.start + k];
        if (value(l) > 0 && reason[var(l)] == id) return;
      }
      clauses[id].deleted = true;
      by_hash.erase(it);
      dead += cl.size;
      // Past the variables too, so that each collection's pass over them
      // is paid for by the literals it frees.
      if (dead > 64 + lits.size() / 2 && dead > static_cast<size_t>(nvars)) collect();
      return;
    }
  }

  bool rup(const std::vector<int>& c) {
    if (inconsistent) return true;
    const size_t saved = trail.size();
    bool conflict = falsify(c.data(), c.data() + c.size(), 0);
    if (!conflict) conflict = !propagate(saved);
    undo(saved);
    return conflict;
  }

  // RAT on `pivot`: every resolvent with a live clause holding -pivot is
  // RUP. Those clauses come from the occurrence lists, built at the first
  // RAT check and kept from then on; deleted clauses leave them here.
  bool rat(const std::vector<int>& c, int pivot) {
    if (!occ_built) build_occurrences();
    std::vector<int>& holders = occ[index(-pivot)];
    holders.erase(std::remove_if(holders.begin(), holders.end(), [this](int id) { return clauses[id].deleted; }),
                  holders.end());
    for (int id : holders) {
      const Clause& cl = clauses[id];
      const size_t saved = trail.size();
      const int* b = lits.data() + cl.start;
      bool conflict = falsify(c.data(), c.data() + c.size(), 0) || falsify(b, b + cl.size, -pivot);
      if (!conflict) conflict = !propagate(saved);
      undo(saved);
      if (!conflict) return false;
    }
    return true;
  }

 private:
  static int var(int l) { return l > 0 ? l : -l; }
  static size_t index(int l) { return 2 * static_cast<size_t>(var(l)) + (l < 0); }
  int value(int l) const {
    const int v = vals[var(l)];
    return l > 0 ? v : -v;
  }
  void assign(int l, int why) {
    vals[var(l)] = static_cast<signed char>(l > 0 ? 1 : -1);
    reason[var(l)] = why;
    trail.push_back(l);
  }
  void undo(size_t to) {
    while (trail.size() > to) {
      vals[var(trail.back())] = 0;
      trail.pop_back();
    }
  }

  // Room for variables up to `v`.
  void grow(int v) {
    if (v <= nvars) return;
    nvars = v;
    const size_t n = static_cast<size_t>(v) + 1;
    vals.resize(n, 0);
    reason.resize(n, -1);
    watches.resize(2 * n);
    seen.resize(2 * n, 0);
    if (occ_built) occ.resize(2 * n);
  }

  // Drops the deleted clauses once they hold half of all literals, so that
  // memory follows the live clauses of a proof that deletes as it goes.
  // Clause numbers change: the watches, occurrence lists, hash and reasons
  // are renumbered.
  void collect() {
    std::vector<int> renumbered(clauses.size(), -1);
    size_t live = 0, at = 0;
    for (size_t id = 0; id < clauses.size(); ++id) {
      const Clause cl = clauses[id];
      if (cl.deleted) continue;
      std::copy(lits.begin() + static_cast<std::ptrdiff_t>(cl.start),
                lits.begin() + static_cast<std::ptrdiff_t>(cl.start + cl.size), lits.begin() + static_cast<std::ptrdiff_t>(at));
      clauses[live] = {at, cl.size, false};
      at += cl.size;
      renumbered[id] = static_cast<int>(live++);
    }
    clauses.resize(live);
    clauses.shrink_to_fit();
    lits.resize(at);
    lits.shrink_to_fit();
    for (std::vector<Watch>& ws : watches) {
      size_t j = 0;
      for (const Watch& w : ws)
        if (renumbered[w.clause] >= 0) ws[j++] = {renumbered[w.clause], w.blocker};
      ws.resize(j);
    }
    for (std::vector<int>& holders : occ) {
      size_t j = 0;
      for (int id : holders)
        if (renumbered[id] >= 0) holders[j++] = renumbered[id];
      holders.resize(j);
    }
    for (auto& entry : by_hash) entry.second = renumbered[entry.second];
    for (int& r : reason)
      if (r >= 0) r = renumbered[r];
    dead = 0;
  }

  void build_occurrences() {
    occ.assign(watches.size(), {});
    for (size_t id = 0; id < clauses.size(); ++id) {
      const Clause& cl = clauses[id];
      if (cl.deleted) continue;
      for (std::uint32_t k = 0; k < cl.size; ++k) occ[index(lits[cl.start + k])].push_back(static_cast<int>(id));
    }
    occ_built = true;
  }

  // Assigns false to the literals of [b, e) but `skip`; true when one of
  // them is already true, which makes the clause hold at once.
  bool falsify(const int* b, const int* e, int skip) {
    for (const int* p = b; p != e; ++p) {
      if (*p == skip) continue;
      const int v = value(*p);
      if (v > 0) return true;
      if (v == 0) assign(-*p, -1);
    }
    return false;
  }

  // Propagates the trail from `from`; false on a conflict. A watch whose
  // other literal (its blocker) is true is passed without reading the
  // clause. A watch that leaves a list takes the list's last one in its
  // place, so that a conflict ends the pass without moving the rest of a
  // long list.
  bool propagate(size_t from) {
    for (size_t q = from; q < trail.size(); ++q) {
      const int falsified = -trail[q];
      std::vector<Watch>& ws = watches[index(falsified)];
      size_t i = 0;
      while (i < ws.size()) {
        if (value(ws[i].blocker) > 0) {
          ++i;
          continue;
        }
        const int id = ws[i].clause;
        const Clause& cl = clauses[id];
        if (cl.deleted) {
          ws[i] = ws.back();
          ws.pop_back();
          continue;
        }
        int* l = &lits[cl.start];
        if (l[0] == falsified) std::swap(l[0], l[1]);
        if (value(l[0]) > 0) {
          ws[i++].blocker = l[0];
          continue;
        }
        bool moved = false;
        for (std::uint32_t k = 2; k < cl.size; ++k)
          if (value(l[k]) >= 0) {
            std::swap(l[1], l[k]);
            watches[index(l[1])].push_back({id, l[0]});
            moved = true;
            break;
          }
        if (moved) {
          ws[i] = ws.back();
          ws.pop_back();
          continue;
        }
        if (value(l[0]) < 0) return false;
        assign(l[0], id);
        ++i;
      }
    }
    return true;
  }
  bool propagate() {
    const bool ok = propagate(head);
    head = trail.size();
    return ok;
  }

  // Drops repeated literals; false for a tautology.
  bool normalize(std::vector<int>& c) {
    size_t kept = 0;
    bool taut = false;
    for (int l : c) {
      const size_t i = index(l);
      if (seen[i]) continue;
      if (seen[i ^ 1]) taut = true;
      seen[i] = 1;
      c[kept++] = l;
    }
    c.resize(kept);
    for (int l : c) seen[index(l)] = 0;
    return !taut;
  }
  // The same set of literals whatever the order.
  static std::uint64_t hash(const std::vector<int>& c) {
    std::uint64_t sum = 0, x = 0;
    for (int l : c) {
      std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::int64_t>(l)) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
      sum += h;
      x ^= h * 0xBF58476D1CE4E5B9ull;
    }
    return sum ^ (x << 1) ^ c.size();
  }
  bool same(int id, const std::vector<int>& c) {
    const Clause& cl = clauses[id];
    if (cl.size != c.size()) return false;
    for (int l : c) seen[index(l)] = 1;
    bool all = true;
    for (std::uint32_t k = 0; k < cl.size; ++k) all = all && seen[index(lits[cl.start + k])];
    for (int l : c) seen[index(l)] = 0;
    return all;
  }

  int dense = 0;  // the proof's numbers up to here are the variables themselves
  int nvars = 0;
  std::unordered_map<std::uint32_t, int> mapped;  // larger numbers, by first use
  std::vector<signed char> vals;  // per variable: 1 true, -1 false, 0 open
  std::vector<int> reason;         // clause that forced the variable, -1 none
  std::vector<int> trail;
  size_t head = 0;                 // top-level trail propagated up to here
  std::vector<int> lits;
  std::vector<Clause> clauses;
  size_t dead = 0;  // literals of deleted clauses still in `lits`
  struct Watch {
    int clause;
    int blocker;  // another literal of the clause
  };
  std::vector<std::vector<Watch>> watches;  // per literal index
  std::vector<std::vector<int>> occ;      // per literal index: the clauses holding it
  bool occ_built = false;
  std::unordered_multimap<std::uint64_t, int> by_hash;
  std::vector<char> seen;  // per literal index, all 0 between uses
};

}  // namespace

// The text proof's reader: a byte at a time, so that a block may end
// anywhere, even inside a number.
class DratCheck::Impl {
 public:
  Impl(int vars, const std::vector<int>& formula) : ch(vars, formula) {}

  bool feed(const char* p, size_t n) {
    const char* const end = p + n;
    while (!done && p < end) {
      const char b = *p++;
      switch (state) {
        case State::COMMENT:
          if (b == '\n') {
            ++line;
            state = State::GAP;
          }
          break;
        case State::NUMBER:
          if (b >= '0' && b <= '9') {
            value = 10 * value + (b - '0');
            digits = true;
            if (value > MAX_LITERAL) fail("not a text DRAT line");
            break;
          }
          if (!digits || !(b == ' ' || b == '\t' || b == '\r' || b == '\n')) {
            fail("not a text DRAT line");
            break;
          }
          state = State::GAP;
          if (!end_number()) break;
          gap(b);
          break;
        case State::GAP:
          gap(b);
          break;
      }
    }
    return !done;
  }

  DratVerdict finish() {
    if (!done && state == State::NUMBER) {
      if (!digits) fail("not a text DRAT line");
      else end_number();
    }
    if (!done && in_clause) fail("a clause without its closing 0");
    if (!done) verdict.why = "the proof does not derive the empty clause";
    done = true;
    return verdict;
  }

 private:
  enum class State { GAP, NUMBER, COMMENT };

  void gap(char b) {
    switch (b) {
      case ' ':
      case '\t':
      case '\r':
        return;
      case '\n':
        if (in_clause) return fail("a clause without its closing 0");
        ++line;
        return;
      case 'c':
        if (in_clause) break;
        state = State::COMMENT;
        return;
      case 'd':
        if (in_clause) break;
        open_clause(true);
        return;
      case '-':
        if (!in_clause) open_clause(false);
        start_number(true, 0);
        return;
      default:
        if (b < '0' || b > '9') break;
        if (!in_clause) open_clause(false);
        start_number(false, b - '0');
        return;
    }
    fail("not a text DRAT line");
  }

  void open_clause(bool deleting) {
    in_clause = true;
    deletion = deleting;
    clause_line = line;
    c.clear();
  }
  void start_number(bool minus, long first) {
    state = State::NUMBER;
    negative = minus;
    value = first;
    digits = !minus;
  }

  // False when the clause it closed ended the check.
  bool end_number() {
    if (value != 0) {
      c.push_back(ch.literal(negative ? -value : value));
      return true;
    }
    in_clause = false;
    if (deletion) {
      ch.remove(c);
      return true;
    }
    const int pivot = c.empty() ? 0 : c.front();
    if (!ch.rup(c) && (c.empty() || !ch.rat(c, pivot))) {
      fail("the lemma is neither RUP nor RAT");
      return false;
    }
    if (c.empty()) {
      verdict.ok = true;
      done = true;
      return false;
    }
    if (!ch.add(c)) {
      fail("more clauses than the checker holds");
      return false;
    }
    return true;
  }

  void fail(const char* why) {
    verdict.why = "line " + std::to_string(in_clause ? clause_line : line) + ": " + why;
    done = true;
  }

  Checker ch;
  DratVerdict verdict;
  bool done = false;
  State state = State::GAP;
  long line = 1, clause_line = 1;
  bool in_clause = false, deletion = false, negative = false, digits = false;
  long value = 0;
  std::vector<int> c;
};

DratCheck::DratCheck(int vars, const std::vector<int>& formula) : impl(new Impl(vars, formula)) {}
DratCheck::~DratCheck() = default;
bool DratCheck::feed(const char* bytes, size_t size) { return impl->feed(bytes, size); }
DratVerdict DratCheck::finish() { return impl->finish(); }

DratVerdict check_drat(int vars, const std::vector<int>& formula, const std::string& proof) {
  DratCheck check(vars, formula);
  check.feed(proof.data(), proof.size());
  return check.finish();
}

std::optional<DratVerdict> check_drat_file(int vars, const std::vector<int>& formula, const std::string& path) {
  try {
    DratCheck check(vars, formula);
    if (!read_blocks(path, [&check](const char* b, size_t n) { return check.feed(b, n); })) return std::nullopt;
    return check.finish();
  } catch (const std::bad_alloc&) {
    // The checker's memory is free again here, so the message fits.
    throw std::runtime_error("out of memory checking " + path);
  }
}

}  // namespace tarvind
