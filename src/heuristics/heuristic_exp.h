// Truncated matrix exponential of the negated attack matrix, dense ("exp",
// "dynexp") and sparse ("exps"). Eigen stays inside heuristic_exp.cpp.
#pragma once

#include <memory>
#include <vector>

#include "heuristics/heuristic.h"

struct DenseMatrix;  // wraps the dense single-precision matrix

class DenseExponentialHeuristic : public Heuristic {
 public:
  // Allocates n x n matrices unchecked; go through
  // newDenseExponentialHeuristic unless n is known to be small.
  DenseExponentialHeuristic(AAF& aaf, int window_size);
  ~DenseExponentialHeuristic() override;
  // Dynamic mode: among positions from .. from + window_size - 1, brings to
  // `from` the BLANK one most supported by the IN arguments; the exchange
  // stays. Static mode answers like the base.
  int get(int from, const HeuristicAlgorithm& algo) override;

 private:
  std::unique_ptr<DenseMatrix> adjacency_matrix;  // dynamic mode only
  int window_size;
  std::vector<int> in_args;  // scratch of get(), kept to avoid reallocating
};

template <typename T, int Options>
class ExponentialHeuristic : public Heuristic {
 public:
  explicit ExponentialHeuristic(AAF& aaf);
};

Heuristic* getExponentialHeuristic(AAF& aaf);

// Builds a DenseExponentialHeuristic; when its matrices would not fit in the
// available memory, adds "Fail: Heuristic "<keyword>" needs too much memory
// for N arguments" to `messages` and returns nullptr.
Heuristic* newDenseExponentialHeuristic(AAF& aaf, int window_size, const char* keyword,
                                        Messages& messages);
