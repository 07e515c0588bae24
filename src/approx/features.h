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

inline constexpr int FEATURE_CNT = 22;
// Column names, as the training script's table heads them.
extern const char* const FEATURE_NAMES[FEATURE_CNT];

inline constexpr int WALK_ROUNDS = 4;

struct FeatureTable {
  std::vector<float> cells;  // FEATURE_CNT per argument, row-major
  // The walk's best set (a stable extension when one round found one: it
  // then proves what it contains and misses), one byte per argument.
  std::vector<char> walk_in;
  bool walk_stable = false;
  const float* row(arg_t a) const { return cells.data() + static_cast<size_t>(a) * FEATURE_CNT; }
};

// WALK_ROUNDS walks from fresh starts, each of `walk_ticks_per_size` times
// (arguments + attacks) clause visits, cut short when this thread's
// StopScope asks (the table is then complete, its walk columns from the
// rounds walked).
FeatureTable argument_features(const AttackRelation& ar, const labelling_t& grounded,
                               std::int64_t walk_ticks_per_size = 20);

}  // namespace tarvind
