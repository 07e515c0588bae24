/*
 * Sets up the exponential heuristics through their Heuristic base alone, and the dense one's get
 * defers to it.
 */
#include "heuristic_exp.h"

// Placeholder until the exponential heuristics land.
struct DenseMatrix {};
DenseExponentialHeuristic::DenseExponentialHeuristic(AAF&, int window_size)
    : Heuristic(window_size != 0, false), window_size(window_size) {}
// Defined here, where DenseMatrix is complete, because unique_ptr cannot delete the type the
// header only declares.
DenseExponentialHeuristic::~DenseExponentialHeuristic() = default;
int DenseExponentialHeuristic::get(int from, const HeuristicAlgorithm& algo) {
  return Heuristic::get(from, algo);
}
template <typename T, int Options>
ExponentialHeuristic<T, Options>::ExponentialHeuristic(AAF&) : Heuristic(false, false) {}
template class ExponentialHeuristic<float, 0>;
Heuristic* getExponentialHeuristic(AAF& aaf) { return new ExponentialHeuristic<float, 0>(aaf); }
Heuristic* newDenseExponentialHeuristic(AAF&, int, const char*) { return nullptr; }
