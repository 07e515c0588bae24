/*
 * Turns an attack relation into the clauses of a proof obligation and prints them as DIMACS. A
 * base formula restricts the sets allowed; the other functions append membership or comparison
 * clauses to the same Formula. Clauses are printed in the order they were added, so the order of
 * calls shapes the text.
 */
#include "check/cnf.h"

#include <algorithm>

namespace tarvind {

Formula base_formula(const AttackRelation& ar, Base base) {
  const int n = ar.arg_cnt;
  std::vector<std::vector<int>> att(n);
  for (int b = 0; b < n; ++b) {
    for (int c : ar.attacker_set(b)) att[b].push_back(c);
    // Sorting and dropping repeats keeps clause order and count independent of how attackers are
    // stored.
    std::sort(att[b].begin(), att[b].end());
    att[b].erase(std::unique(att[b].begin(), att[b].end()), att[b].end());
  }
  Formula f;
  f.vars = base == Base::STABLE ? n : 2 * n;
  // Conflict-free: one clause per attack, a unit per self-attack.
  for (int b = 0; b < n; ++b)
    for (int c : att[b]) f.clause(c == b ? std::vector<int>{-(b + 1)} : std::vector<int>{-(c + 1), -(b + 1)});
  std::vector<int> c;
  if (base == Base::STABLE) {
    for (int a = 0; a < n; ++a) {
      c.assign(1, a + 1);
      for (int b : att[a])
        if (b != a) c.push_back(b + 1);
      f.clause(c);
    }
    return f;
  }
  // With n = 3, argument 0 is variable 1 and its attacked variable is 4.
  const auto attacked = [n](int a) { return n + 1 + a; };
  for (int b = 0; b < n; ++b) {
    // Together these clauses make attacked(b) equivalent to some attacker of b being in; without
    // attackers, it is forced false.
    c.assign(1, -attacked(b));
    for (int x : att[b]) c.push_back(x + 1);
    f.clause(c);
    for (int x : att[b]) f.clause({-(x + 1), attacked(b)});
  }
  // Defence: a member's attackers must all be attacked.
  for (int a = 0; a < n; ++a)
    for (int b : att[a]) f.clause({-(a + 1), attacked(b)});
  if (base == Base::COMPLETE)
    for (int a = 0; a < n; ++a) {
      // An unattacked argument gets a unit clause, so it must be in.
      c.assign(1, a + 1);
      for (int b : att[a]) c.push_back(-attacked(b));
      f.clause(c);
    }
  return f;
}

void with_member(Formula& f, int a) { f.clause({a + 1}); }
void without_member(Formula& f, int a) { f.clause({-(a + 1)}); }

namespace {
std::vector<int> beyond(int n, const extension_t& e) {
  std::vector<char> in(n, 0);
  for (int a : e) in[a] = 1;
  std::vector<int> c;
  for (int a = 0; a < n; ++a)
    if (!in[a]) c.push_back(a + 1);
  return c;
}
}  // namespace

void strictly_above(Formula& f, int n, const extension_t& e) {
  for (int a : e) with_member(f, a);
  // If e holds all n arguments this clause is empty, making the formula unsatisfiable.
  f.clause(beyond(n, e));
}

void outside_each(Formula& f, int n, const std::vector<extension_t>& es) {
  for (const extension_t& e : es) f.clause(beyond(n, e));
}

void unlike_each(Formula& f, int n, const std::vector<extension_t>& es) {
  for (const extension_t& e : es) {
    std::vector<int> c;
    size_t k = 0;
    for (int a = 0; a < n; ++a) {
      // Needs e in ascending order, as k only moves forward; n = 3 and e = {0, 2} give -1 2 -3.
      const bool in = k < e.size() && e[k] == a;
      if (in) ++k;
      c.push_back(in ? -(a + 1) : a + 1);
    }
    f.clause(c);
  }
}

std::string to_dimacs(const Formula& f) {
  std::string out = "p cnf " + std::to_string(f.vars) + " " + std::to_string(f.count) + "\n";
  bool line_start = true;
  for (int l : f.lits) {
    if (!line_start) out += ' ';
    out += std::to_string(l);
    line_start = l == 0;
    if (line_start) out += '\n';
  }
  return out;
}

}  // namespace tarvind
