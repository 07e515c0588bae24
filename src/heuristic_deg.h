// Degree and walk-count heuristics (static) and the dynamic heuristics that
// re-rank a window of candidates from the running search's labelling.
#pragma once

#include "heuristic.h"

// Weighted counts of attack walks ending at (in) and starting from (out) each
// argument, lengths 1 .. depth, weight alpha^k.
class PathHeuristic : public Heuristic {
 public:
  PathHeuristic(AttackRelation& ar, int in_depth, rational_t in_alpha, int out_depth,
                rational_t out_alpha);
};

// (1 + sum of attacked neighbours' degree ratios) / (1 + attackers' ones).
class ExtendedDegreeRatioHeuristic : public Heuristic {
 public:
  explicit ExtendedDegreeRatioHeuristic(AttackRelation& ar);
};

class DynamicDegreeHeuristic : public Heuristic {
 public:
  DynamicDegreeHeuristic(AttackRelation& ar, int window_size, rational_t weight);
  int get(int from, const HeuristicAlgorithm& algo) override;

 private:
  const int window_size;
  const rational_t weight;
};

class DynamicDegreeRatioHeuristic : public Heuristic {
 public:
  DynamicDegreeRatioHeuristic(AttackRelation& ar, int window_size);
  int get(int from, const HeuristicAlgorithm& algo) override;

 private:
  const int window_size;
};

class DefensorHeuristic : public Heuristic {
 public:
  DefensorHeuristic(AttackRelation& ar, int window_size, rational_t weight);
  int get(int from, const HeuristicAlgorithm& algo) override;

 private:
  const AttackRelation& ar;  // must outlive the heuristic
  const int window_size;
  const rational_t weight;
};
