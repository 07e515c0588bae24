// Truncated matrix exponential of the negated attack matrix, dense ("exp",
// "dynexp") and sparse ("exps"). Eigen stays inside heuristic_exp.cpp.
#pragma once

#include <memory>
#include <vector>

#include "heuristics/heuristic.h"

namespace tarvind {

struct DenseMatrix;  // wraps the dense single-precision matrix

class DenseExponentialHeuristic : public Heuristic {
 public:
  // Allocates n x n matrices unchecked; go through
  // new_dense_exponential_heuristic unless n is known to be small.
  DenseExponentialHeuristic(const AAF& aaf, int window_size);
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
  explicit ExponentialHeuristic(const AAF& aaf);  // unbounded
  // Gives up before a power whose estimated peak exceeds `budget_bytes`;
  // `fits` is then false and `order` empty.
  ExponentialHeuristic(const AAF& aaf, double budget_bytes);
  bool fits = true;
};

// Unguarded: go through new_sparse_exponential_heuristic unless the framework
// is known to be small.
std::unique_ptr<Heuristic> get_exponential_heuristic(const AAF& aaf);

// Bytes a guarded computation may still take: the smaller of MemAvailable
// and what the address-space limit (RLIMIT_AS) leaves beyond the current
// virtual size.
double available_memory_bytes();

// Builds the sparse exponential heuristic within available_memory_bytes();
// when a power would not fit, adds the same failure line as below to
// `messages` and returns nullptr.
std::unique_ptr<Heuristic> new_sparse_exponential_heuristic(const AAF& aaf, const char* keyword,
                                                            Messages& messages);

// Builds a DenseExponentialHeuristic; when its matrices would not fit in the
// available memory, adds "Fail: Heuristic "<keyword>" needs too much memory
// for N arguments" to `messages` and returns nullptr.
std::unique_ptr<Heuristic> new_dense_exponential_heuristic(const AAF& aaf, int window_size,
                                                           const char* keyword,
                                                           Messages& messages);

}  // namespace tarvind
