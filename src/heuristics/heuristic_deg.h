// Degree and walk-count heuristics (static) and the dynamic heuristics that
// re-rank a window of candidates from the running search's labelling.
// All of them fill `order` with (i, score) for i = 0 .. arg_cnt - 1.
#pragma once

#include "heuristics/heuristic.h"

namespace tarvind {

// Weighted counts of attack walks ending at (in) and starting from (out) each
// argument, lengths 1 .. depth, weight alpha^k. The length-1 term is always
// there, whatever the depths.
class PathHeuristic : public Heuristic {
 public:
  PathHeuristic(const AttackRelation& ar, int in_depth, rational_t in_alpha, int out_depth,
                rational_t out_alpha);
};

// (1 + sum of attacked neighbours' degree ratios) / (1 + attackers' ones),
// where an argument's degree ratio is (outdegree + 1) / (indegree + 1).
class ExtendedDegreeRatioHeuristic : public Heuristic {
 public:
  explicit ExtendedDegreeRatioHeuristic(const AttackRelation& ar);
};

// The dynamic heuristics below value a window of positions [from, from +
// window_size) and swap the best one to `from`. They index the search state
// (and the attack index) by the position number, not by the identifier stored
// there: the two coincide only until the list is sorted or swapped. Intended.

// Value of position i: static score + weight * unresolved attackers of i.
class DynamicDegreeHeuristic : public Heuristic {
 public:
  DynamicDegreeHeuristic(const AttackRelation& ar, int window_size, rational_t weight);
  int get(int from, const HeuristicAlgorithm& algo) override;

 private:
  const int window_size;
  const rational_t weight;
};

// Value of position i: static score / (unresolved attackers of i + 1).
class DynamicDegreeRatioHeuristic : public Heuristic {
 public:
  DynamicDegreeRatioHeuristic(const AttackRelation& ar, int window_size);
  int get(int from, const HeuristicAlgorithm& algo) override;

 private:
  const int window_size;
};

// Value of an unlabelled position i: static score + weight for every argument
// i attacks that attacks the IN set and is not yet attacked by it. Moves a
// candidate only when its value is strictly positive.
class DefensorHeuristic : public Heuristic {
 public:
  DefensorHeuristic(const AttackRelation& ar, int window_size, rational_t weight);
  int get(int from, const HeuristicAlgorithm& algo) override;

 private:
  const AttackRelation& ar;  // must outlive the heuristic
  const int window_size;
  const rational_t weight;
};

}  // namespace tarvind
