/*
 * Gives every argument a centrality of zero; both heuristics set up their base without reading the
 * framework.
 */
#include "heuristic_centrality.h"

// Placeholder until the centrality heuristics land.
std::vector<float> betweenness_centrality(AttackRelation& ar) {
  return std::vector<float>(ar.arg_cnt, 0.0f);
}
BetweennessHeuristic::BetweennessHeuristic(AttackRelation&) : Heuristic(false, false) {}
EigenHeuristic::EigenHeuristic(AAF&, int) : Heuristic(false, false) {}
