// Orderings built from a prediction file for credulous tasks.
#pragma once

#include <string>

#include "model/Pred.h"
#include "heuristics/heuristic.h"

namespace tarvind {

// `order` stays empty for an unknown query, or when defenders number fewer than `threshold` times
// the other collected arguments, query included.
class MLPredHeuristic : public Heuristic {
 public:
  MLPredHeuristic(const AAF& aaf, const Pred& pred, const std::string& item, float threshold);
};

// A "YES" entry scores p * 100, others 2 / p: 0.5 gives 50 or 4.
class MLPredOrder : public Heuristic {
 public:
  MLPredOrder(const AAF& aaf, const Pred& pred);
};

// `order` stays empty below six defenders.
class MLPredHeuristicDyn : public Heuristic {
 public:
  MLPredHeuristicDyn(const AAF& aaf, const Pred& pred, const std::string& item);
};

// An unknown query still yields a full order.
class MLPredHeuristic2 : public Heuristic {
 public:
  MLPredHeuristic2(const AAF& aaf, const Pred& pred, const std::string& item);
};

}  // namespace tarvind
