// The semantics by their definitions, for the witnesses: no SAT call.
#pragma once

#include <string>
#include <vector>

#include "check/cnf.h"
#include "model/AAF.h"

namespace tarvind {

// Empty when `e` is conflict-free and admissible, complete or stable as
// `base` says; else what breaks it, with the argument names from `name`.
std::string violation(const AttackRelation& ar, Base base, const extension_t& e,
                      const std::vector<std::string>& name);

// The grounded extension: the least fixed point of defence, ascending.
extension_t grounded(const AttackRelation& ar);

}  // namespace tarvind
