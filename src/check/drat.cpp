#include "check/drat.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace tarvind {

namespace {

struct Clause {
  std::uint32_t start = 0, size = 0;
  bool deleted = false;
};

class Checker {
 public:
  explicit Checker(int var_cnt) { grow(var_cnt); }

  bool inconsistent = false;

  // Adds a clause at the top level and propagates what it forces.
  void add(std::vector<int>& c) {
    if (!normalize(c)) return;  // a tautology constrains nothing
    const int id = static_cast<int>(clauses.size());
    Clause cl;
    cl.start = static_cast<std::uint32_t>(lits.size());
    cl.size = static_cast<std::uint32_t>(c.size());
    clauses.push_back(cl);
    // Non-false literals first, so that they are the watched ones.
    size_t free = 0;
    for (size_t i = 0; i < c.size(); ++i)
      if (value(c[i]) >= 0) std::swap(c[i], c[free++]);
    lits.insert(lits.end(), c.begin(), c.end());
    by_hash.emplace(hash(c), id);
    if (inconsistent) return;
    if (free == 0) {
      inconsistent = true;
      return;
    }
    if (c.size() >= 2) {
      watches[index(c[0])].push_back(id);
      watches[index(c[1])].push_back(id);
    }
    if (free == 1 && value(c[0]) == 0) {
      assign(c[0], id);
      if (!propagate()) inconsistent = true;
    }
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

  // RAT on `pivot`: every resolvent with a live clause holding -pivot is RUP.
  bool rat(const std::vector<int>& c, int pivot) {
    for (size_t id = 0; id < clauses.size(); ++id) {
      const Clause& cl = clauses[id];
      if (cl.deleted) continue;
      bool holds = false;
      for (std::uint32_t k = 0; k < cl.size && !holds; ++k) holds = lits[cl.start + k] == -pivot;
      if (!holds) continue;
      const size_t saved = trail.size();
      const int* b = lits.data() + cl.start;
      bool conflict = falsify(c.data(), c.data() + c.size(), 0) || falsify(b, b + cl.size, -pivot);
      if (!conflict) conflict = !propagate(saved);
      undo(saved);
      if (!conflict) return false;
    }
    return true;
  }

  // Room for variables up to `v`.
  void grow(int v) {
    if (v < vars) return;
    vars = v + 1;
    vals.resize(vars, 0);
    reason.resize(vars, -1);
    watches.resize(2 * static_cast<size_t>(vars));
    seen.resize(watches.size(), 0);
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

  // Propagates the trail from `from`; false on a conflict.
  bool propagate(size_t from) {
    for (size_t q = from; q < trail.size(); ++q) {
      const int falsified = -trail[q];
      std::vector<int>& ws = watches[index(falsified)];
      size_t i = 0, j = 0;
      while (i < ws.size()) {
        const int id = ws[i++];
        const Clause& cl = clauses[id];
        if (cl.deleted) continue;
        int* l = &lits[cl.start];
        if (l[0] == falsified) std::swap(l[0], l[1]);
        if (value(l[0]) > 0) {
          ws[j++] = id;
          continue;
        }
        bool moved = false;
        for (std::uint32_t k = 2; k < cl.size; ++k)
          if (value(l[k]) >= 0) {
            std::swap(l[1], l[k]);
            watches[index(l[1])].push_back(id);
            moved = true;
            break;
          }
        if (moved) continue;
        ws[j++] = id;
        if (value(l[0]) < 0) {
          while (i < ws.size()) ws[j++] = ws[i++];
          ws.resize(j);
          return false;
        }
        assign(l[0], id);
      }
      ws.resize(j);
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
    for (int l : c) grow(var(l));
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

  int vars = 0;
  std::vector<signed char> vals;  // per variable: 1 true, -1 false, 0 open
  std::vector<int> reason;         // clause that forced the variable, -1 none
  std::vector<int> trail;
  size_t head = 0;                 // top-level trail propagated up to here
  std::vector<int> lits;
  std::vector<Clause> clauses;
  std::vector<std::vector<int>> watches;  // per literal index
  std::unordered_multimap<std::uint64_t, int> by_hash;
  std::vector<char> seen;  // per literal index, all 0 between uses
};

}  // namespace

DratVerdict check_drat(int vars, const std::vector<int>& formula, const std::string& proof) {
  Checker ch(vars);
  DratVerdict verdict;
  std::vector<int> c;
  for (int l : formula) {
    if (l != 0) {
      c.push_back(l);
      continue;
    }
    ch.add(c);
    c.clear();
  }
  const char* p = proof.data();
  const char* const end = p + proof.size();
  long line = 1;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) line += *p++ == '\n';
    if (p == end) break;
    if (*p == 'c') {
      while (p < end && *p != '\n') ++p;
      continue;
    }
    const long at = line;
    const bool deletion = *p == 'd';
    if (deletion) ++p;
    c.clear();
    bool closed = false;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
      if (p == end || *p == '\n') break;
      char* after = nullptr;
      const long l = std::strtol(p, &after, 10);
      if (after == p || l > 2000000000L || l < -2000000000L) {
        verdict.why = "line " + std::to_string(at) + ": not a text DRAT line";
        return verdict;
      }
      p = after;
      if (l == 0) {
        closed = true;
        break;
      }
      c.push_back(static_cast<int>(l));
    }
    if (!closed) {
      verdict.why = "line " + std::to_string(at) + ": a clause without its closing 0";
      return verdict;
    }
    for (int x : c) ch.grow(x > 0 ? x : -x);
    if (deletion) {
      ch.remove(c);
      continue;
    }
    const int pivot = c.empty() ? 0 : c.front();
    if (!ch.rup(c) && (c.empty() || !ch.rat(c, pivot))) {
      verdict.why = "line " + std::to_string(at) + ": the lemma is neither RUP nor RAT";
      return verdict;
    }
    if (c.empty()) {
      verdict.ok = true;
      return verdict;
    }
    ch.add(c);
  }
  verdict.why = "the proof does not derive the empty clause";
  return verdict;
}

}  // namespace tarvind
