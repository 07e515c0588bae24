/*
 * Turns an attack relation and a claim about its sets into one CNF. base_cnf fixes the variable
 * count and writes the base clauses; the add_ functions then append the claim's clauses to the
 * same Cnf, using only the first n variables. dimacs prints the result, and satisfied_by evaluates
 * it on a given set without a solver. The order of clauses and of literals is part of the
 * contract: the checker builds its own text and compares the two byte for byte.
 */
#include "certify/cnf.h"

#include <algorithm>

namespace tarvind {

namespace {

// The attackers of each argument, ascending and without repeats.
std::vector<std::vector<arg_t>> attackers(const AttackRelation& ar) {
  std::vector<std::vector<arg_t>> att(ar.arg_cnt);
  for (int b = 0; b < ar.arg_cnt; ++b) {
    const ArgList in = ar.attacker_set(b);
    att[b].assign(in.begin(), in.end());
    std::sort(att[b].begin(), att[b].end());
    // unique drops only neighbours, hence the sort before it. A repeated attack would otherwise
    // repeat its clause and change the clause count.
    att[b].erase(std::unique(att[b].begin(), att[b].end()), att[b].end());
  }
  return att;
}

std::vector<char> members(int n, const extension_t& e) {
  std::vector<char> in(n, 0);
  for (arg_t a : e) in[a] = 1;
  return in;
}

}  // namespace

Cnf base_cnf(const AttackRelation& ar, Base base) {
  const int n = ar.arg_cnt;
  const auto att = attackers(ar);
  const auto x = [](arg_t a) { return a + 1; };
  const auto o = [n](arg_t a) { return n + a + 1; };
  Cnf cnf;
  cnf.vars = base == Base::STABLE ? n : 2 * n;
  for (int b = 0; b < n; ++b)
    for (arg_t c : att[b]) {
      // An argument attacking itself gets the unit clause -x(b), not the same literal twice: for b
      // = 1 the clause is "-2 0".
      if (c != b) cnf.lit(-x(c));
      cnf.lit(-x(b));
      cnf.end();
    }
  if (base == Base::STABLE) {
    // Whatever is out is attacked.
    for (int a = 0; a < n; ++a) {
      // An unattacked argument leaves x(a) alone in its clause and is thereby forced in.
      cnf.lit(x(a));
      for (arg_t b : att[a])
        if (b != a) cnf.lit(x(b));
      cnf.end();
    }
    return cnf;
  }
  // o(b) if and only if a member attacks b.
  for (int b = 0; b < n; ++b) {
    // With no attackers this is the unit clause -o(b): nothing can attack b.
    cnf.lit(-o(b));
    for (arg_t c : att[b]) cnf.lit(x(c));
    cnf.end();
    for (arg_t c : att[b]) {
      cnf.lit(-x(c));
      cnf.lit(o(b));
      cnf.end();
    }
  }
  // A member's attackers are attacked.
  for (int a = 0; a < n; ++a)
    for (arg_t b : att[a]) {
      cnf.lit(-x(a));
      cnf.lit(o(b));
      cnf.end();
    }
  if (base == Base::COMPLETE) {
    // What the set defends is in it.
    for (int a = 0; a < n; ++a) {
      cnf.lit(x(a));
      for (arg_t b : att[a]) cnf.lit(-o(b));
      cnf.end();
    }
  }
  return cnf;
}

void add_contains(Cnf& cnf, arg_t a) {
  cnf.lit(a + 1);
  cnf.end();
}

void add_lacks(Cnf& cnf, arg_t a) {
  cnf.lit(-(a + 1));
  cnf.end();
}

// For n = 3 and e = {0, 2}: "1 0", "3 0", then "2 0". When e holds every argument the last clause
// is empty, so the formula is unsatisfiable.
void add_strict_superset(Cnf& cnf, int n, const extension_t& e) {
  for (arg_t a : e) add_contains(cnf, a);
  const auto in = members(n, e);
  for (int a = 0; a < n; ++a)
    if (!in[a]) cnf.lit(a + 1);
  cnf.end();
}

void add_not_subset_of_any(Cnf& cnf, int n, const std::vector<extension_t>& es) {
  for (const extension_t& e : es) {
    const auto in = members(n, e);
    for (int a = 0; a < n; ++a)
      if (!in[a]) cnf.lit(a + 1);
    cnf.end();
  }
}

void add_differs_from_each(Cnf& cnf, int n, const std::vector<extension_t>& es) {
  for (const extension_t& e : es) {
    const auto in = members(n, e);
    // False for e alone: with n = 3 and e = {0, 2} the clause is "-1 2 -3 0".
    for (int a = 0; a < n; ++a) cnf.lit(in[a] ? -(a + 1) : a + 1);
    cnf.end();
  }
}

void add_attacked_by_each(Cnf& cnf, const AttackRelation& ar, const std::vector<extension_t>& es) {
  std::vector<char> hit(ar.arg_cnt, 0);
  for (const extension_t& e : es) {
    for (arg_t a : e)
      for (arg_t b : ar.attacked_set(a)) hit[b] = 1;
    // The flags list each target once and ascending, and are cleared for the next set. A set that
    // attacks nothing yields the empty clause.
    for (int b = 0; b < ar.arg_cnt; ++b)
      if (hit[b]) cnf.lit(b + 1), hit[b] = 0;
    cnf.end();
  }
}

std::string dimacs(const Cnf& cnf) {
  std::string out = "p cnf " + std::to_string(cnf.vars) + ' ' + std::to_string(cnf.clauses) + '\n';
  out.reserve(out.size() + cnf.lits.size() * 7);
  bool first = true;
  for (int l : cnf.lits) {
    if (!first) out += ' ';
    out += std::to_string(l);
    first = l == 0;
    if (l == 0) out += '\n';
  }
  return out;
}

bool satisfied_by(const Cnf& cnf, const AttackRelation& ar, const extension_t& e) {
  const int n = ar.arg_cnt;
  std::vector<char> value(2 * n + 1, 0);
  for (arg_t a : e) {
    value[a + 1] = 1;
    for (arg_t b : ar.attacked_set(a)) value[n + b + 1] = 1;
  }
  bool sat = false;
  for (int l : cnf.lits) {
    if (l == 0) {
      // Each 0 closes a clause; an empty one has no true literal and fails here.
      if (!sat) return false;
      sat = false;
    } else if (!sat) {
      const int v = l > 0 ? l : -l;
      // A variable past 2n makes its literal false, whatever the sign.
      sat = v < static_cast<int>(value.size()) && (value[v] != 0) == (l > 0);
    }
  }
  return true;
}

}  // namespace tarvind
