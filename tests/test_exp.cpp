// Exponential heuristics: column sums of a + a^2/2 + a^3/6 for the negated
// attack matrix, dense and sparse; the dynamic query on hand-made labelling
// states; and the refusal to build the dense matrices when they cannot fit.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "heur_support.h"
#include "heuristics/heuristic_exp.h"

using namespace tarvind;

namespace {

using Edges = std::vector<std::pair<int, int>>;

using heur::expect_scores;
using heur::ids;
using heur::make_aaf;

std::vector<double> scores(const Heuristic& h) { return heur::construction_scores(h); }

using heur::FakeSearch;

constexpr label_t B = labels::BLANK, I = labels::IN, O = labels::OUT;

// 0->1, 1->2, 1->3, 4->3, 2->5, 3->5. Rows of the series matrix used below:
//   row 0: ( 0, -1, .5, .5, 0, -1/3)   row 1: (0, 0, -1, -1, 0, 1)
//   row 4: ( 0,  0,  0, -1, 0,  1/2)
const Edges kBranching = {{0, 1}, {1, 2}, {1, 3}, {4, 3}, {2, 5}, {3, 5}};

struct Case {
  const char* name;
  int n;
  Edges edges;
  std::vector<double> dense, sparse;
};

TEST(ExpScores, DenseAndSparseKnownValues) {
  const double t = -2.0 / 3;
  const std::vector<Case> cases = {
      {"empty", 0, {}, {}, {}},
      {"no attacks", 3, {}, {0, 0, 0}, {0, 0, 0}},
      {"single attack", 2, {{0, 1}}, {0, -1}, {0, -1}},
      {"chain", 3, {{0, 1}, {1, 2}}, {0, -1, -0.5}, {0, -1, -0.5}},
      {"chain reaching the cubic term", 4, {{0, 1}, {1, 2}, {2, 3}}, {0, -1, -0.5, t}, {0, -1, -0.5, t}},
      {"two-cycle", 2, {{0, 1}, {1, 0}}, {t, t}, {t, t}},
      {"self-attack", 1, {{0, 0}}, {t}, {t}},
      // Dense sets the cell, sparse adds the repeats up: a = -2 there.
      {"repeated attack", 2, {{0, 1}, {0, 1}}, {0, -1}, {0, -2}},
      {"repeated attack in a chain", 3, {{0, 1}, {0, 1}, {1, 2}}, {0, -1, -0.5}, {0, -2, 0}},
      {"branching", 6, kBranching, {0, -1, -0.5, -1.5, 0, -5.0 / 6}, {0, -1, -0.5, -1.5, 0, -5.0 / 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AAF aaf = make_aaf(c.n, c.edges);
    DenseExponentialHeuristic dense(aaf, 0);
    EXPECT_FALSE(dense.is_dynamic());
    expect_scores(scores(dense), c.dense);
    std::unique_ptr<Heuristic> sparse(get_exponential_heuristic(aaf));
    EXPECT_FALSE(sparse->is_dynamic());
    EXPECT_FALSE(sparse->is_const());
    expect_scores(scores(*sparse), c.sparse);
  }
}

// Column sums by walk counting in double, independent of any matrix code.
std::vector<double> reference_scores(int n, const Edges& edges) {
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (auto [p, q] : edges) a[p][q] = -1.0;
  auto mul = [n](const std::vector<std::vector<double>>& x, const std::vector<std::vector<double>>& y) {
    std::vector<std::vector<double>> z(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j) z[i][j] += x[i][k] * y[k][j];
    return z;
  };
  auto a2 = mul(a, a), a3 = mul(a2, a);
  std::vector<double> s(n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) s[j] += a[i][j] + a2[i][j] / 2 + a3[i][j] / 6;
  return s;
}

TEST(ExpScores, DenseAndSparseMatchWalkCountsOnRandomFrameworks) {
  std::mt19937 rng(11);
  for (int round = 0; round < 10; ++round) {
    const int n = 1 + static_cast<int>(rng() % 40);
    Edges edges;
    std::vector<std::vector<bool>> seen(n, std::vector<bool>(n, false));
    for (int k = 0; k < 3 * n; ++k) {
      int p = rng() % n, q = rng() % n;
      if (!seen[p][q]) edges.emplace_back(p, q);  // no repeats: both variants agree
      seen[p][q] = true;
    }
    AAF aaf = make_aaf(n, edges);
    const std::vector<double> want = reference_scores(n, edges);
    DenseExponentialHeuristic dense(aaf, 0);
    std::unique_ptr<Heuristic> sparse(get_exponential_heuristic(aaf));
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(dense.order[j].second, want[j], 1e-4) << "round " << round << " argument " << j;
      EXPECT_NEAR(sparse->order[j].second, want[j], 1e-4) << "round " << round << " argument " << j;
    }
  }
}

TEST(ExpFactory, BuildsWithTheRequestedMode) {
  AAF aaf = make_aaf(3, {{0, 1}, {1, 2}});
  for (int w : {0, 3, -1}) {
    SCOPED_TRACE(w);
    Messages messages;
    std::unique_ptr<Heuristic> h(new_dense_exponential_heuristic(aaf, w, "dynexp", messages));
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->is_dynamic(), w != 0);
    EXPECT_FALSE(h->is_const());
    expect_scores(scores(*h), {0, -1, -0.5});  // dynamic mode starts from the same sums
  }
}

// 16 TB of matrices: must be refused before anything big is allocated (under
// AddressSanitizer an attempt would abort the run).
TEST(ExpFactory, RefusesMatricesThatCannotFit) {
  AAF aaf;
  for (int i = 0; i < 2000000; ++i) aaf.add_arg("");
  for (const char* keyword : {"exp", "dynexp"}) {
    Messages messages;
    const std::unique_ptr<Heuristic> h =
        new_dense_exponential_heuristic(aaf, keyword[0] == 'd' ? 5 : 0, keyword, messages);
    ASSERT_EQ(messages.list.size(), 1u);
    EXPECT_TRUE(messages.list[0].to_err);
    EXPECT_EQ(messages.list[0].text,
              std::string("Fail: Heuristic \"") + keyword + "\" needs too much memory for 2000000 arguments\n");
    EXPECT_EQ(h, nullptr);
  }
}

// The sparse series estimates each power's fill-in before forming it: a
// two-way star of 300 leaves fills a^2 with 90,000 entries (some 3.6 MB
// counted at the peak), so a 256 KB budget stops it and a 64 MB one gives
// the unbounded result.
TEST(ExpSparseBudget, StopsBeforeAPowerThatCannotFit) {
  Edges e;
  for (int i = 1; i <= 300; ++i) {
    e.emplace_back(0, i);
    e.emplace_back(i, 0);
  }
  AAF aaf = make_aaf(301, e);
  ExponentialHeuristic<float, 0> small(aaf, 256.0 * 1024);
  EXPECT_FALSE(small.fits);
  EXPECT_TRUE(small.isEmpty());
  ExponentialHeuristic<float, 0> roomy(aaf, 64.0 * 1024 * 1024);
  ExponentialHeuristic<float, 0> unbounded(aaf);
  EXPECT_TRUE(roomy.fits);
  EXPECT_EQ(scores(roomy), scores(unbounded));

  Messages messages;
  std::unique_ptr<Heuristic> h(new_sparse_exponential_heuristic(aaf, "exps", messages));
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(scores(*h), scores(unbounded));
}

struct Query {
  const char* name;
  int window;
  labelling_t labels;
  int from;
  int want;
  std::vector<int> order_after;
};

TEST(ExpDynamicGet, PicksTheMostSupportedBlankInTheWindow) {
  const std::vector<Query> queries = {
      // Columns 2 and 3 both get .5 from IN 0: the earlier position wins.
      {"tie goes to the earlier", 5, {I, O, B, B, B, B}, 1, 2, {0, 2, 1, 3, 4, 5}},
      // Sums over two IN rows: col 2 -1, col 3 -2, col 5 1.5.
      {"sum over IN rows", 4, {B, I, B, B, I, B}, 2, 5, {0, 1, 5, 3, 4, 2}},
      {"window ends before the winner", 3, {B, I, B, B, I, B}, 2, 2, {0, 1, 2, 3, 4, 5}},
      {"window runs past the end", 100, {B, I, B, B, I, B}, 2, 5, {0, 1, 5, 3, 4, 2}},
      {"no IN: nothing positive", 6, {B, B, B, B, B, B}, 0, 0, {0, 1, 2, 3, 4, 5}},
      // Position 1 has support -1 only; a zero sum never displaces.
      {"only a strictly positive sum displaces", 6, {I, B, O, O, B, O}, 1, 1, {0, 1, 2, 3, 4, 5}},
      {"non-blank candidates are skipped", 6, {I, O, O, O, O, B}, 1, 1, {0, 1, 2, 3, 4, 5}},
      {"negative window: empty range", -2, {I, O, B, B, B, B}, 1, 1, {0, 1, 2, 3, 4, 5}},
  };
  AAF aaf = make_aaf(6, kBranching);
  for (const Query& q : queries) {
    SCOPED_TRACE(q.name);
    DenseExponentialHeuristic h(aaf, q.window);
    EXPECT_TRUE(h.is_dynamic());
    FakeSearch search(q.labels);
    EXPECT_EQ(h.get(q.from, search), q.want);
    EXPECT_EQ(ids(h), q.order_after);
  }
}

// The position number, not the argument stored there, is the identifier the
// query tests and reads the column of; exchanges stay for later queries.
TEST(ExpDynamicGet, UsesPositionsAsIdentifiersAndKeepsExchanges) {
  AAF aaf = make_aaf(6, kBranching);
  DenseExponentialHeuristic h(aaf, 3);
  h.order = {{0, 0}, {5, 0}, {3, 0}, {2, 0}, {4, 0}, {1, 0}};
  FakeSearch search({I, B, O, B, B, B});
  // Position 2 holds BLANK argument 3 (support .5) but label[2] is OUT: skipped.
  // Position 3 holds OUT argument 2, but label[3] is BLANK and column 3 gets .5.
  EXPECT_EQ(h.get(1, search), 2);
  EXPECT_EQ(ids(h), (std::vector<int>{0, 2, 3, 5, 4, 1}));
  // Same state again: the query works on the exchanged list and swaps back.
  EXPECT_EQ(h.get(1, search), 5);
  EXPECT_EQ(ids(h), (std::vector<int>{0, 5, 3, 2, 4, 1}));
  // From position 2 the window 2..4 again finds column 3 at position 3.
  EXPECT_EQ(h.get(2, search), 2);
  EXPECT_EQ(ids(h), (std::vector<int>{0, 5, 2, 3, 4, 1}));
}

TEST(ExpDynamicGet, StaticModeAndNoAttacksLeaveTheOrder) {
  AAF chain = make_aaf(6, kBranching);
  DenseExponentialHeuristic fixed(chain, 0);
  fixed.order = {{4, 0}, {0, 0}, {2, 0}, {1, 0}, {3, 0}, {5, 0}};
  FakeSearch search({I, O, B, B, B, B});
  EXPECT_EQ(fixed.get(1, search), 0);
  EXPECT_EQ(fixed.get(2, search), 2);
  EXPECT_EQ(ids(fixed), (std::vector<int>{4, 0, 2, 1, 3, 5}));

  AAF empty = make_aaf(4, {});
  DenseExponentialHeuristic dyn(empty, 4);
  FakeSearch in_all({I, B, B, B});
  for (int from = 0; from < 4; ++from) EXPECT_EQ(dyn.get(from, in_all), from);
  EXPECT_EQ(ids(dyn), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
