#include "heuristics/heuristic_centrality.h"

#include "heuristics/algebra.h"

namespace tarvind {

using node_t = int;

// Brandes' algorithm, unnormalised. The per-source arrays are allocated once
// and only the entries a search touched are reset, so a source that reaches
// few arguments costs little. The BFS queue doubles as the stack: arguments
// leave the queue in the order they would be pushed, so walking the visit
// list backwards pops them. Predecessors are not stored: they are exactly the
// attackers one level closer, and scanning the attacker list (repeats
// included) yields the same additions to the same delta entries.
std::vector<float> betweenness_centrality(const AttackRelation& ar) {
  const int n = ar.arg_cnt;
  std::vector<float> c_b(n, 0.0f);
  std::vector<int> d(n, -1);
  std::vector<float> sigma(n, 0.0f);
  std::vector<float> delta(n, 0.0f);
  std::vector<node_t> visited;
  visited.reserve(n);

  for (node_t s = 0; s < n; ++s) {
    d[s] = 0;
    sigma[s] = 1.0f;
    visited.push_back(s);
    for (size_t head = 0; head < visited.size(); ++head) {
      const node_t v = visited[head];
      // Loop invariants: a self-attack (w == v) never satisfies the level
      // test, so neither local goes stale.
      const int next_level = d[v] + 1;
      const float sigma_v = sigma[v];
      for (node_t w : ar.attacked_set(v)) {
        if (d[w] < 0) {
          visited.push_back(w);
          d[w] = next_level;
        }
        if (d[w] == next_level) sigma[w] += sigma_v;
      }
    }

    for (size_t k = visited.size(); k-- > 0;) {
      const node_t w = visited[k];
      if (w == s) continue;  // the source has no predecessors and scores nothing
      const int prev_level = d[w] - 1;
      const float sigma_w = sigma[w];
      const double weight = 1.0 + delta[w];
      for (node_t v : ar.attacker_set(w)) {
        if (d[v] != prev_level) continue;
        // Quotient in single precision, product and sum in double.
        delta[v] = static_cast<float>(delta[v] + (sigma[v] / sigma_w) * weight);
      }
      c_b[w] += delta[w];
    }

    for (node_t v : visited) {
      d[v] = -1;
      sigma[v] = 0.0f;
      delta[v] = 0.0f;
    }
    visited.clear();
  }
  return c_b;
}

BetweennessHeuristic::BetweennessHeuristic(const AttackRelation& ar) : Heuristic(false, false) {
  const std::vector<float> c_b = betweenness_centrality(ar);
  order.reserve(c_b.size());
  for (size_t i = 0; i < c_b.size(); ++i) order.emplace_back(static_cast<int>(i), c_b[i]);
}

EigenHeuristic::EigenHeuristic(const AAF& aaf, int steps) : Heuristic(false, false) {
  const int n = aaf.arg_count();
  Eigen::SparseMatrix<float, 0, int> A(n, n);
  populate_adjacency_matrix<float>(A, aaf, 1.0f);
  Eigen::VectorXf x(n);
  power_iteration<float>(A, x, n, steps);
  order.reserve(n);
  for (int i = 0; i < n; ++i) order.emplace_back(i, -x[i]);
}

}  // namespace tarvind
