// The canonical encoder of the certificates: the clauses every proof
// obligation is made of, written the textbook way so that a checker can
// rebuild them from the framework alone. Variable i+1 says argument i is in
// the set; the admissible and complete bases add variable n+1+i, "argument i
// is attacked by the set", defined by its attackers.
#pragma once

#include <string>
#include <vector>

#include "core/task.h"
#include "model/AAF.h"
#include "model/collector.h"

namespace tarvind {

// Clauses as one flat array, each clause's literals followed by a 0.
struct Cnf {
  int vars = 0;
  int clauses = 0;
  std::vector<int> lits;

  void lit(int l) { lits.push_back(l); }
  void end() {
    lits.push_back(0);
    ++clauses;
  }
};

// Conflict-free clauses, one per attack, then the base's own clauses
// (admissible, complete or stable: no claim rests on conflict-free alone).
Cnf base_cnf(const AttackRelation& ar, Base base);

// The claims' extra clauses; `n` is the number of arguments.
void add_contains(Cnf& cnf, arg_t a);
void add_lacks(Cnf& cnf, arg_t a);
void add_strict_superset(Cnf& cnf, int n, const extension_t& e);
void add_not_subset_of_any(Cnf& cnf, int n, const std::vector<extension_t>& es);
void add_differs_from_each(Cnf& cnf, int n, const std::vector<extension_t>& es);

// One clause per set of `es`: the set holds an argument that es[i] attacks.
void add_attacked_by_each(Cnf& cnf, const AttackRelation& ar, const std::vector<extension_t>& es);

// DIMACS: the "p cnf" line, then one clause a line.
std::string dimacs(const Cnf& cnf);

// Whether the set `e` (its attacked variables following from it) satisfies
// every clause.
bool satisfied_by(const Cnf& cnf, const AttackRelation& ar, const extension_t& e);

}  // namespace tarvind
