// The grounded labelling, which both engines start from, and the solver
// that answers GR (and SE-CO, DS-CO) with it alone.
#pragma once

#include "core/solver.h"
#include "model/AAF.h"
#include "model/collector.h"

namespace tarvind {

// IN: the unattacked arguments, the members of `seed` and what they defend,
// repeatedly; OUT: what those attack; UNDEC: the rest. Without a seed the
// grounded labelling; seeded with an admissible set, the least complete
// extension containing it. Linear in arguments plus attacks.
labelling_t grounded_labelling(const AttackRelation& ar, const extension_t& seed = {});

class GroundedSolver : public Solver {
 public:
  extension_t find_ext(const AttackRelation& ar);
  Answer enum_exts(const AttackRelation& ar, int max_cnt) override;
  Answer justify(const AttackRelation& ar, arg_t arg, bool sceptical) override;
};

}  // namespace tarvind
