/*
 * Gives the complete and preferred solvers constant answers that ignore their input: no extensions
 * from enumeration and false from justification.
 */
#include <iostream>

#include "solver.h"

std::vector<extension_t> CompleteSolver::enum_exts(const AttackRelation&, Pred&, int) { return {}; }
bool CompleteSolver::justify(AAF&, const AttackRelation&, arg_t, bool, Pred&) { return false; }
std::vector<extension_t> PreferredSolver::enum_exts(const AttackRelation&, Pred&, int) { return {}; }
bool PreferredSolver::justify(AAF&, const AttackRelation&, arg_t, bool, Pred&) { return false; }
