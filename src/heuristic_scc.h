// Strongly connected components (Tarjan) and the SCC rank heuristic.
#pragma once

#include <unordered_set>
#include <vector>

#include "heuristic.h"

using node_t = int;

class TarjansAlgorithm {
 public:
  explicit TarjansAlgorithm(const AttackRelation& ar);
  std::vector<int> exec();  // component number per argument
  void visit(node_t v);     // one depth-first search from v

 private:
  const int n;
  const AttackRelation& ar;
  std::vector<int> stack;
  std::vector<bool> visited;
  std::vector<bool> on_stack;
  std::vector<int> indices;
  std::vector<int> lowlink;
  std::vector<int> sccs;
  int index = 0;
  int component = 0;
};

std::vector<int> compute_sccs(const AttackRelation& ar);

// One record per component: its rank and the components recorded as
// attacking it.
class SCC {
 public:
  SCC(int id, int root) : id(id), root(root) {}
  void attacks(SCC* b, int i);

  std::vector<SCC*> parents;  // insertion order, no repeats
  int id;                     // rank; becomes the score
  int root;                   // component number
};

class SCCHeuristic : public Heuristic {
 public:
  explicit SCCHeuristic(const AttackRelation& ar);
};
