// Betweenness ("cb") and power-iteration ("ceig") scores on small frameworks
// with values worked out by hand, plus a cross-check of the betweenness code
// against a literal Brandes implementation on random frameworks.

#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <random>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "heuristics/algebra.h"
#include "heur_support.h"
#include "heuristics/heuristic_centrality.h"

using namespace tarvind;

namespace {

using Edges = std::vector<std::pair<int, int>>;

using heur::expect_scores;
using heur::ids;
using heur::make_aaf;

std::vector<double> scores(const Heuristic& h) { return heur::construction_scores(h); }

// 0->1, 1->2, 1->3, 4->3, 2->5, 3->5: two shortest paths 0..5 and 1..5.
const Edges kBranching = {{0, 1}, {1, 2}, {1, 3}, {4, 3}, {2, 5}, {3, 5}};

// `want` holds one score per argument, in index order.
struct Case {
  const char* name;
  int n;
  Edges edges;
  std::vector<double> want;
};

TEST(CentralityBetweenness, KnownValues) {
  // A score sums, over ordered pairs of other arguments, the share of their shortest paths that
  // pass through this one. In the long chain, 1 lies between 0 and 2 and between 0 and 3, hence 2.
  // In the diamond, the two paths from 0 to 3 split evenly, hence 0.5 each. In the branching case,
  // 3 gets a half from 0 to 5, a half from 1 to 5 and a whole from 4 to 5, which makes 2.
  const std::vector<Case> cases = {
      {"empty", 0, {}, {}},
      {"no attacks", 3, {}, {0, 0, 0}},
      {"chain", 3, {{0, 1}, {1, 2}}, {0, 1, 0}},
      {"long chain", 4, {{0, 1}, {1, 2}, {2, 3}}, {0, 2, 2, 0}},
      {"two-cycle", 2, {{0, 1}, {1, 0}}, {0, 0}},
      {"self-attack on the middle", 3, {{0, 1}, {1, 1}, {1, 2}}, {0, 1, 0}},
      {"diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {0, 0.5, 0.5, 0}},
      // The doubled attack doubles the paths through 1.
      {"diamond with a repeated attack", 4, {{0, 1}, {0, 1}, {0, 2}, {1, 3}, {2, 3}},
       {0, 2.0 / 3, 1.0 / 3, 0}},
      {"branching", 6, kBranching, {0, 3, 1, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AAF aaf = make_aaf(c.n, c.edges);
    AttackRelation ar(aaf);
    BetweennessHeuristic h(ar);
    EXPECT_FALSE(h.is_dynamic());
    EXPECT_FALSE(h.is_const());
    expect_scores(scores(h), c.want);
  }
}

// Brandes as usually written: fresh arrays and predecessor lists per source.
std::vector<float> reference_betweenness(AttackRelation& ar) {
  const int n = ar.arg_cnt;
  std::vector<float> c_b(n, 0.0f);
  for (int s = 0; s < n; ++s) {
    // A distance of -1 marks an argument not reached from s.
    std::vector<int> d(n, -1);
    std::vector<float> sigma(n, 0.0f);
    std::vector<std::vector<int>> path(n);
    std::queue<int> Q;
    std::stack<int> S;
    d[s] = 0;
    sigma[s] = 1.0f;
    Q.push(s);
    while (!Q.empty()) {
      int v = Q.front();
      Q.pop();
      S.push(v);
      for (int w : ar.attacked_set(v)) {
        if (d[w] < 0) {
          Q.push(w);
          d[w] = d[v] + 1;
        }
        // This runs for each entry in the attacked set, so a target listed twice adds its paths
        // twice and gets v twice as a predecessor. That is how repeated attacks gain weight.
        if (d[w] == d[v] + 1) {
          sigma[w] += sigma[v];
          path[w].push_back(v);
        }
      }
    }
    std::vector<float> delta(n, 0.0f);
    // The stack returns arguments farthest first, so delta[w] is complete before it is shared
    // among the predecessors of w.
    while (!S.empty()) {
      int w = S.top();
      S.pop();
      // The literal 1.0 is a double, so the sum and the product are computed in double and rounded
      // to float once. Using 1.0f could change the last bits and break the exact comparison below.
      for (int v : path[w]) delta[v] = static_cast<float>(delta[v] + (sigma[v] / sigma[w]) * (1.0 + delta[w]));
      // The source is an end of all its paths and never between two others, so it earns nothing
      // from its own pass.
      if (w != s) c_b[w] += delta[w];
    }
  }
  return c_b;
}

// Random frameworks with repeats, self-attacks and unreachable parts; the
// results must match bit for bit, which also checks that nothing leaks from
// one source into the next.
TEST(CentralityBetweenness, MatchesReferenceOnRandomFrameworks) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    const int n = 1 + static_cast<int>(rng() % 60);
    const int m = static_cast<int>(rng() % (3 * n + 1));
    Edges edges;
    // The order in which the two draws are evaluated is unspecified, so another compiler may build
    // other frameworks from this seed. Both implementations still see the same one.
    for (int k = 0; k < m; ++k) edges.emplace_back(rng() % n, rng() % n);
    // About a quarter of the attacks are repeated. With m below 4 the loop doesn't run, so the
    // modulus is never taken of an empty list.
    for (int k = 0; k < m / 4; ++k) edges.push_back(edges[rng() % edges.size()]);
    AAF aaf = make_aaf(n, edges);
    AttackRelation ar(aaf);
    const std::vector<float> got = betweenness_centrality(ar);
    const std::vector<float> want = reference_betweenness(ar);
    // Must stop the test on a mismatch, since the loop below indexes both vectors.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < n; ++i) EXPECT_EQ(got[i], want[i]) << "round " << round << " argument " << i;
  }
}

TEST(CentralityEigen, KnownValues) {
  const double r2 = 1 / std::sqrt(2.0), r5 = 1 / std::sqrt(5.0);
  struct EigenCase {
    const char* name;
    int n;
    Edges edges;
    int steps;
    std::vector<double> want;
  };
  // Scores are the iterated vector with its sign turned, starting from all ones, which is why no
  // steps give -1. For the chain, the vector goes from (1,1,1) to (1,1,0) to (1,0,0), up to
  // scaling, and then to zero, where it stays without a division by its zero length. The repeated
  // attack gives (2,1) after one step, with length sqrt 5.
  const std::vector<EigenCase> cases = {
      {"empty", 0, {}, 10, {}},
      {"no attacks: zero product stays zero", 3, {}, 10, {0, 0, 0}},
      {"no steps", 3, {{0, 1}}, 0, {-1, -1, -1}},
      {"chain shorter than the steps dies out", 3, {{0, 1}, {1, 2}}, 10, {0, 0, 0}},
      {"two-cycle", 2, {{0, 1}, {1, 0}}, 10, {-r2, -r2}},
      {"self-attack is a diagonal entry", 2, {{0, 0}}, 10, {-1, 0}},
      {"repeated attack counts twice", 2, {{0, 1}, {0, 1}, {1, 0}}, 1, {-2 * r5, -r5}},
      // x1 = outdegrees / |.| ; x2 = (2, 2, 0, 0, 1, 0) / 3
      {"branching, two steps", 6, kBranching, 2, {-2.0 / 3, -2.0 / 3, 0, 0, -1.0 / 3, 0}},
  };
  for (const EigenCase& c : cases) {
    SCOPED_TRACE(c.name);
    AAF aaf = make_aaf(c.n, c.edges);
    EigenHeuristic h(aaf, c.steps);
    EXPECT_FALSE(h.is_dynamic());
    expect_scores(scores(h), c.want);
  }
}

TEST(CentralityAlgebra, AdjacencyMatrixAddsRepeatsAndKeepsDirection) {
  AAF aaf = make_aaf(3, {{0, 1}, {0, 1}, {2, 2}, {1, 2}});
  Eigen::SparseMatrix<float, 0, int> A(3, 3);
  // Each attack adds 0.5 at row attacker, column attacked, so the doubled attack from 0 to 1 adds
  // up to 1.0.
  populate_adjacency_matrix<float>(A, aaf, 0.5f);
  const float want[3][3] = {{0, 1.0f, 0}, {0, 0, 0.5f}, {0, 0, 0.5f}};
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) EXPECT_EQ(A.coeff(p, q), want[p][q]) << p << "," << q;
  EXPECT_EQ(A.nonZeros(), 3) << "cells without attacks stay structural zeros";
}

TEST(CentralityAlgebra, PowerIterationInitialisesAndNormalises) {
  AAF aaf = make_aaf(2, {{0, 1}, {0, 1}, {1, 0}});
  Eigen::SparseMatrix<float, 0, int> A(2, 2);
  populate_adjacency_matrix<float>(A, aaf, 1.0f);
  Eigen::VectorXf x(2);
  x << 7.0f, -3.0f;  // overwritten, whatever it held
  // With zero steps only the initialisation happens, which leaves all ones and no scaling.
  power_iteration<float>(A, x, 2, 0);
  EXPECT_EQ(x[0], 1.0f);
  EXPECT_EQ(x[1], 1.0f);
  power_iteration<float>(A, x, 2, 2);  // (2, 1)/sqrt5, then (2, 2)/|.|
  EXPECT_NEAR(x[0], 1 / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(x[1], 1 / std::sqrt(2.0), 1e-6);
}

}  // namespace
