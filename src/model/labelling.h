// The labelling state of a backtracking search: labels and the per-argument
// counters that the search keeps and that dynamic heuristics read.
#pragma once

#include <vector>

#include "model/collector.h"

namespace tarvind {

// Labelling state of a backtracking search, read by dynamic heuristics. The
// deriving search sizes and keeps the arrays; the accessors return the live
// arrays, so a reader always sees the current partial labelling.
class HeuristicAlgorithm {
 public:
  const int* get_pos_range() const { return pos_range.data(); }
  const int* get_neg_range() const { return neg_range.data(); }
  const int* get_aggressor_cnt() const { return agressor_cnt.data(); }
  const labelling_t& get_labels() const { return labels; }

 protected:
  std::vector<int> pos_range;     // IN arguments attacking this one
  std::vector<int> neg_range;     // IN arguments this one attacks
  std::vector<int> agressor_cnt;  // attackers not attacked by the IN set
  labelling_t labels;
};

}  // namespace tarvind
