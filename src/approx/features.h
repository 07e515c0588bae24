// Per-argument features of a framework for the guesser: degrees, the
// grounded labelling's reach around the argument, a gradual strength, and
// where an unconstrained stable walk ended. All of it is linear in
// arguments plus attacks (the walk's ticks are a fixed multiple of them),
// so that it stays affordable at a million arguments.
#pragma once

#include <cstdint>
#include <vector>

#include "model/AAF.h"
#include "model/collector.h"

namespace tarvind {

inline constexpr int FEATURE_CNT = 24;
// The last two columns say whether the argument is in some admissible set,
// and whether some admissible set attacks it: 1 yes, -1 no, 0 not known.
// The deadline logic fills them in for the question's argument from two
// bounded SAT calls; the table leaves them 0.
inline constexpr int ADMISSIBLE_COLUMN = FEATURE_CNT - 2;
inline constexpr int ATTACKED_COLUMN = FEATURE_CNT - 1;
// Column names, as the training script's table heads them.
extern const char* const FEATURE_NAMES[FEATURE_CNT];

inline constexpr int WALK_ROUNDS = 4;

struct FeatureTable {
  std::vector<float> cells;  // FEATURE_CNT per argument, row-major
  // The walk's best set (a stable extension when one round found one: it
  // then proves what it contains and misses), one byte per argument.
  std::vector<char> walk_in;
  bool walk_stable = false;
  arg_t only = -1;  // when set, the table holds that argument's row alone
  const float* row(arg_t a) const {
    return cells.data() + (only >= 0 ? 0 : static_cast<size_t>(a) * FEATURE_CNT);
  }
};

// WALK_ROUNDS walks from fresh starts, each of `walk_ticks_per_size` times
// (arguments + attacks) clause visits, cut short when this thread's
// StopScope asks (the table is then complete, its walk columns from the
// rounds walked).
// With `only`, the row of that argument alone (the walk and the strengths
// are still computed on the whole framework).
FeatureTable argument_features(const AttackRelation& ar, const labelling_t& grounded,
                               std::int64_t walk_ticks_per_size = 20, arg_t only = -1);

}  // namespace tarvind
