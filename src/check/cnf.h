// The checker's own copy of the canonical encoder: it rebuilds every proof
// obligation from the framework, so a certificate's CNF is believed only
// when it is the one the claim means. Variable i+1: argument i is in the
// set; under the admissible and complete bases n+1+i: argument i is
// attacked by it.
#pragma once

#include <string>
#include <vector>

#include "core/task.h"
#include "model/AAF.h"
#include "model/collector.h"

namespace tarvind {

struct Formula {
  int vars = 0;
  int count = 0;
  std::vector<int> lits;  // each clause followed by a 0

  void clause(const std::vector<int>& c) {
    lits.insert(lits.end(), c.begin(), c.end());
    lits.push_back(0);
    ++count;
  }
};


// Admissible, complete or stable: no claim rests on conflict-free alone.
Formula base_formula(const AttackRelation& ar, Base base);
void with_member(Formula& f, int a);
void without_member(Formula& f, int a);
void strictly_above(Formula& f, int n, const extension_t& e);
void outside_each(Formula& f, int n, const std::vector<extension_t>& es);  // not a subset of any
void unlike_each(Formula& f, int n, const std::vector<extension_t>& es);   // differs from each

std::string to_dimacs(const Formula& f);

}  // namespace tarvind
