// Strongly connected components (Tarjan) and the SCC rank heuristic.
// Components are numbered 0, 1, ... in the order Tarjan's search completes
// them, so an attacked component always has a smaller number than any
// component attacking it. Both the search and the rank exchange run on
// explicit stacks: a chain of a million attacks needs no deep recursion.
// Long climbs along runs of single recorded attackers are done a run at a
// time (heuristic_scc.cpp), so a chain ranks in O(n log n), not O(n^2).
#pragma once

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "heuristics/heuristic.h"

namespace tarvind {

using node_t = int;

class TarjansAlgorithm {
 public:
  explicit TarjansAlgorithm(const AttackRelation& ar);
  std::vector<int> exec();  // component number per argument
  void visit(node_t v);     // one depth-first search from v

 private:
  const int n;
  const AttackRelation& ar;
  std::vector<int> stack;  // Tarjan's node stack
  std::vector<bool> visited;
  std::vector<bool> on_stack;
  std::vector<int> indices;  // discovery number
  std::vector<int> lowlink;
  std::vector<int> sccs;  // the result
  int index = 0;          // next discovery number
  int component = 0;      // next component number
  // Depth-first path: (node, next position in its attacked list).
  std::vector<std::pair<node_t, int>> calls;
};

std::vector<int> compute_sccs(const AttackRelation& ar);

// One record per component: its rank and the components recorded as
// attacking it. While ranks are exchanged, `id` is 0 for a record whose rank
// lives in the ranking's path structure; it holds every rank once the
// ranking is done.
class SCC {
 public:
  SCC(int ident, int root_arg) : id(ident), root(root_arg) {}
  bool add_parent(SCC* p);  // false when p is already recorded

  std::vector<SCC*> parents;  // first-recorded order, no repeats
  int id;                     // rank; becomes the score
  int root;                   // component number

 private:
  // Membership of `parents`, built once the list is too long to scan.
  std::unique_ptr<std::unordered_set<SCC*>> parent_set;
};

class SCCHeuristic : public Heuristic {
 public:
  explicit SCCHeuristic(const AttackRelation& ar);
};

}  // namespace tarvind
