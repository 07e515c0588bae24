/*
 * Constant answers for the stable solver: no extensions, nothing justified.
 */
#include "solver.h"

std::vector<extension_t> StableSolver::enum_exts(const AttackRelation&, Pred&, int) { return {}; }
bool StableSolver::justify(AAF&, const AttackRelation&, arg_t, bool, Pred&) { return false; }
