// Truncated matrix exponential of the negated attack matrix, dense ("exp",
// "dynexp") and sparse ("exps"). Eigen stays inside heuristic_exp.cpp.
#pragma once

#include <memory>

#include "heuristic.h"

struct DenseMatrix;  // wraps the dense single-precision matrix

class DenseExponentialHeuristic : public Heuristic {
 public:
  DenseExponentialHeuristic(AAF& aaf, int window_size);
  ~DenseExponentialHeuristic() override;
  int get(int from, const HeuristicAlgorithm& algo) override;

 private:
  std::unique_ptr<DenseMatrix> adjacency_matrix;  // dynamic mode only
  int window_size;
};

template <typename T, int Options>
class ExponentialHeuristic : public Heuristic {
 public:
  explicit ExponentialHeuristic(AAF& aaf);
};

Heuristic* getExponentialHeuristic(AAF& aaf);

// Builds a DenseExponentialHeuristic, or writes
// "Fail: Heuristic "<keyword>" needs too much memory for N arguments" and
// returns nullptr when its matrices would not fit in the available memory.
Heuristic* newDenseExponentialHeuristic(AAF& aaf, int window_size, const char* keyword);
