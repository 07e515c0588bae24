// Centrality heuristics: betweenness ("cb") and power iteration ("ceig").
// The matrix functions are in algebra.h, kept out of here to fence Eigen in.
#pragma once

#include <vector>

#include "heuristics/heuristic.h"

namespace tarvind {

std::vector<float> betweenness_centrality(const AttackRelation& ar);

class BetweennessHeuristic : public Heuristic {
 public:
  explicit BetweennessHeuristic(const AttackRelation& ar);
};

class EigenHeuristic : public Heuristic {
 public:
  EigenHeuristic(const AAF& aaf, int steps);
};

}  // namespace tarvind
