// Centrality heuristics: betweenness ("cb") and power iteration ("ceig").
// The matrix functions are in algebra.h, kept out of here to fence Eigen in.
#pragma once

#include <vector>

#include "heuristics/heuristic.h"

std::vector<float> betweenness_centrality(AttackRelation& ar);

class BetweennessHeuristic : public Heuristic {
 public:
  explicit BetweennessHeuristic(AttackRelation& ar);
};

class EigenHeuristic : public Heuristic {
 public:
  EigenHeuristic(AAF& aaf, int steps);
};
