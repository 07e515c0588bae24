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

inline constexpr int FEATURE_CNT = 20;
// Column names, as the training script's table heads them.
extern const char* const FEATURE_NAMES[FEATURE_CNT];

struct FeatureTable {
  std::vector<float> cells;  // FEATURE_CNT per argument, row-major
  // The walk's last set, one byte per argument, and whether it was a
  // stable extension (then it proves what it contains and misses).
  std::vector<char> walk_in;
  bool walk_stable = false;
  const float* row(arg_t a) const { return cells.data() + static_cast<size_t>(a) * FEATURE_CNT; }
};

// `walk_ticks_per_size` times (arguments + attacks) clause visits for the
// walk, cut short when this thread's StopScope asks (the table is then
// complete but the walk columns come from a shorter walk).
FeatureTable argument_features(const AttackRelation& ar, const labelling_t& grounded,
                               std::int64_t walk_ticks_per_size = 20);

}  // namespace tarvind
