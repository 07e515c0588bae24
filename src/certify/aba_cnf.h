// The canonical encoder of ABA certificates: flat ABA sets of assumptions
// the textbook way, with derivation exact so that a checker can rebuild
// every obligation from the framework alone. Variable p+1 says atom p is
// in Th(S) (for an assumption: in S); the admissible and complete bases add
// n+p+1 for Th(U), U the assumptions S does not attack. Each copy has a
// variable per rule body (rule order), then for the atoms of cyclic rule
// parts binary ranks that order their derivations, then a variable per
// rule whose body meets its head's part, then the rank comparisons: so
// every model derives exactly Th of its assumptions. See tarvind-check's copy for the clause order.
#pragma once

#include <vector>

#include "certify/cnf.h"
#include "core/task.h"
#include "model/aba.h"
#include "model/collector.h"

namespace tarvind {

Cnf aba_base_cnf(const ABAF& f, Base base);

// The claims' extra clauses over the assumptions (atoms for contains and
// lacks: derived or not).
void aba_add_strict_superset(Cnf& cnf, const ABAF& f, const extension_t& e);
void aba_add_not_subset_of_any(Cnf& cnf, const ABAF& f, const std::vector<extension_t>& es);
void aba_add_differs_from_each(Cnf& cnf, const ABAF& f, const std::vector<extension_t>& es);
// One clause per set of `es`: the set holds an assumption es[i] attacks.
void aba_add_attacked_by_each(Cnf& cnf, const ABAF& f, const std::vector<extension_t>& es);

// Empty when the set of assumptions `e` is admissible, complete or stable
// as `base` says; else what breaks it.
std::string aba_violation(const ABAF& f, Base base, const extension_t& e);
// Whether Th(e) holds atom p.
bool aba_derives(const ABAF& f, const extension_t& e, atom_t p);

}  // namespace tarvind
