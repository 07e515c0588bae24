// Orderings built from a prediction file for credulous tasks.
#pragma once

#include <string>

#include "model/Pred.h"
#include "heuristics/heuristic.h"

class MLPredHeuristic : public Heuristic {
 public:
  MLPredHeuristic(AAF& aaf, Pred& pred, std::string item, float threshold);
};

class MLPredOrder : public Heuristic {
 public:
  MLPredOrder(AAF& aaf, Pred& pred);
};

class MLPredHeuristicDyn : public Heuristic {
 public:
  MLPredHeuristicDyn(AAF& aaf, Pred& pred, std::string item);
};

class MLPredHeuristic2 : public Heuristic {
 public:
  MLPredHeuristic2(AAF& aaf, Pred& pred, std::string item);
};
