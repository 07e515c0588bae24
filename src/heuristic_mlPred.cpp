/*
 * Both constructors ignore their inputs and pass constants to Heuristic.
 */
#include "heuristic_mlPred.h"

MLPredHeuristic::MLPredHeuristic(AAF&, Pred&, std::string, float) : Heuristic(false, false) {}
MLPredOrder::MLPredOrder(AAF&, Pred&) : Heuristic(false, false) {}
