#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "heur_support.h"
#include "heuristics/heuristic_deg.h"

using namespace tarvind;

using heur::FakeSearch;
using heur::Framework;
using heur::ids;
using heur::scores;

namespace {

using Edges = std::vector<std::pair<int, int>>;

// Walk counts straight from the attack list by repeated multiplication with
// the (multi-)adjacency matrix: walks[k][i] = number of walks of length k
// ending at i (in) or starting at i (out).
std::vector<double> walk_scores(int n, const Edges& atts, int in_depth, double in_alpha,
                                int out_depth, double out_alpha) {
  std::vector<std::vector<double>> adj(n, std::vector<double>(n, 0.0));
  for (auto [x, y] : atts) adj[x][y] += 1;
  std::vector<double> score(n, 0.0);
  auto add = [&](bool in, int depth, double alpha) {
    std::vector<double> cnt(n, 1.0);  // walks of length 0
    for (int k = 1; k <= std::max(depth, 1); ++k) {
      std::vector<double> nxt(n, 0.0);
      for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
          if (in)
            nxt[y] += adj[x][y] * cnt[x];
          else
            nxt[x] += adj[x][y] * cnt[y];
      for (int i = 0; i < n; ++i) score[i] += std::pow(alpha, k) * nxt[i];
      cnt = nxt;
    }
  };
  add(true, in_depth, in_alpha);
  add(false, out_depth, out_alpha);
  return score;
}

void expect_close(const std::vector<double>& got, const std::vector<double>& want,
                  const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << what << " @" << i;
}

Edges random_edges(std::mt19937& rng, int n, int m) {
  std::uniform_int_distribution<int> pick(0, n - 1);
  Edges e;
  for (int i = 0; i < m; ++i) e.emplace_back(pick(rng), pick(rng));
  return e;
}

}  // namespace

// ---------------------------------------------------------------- static

TEST(PathHeuristic, MatchesWalkCountsOnRandomFrameworks) {
  struct Params {
    int in_depth;
    double in_alpha;
    int out_depth;
    double out_alpha;
  };
  const Params params[] = {{3, -0.1, 5, 0.25}, {4, 0.7, 3, -0.3}, {1, 2, 1, 3},
                           {0, 2, -3, 3},      {6, 1, 0, 0},      {0, 0, 6, 1}};
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const int n = 1 + round % 9;
    const Edges e = random_edges(rng, n, round % 23);  // self-attacks and repeats included
    Framework f = heur::make(n, e);
    for (const Params& p : params) {
      PathHeuristic h(*f.ar, p.in_depth, p.in_alpha, p.out_depth, p.out_alpha);
      EXPECT_EQ(ids(h), ids(ConstHeuristic(0, n)));
      expect_close(scores(h), walk_scores(n, e, p.in_depth, p.in_alpha, p.out_depth, p.out_alpha),
                   "round " + std::to_string(round));
    }
  }
}

// 20 parallel attacks each way between two arguments: 20^k walks of length k,
// past 32 bits at k = 8 and past 64 bits at k = 15.
TEST(PathHeuristic, LongWalkCountsDoNotWrap) {
  Edges e;
  for (int i = 0; i < 20; ++i) {
    e.emplace_back(0, 1);
    e.emplace_back(1, 0);
  }
  Framework f = heur::make(2, e);
  double want = 0;
  for (int k = 1; k <= 16; ++k) want += std::pow(20.0, k);
  PathHeuristic in(*f.ar, 16, 1.0, 0, 0.0);
  PathHeuristic out(*f.ar, 0, 0.0, 16, 1.0);
  for (const Heuristic* h : {static_cast<const Heuristic*>(&in), static_cast<const Heuristic*>(&out)})
    for (double s : scores(*h)) EXPECT_NEAR(s, want, want * 1e-12);
}

// Depths far past the point where further lengths change anything end as
// soon as they reach it, with exactly the scores of that depth; INT_MAX ends
// without the length counter overflowing (UndefinedBehaviorSanitizer checks).
TEST(PathHeuristic, HugeDepthsStopWhereScoresSettle) {
  struct Case {
    const char* what;
    int n;
    Edges e;
    double alpha;
    int settled_depth;  // a depth by which nothing changes any more
  } cases[] = {
      {"chain: counts reach 0", 4, {{0, 1}, {1, 2}, {2, 3}}, 1.0, 5},
      {"dense: counts reach infinity", 3, {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}, {0, 0}}, 1.0, 1200},
      {"cycle: weight underflows to 0", 3, {{0, 1}, {1, 2}, {2, 0}}, 0.5, 1200},
      {"zero weight", 3, {{0, 1}, {1, 2}, {2, 0}}, 0.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Framework f = heur::make(c.n, c.e);
    for (int depth : {1000000000, INT_MAX}) {
      PathHeuristic huge(*f.ar, depth, c.alpha, depth, c.alpha);
      PathHeuristic settled(*f.ar, c.settled_depth, c.alpha, c.settled_depth, c.alpha);
      const std::vector<double> got = scores(huge), want = scores(settled);
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
    }
  }
}

TEST(ExtendedDegreeRatioHeuristic, MatchesDefinitionOnRandomFrameworks) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    const int n = 1 + round % 9;
    const Edges e = random_edges(rng, n, round % 23);
    std::vector<double> in(n, 0), out(n, 0);
    for (auto [x, y] : e) ++out[x], ++in[y];
    std::vector<double> atter_sum(n, 1.0), atted_sum(n, 1.0);
    for (auto [x, y] : e) {
      atter_sum[y] += (out[x] + 1) / (in[x] + 1);
      atted_sum[x] += (out[y] + 1) / (in[y] + 1);
    }
    std::vector<double> want(n);
    for (int i = 0; i < n; ++i) want[i] = atted_sum[i] / atter_sum[i];
    Framework f = heur::make(n, e);
    expect_close(scores(ExtendedDegreeRatioHeuristic(*f.ar)), want, "round " + std::to_string(round));
  }
}

// ---------------------------------------------------------------- dynamic

TEST(DynamicDegreeHeuristic, PicksFirstBestInWindowAndKeepsTheExchange) {
  Framework f = heur::make(3, {});
  FakeSearch s(3);
  s.aggressors() = {0, 2, 2};
  DynamicDegreeHeuristic h(*f.ar, 3, 1.0);
  EXPECT_EQ(h.get(0, s), 1);
  EXPECT_EQ(h.order, (std::vector<std::pair<int, double>>{{1, 0.0}, {0, 0.0}, {2, 0.0}}));
  // The exchange persists: with nothing to prefer, position 0 keeps argument 1.
  s.aggressors() = {0, 0, 0};
  EXPECT_EQ(h.get(0, s), 1);
  EXPECT_EQ(ids(h), (std::vector<int>{1, 0, 2}));
}

// Position 1 now holds argument 0 but is valued by the count of argument 1.
TEST(DynamicDegreeHeuristic, ValuesPositionsByTheirNumber) {
  Framework f = heur::make(3, {});
  FakeSearch s(3);
  s.aggressors() = {0, 2, 1};
  DynamicDegreeHeuristic h(*f.ar, 3, 1.0);
  EXPECT_EQ(h.get(0, s), 1);
  EXPECT_EQ(h.get(1, s), 0);  // position 1: count 2 beats position 2: count 1
  EXPECT_EQ(ids(h), (std::vector<int>{1, 0, 2}));
}

TEST(DynamicDegreeHeuristic, WindowsAndWeights) {
  struct Case {
    int window;
    double weight;
    std::vector<double> statics;
    std::vector<int> aggressors;
    int from;
    int want;
  };
  const Case cases[] = {
      {1, 1.0, {0, 0, 0, 0}, {0, 5, 5, 5}, 0, 0},          // window 1: no choice
      {0, 1.0, {0, 0, 0, 0}, {0, 5, 5, 5}, 0, 0},          // empty window
      {-4, 1.0, {0, 0, 0, 0}, {0, 5, 5, 5}, 1, 1},         // negative window
      {2, 1.0, {0, 0, 0, 0}, {0, 1, 9, 9}, 0, 1},          // 9s are outside the window
      {100, 1.0, {0, 0, 0, 0}, {0, 1, 3, 2}, 2, 2},        // window cut at the end
      {INT_MAX, 1.0, {0, 0, 0, 0}, {0, 1, 3, 7}, 1, 3},    // no overflow of from + window
      {4, -1.0, {0, 0, 0, 0}, {3, 1, 2, 5}, 0, 1},         // fewest unresolved attackers
      {4, 1.0, {5, 0, 0, 0}, {0, 2, 2, 2}, 0, 0},          // static score counts
      {4, 0.5, {0, 0, 3, 0}, {0, 2, 0, 4}, 0, 2},          // 1 vs 3 vs 2
  };
  Framework f = heur::make(4, {});
  for (size_t c = 0; c < std::size(cases); ++c) {
    const Case& k = cases[c];
    FakeSearch s(4);
    s.aggressors() = k.aggressors;
    DynamicDegreeHeuristic h(*f.ar, k.window, k.weight);
    for (int i = 0; i < 4; ++i) h.order[i].second = k.statics[i];
    EXPECT_EQ(h.get(k.from, s), k.want) << "case " << c;
    // Exactly the two positions were exchanged.
    std::vector<int> want_ids{0, 1, 2, 3};
    std::swap(want_ids[k.from], want_ids[k.want]);
    EXPECT_EQ(ids(h), want_ids) << "case " << c;
  }
}

TEST(DynamicDegreeRatioHeuristic, DividesStaticScoreByUnresolvedAttackers) {
  Framework f = heur::make(3, {});
  FakeSearch s(3);
  s.aggressors() = {0, 3, 0};
  DynamicDegreeRatioHeuristic h(*f.ar, 3);
  EXPECT_EQ(h.get(0, s), 0);  // the keyword alone: all values 0, nothing moves
  EXPECT_EQ(ids(h), (std::vector<int>{0, 1, 2}));
  h.order[0].second = 1, h.order[1].second = 7, h.order[2].second = 3;
  EXPECT_EQ(h.get(0, s), 2);  // 1, 7 / 4, 3
  h.order = {{0, 1.0}, {1, 4.0}, {2, 1.0}};
  EXPECT_EQ(h.get(0, s), 0);  // 1, 1, 1: the earliest stays
}

// 0 -> 3, 1 -> 3, 2 -> 3 twice; 3 attacks the IN set and is not attacked by
// it yet.
TEST(DefensorHeuristic, CountsDefencesOfUnlabelledPositions) {
  Framework f = heur::make(4, {{0, 3}, {1, 3}, {2, 3}, {2, 3}});
  FakeSearch s(4);
  s.neg()[3] = 1;
  s.labelling()[0] = labels::IN;
  DefensorHeuristic h(*f.ar, 4, 2.0);
  EXPECT_EQ(h.get(0, s), 2);  // position 0 is labelled; 2 counts twice
  EXPECT_EQ(ids(h), (std::vector<int>{2, 1, 0, 3}));
  // Position 2 (now holding 0) is still valued by argument 2's attacks.
  EXPECT_EQ(h.get(1, s), 0);
  EXPECT_EQ(ids(h), (std::vector<int>{2, 0, 1, 3}));
  // Once the IN set attacks 3, nothing is worth moving.
  s.pos()[3] = 1;
  EXPECT_EQ(h.get(1, s), 0);
  EXPECT_EQ(ids(h), (std::vector<int>{2, 0, 1, 3}));
}

TEST(DefensorHeuristic, MovesOnlyOnStrictlyPositiveValues) {
  Framework f = heur::make(3, {{0, 1}, {1, 2}});
  FakeSearch s(3);
  DefensorHeuristic h(*f.ar, 3, 2.0);
  EXPECT_EQ(h.get(0, s), 0);  // nothing IN: all 0
  h.order = {{0, -1.0}, {1, -2.0}, {2, 0.0}};
  EXPECT_EQ(h.get(0, s), 0);  // negative and zero values never win
  h.order = {{0, 5.0}, {1, 1.0}, {2, 0.0}};
  s.labelling()[0] = labels::OUT;
  EXPECT_EQ(h.get(0, s), 1);  // labelled position 0 is no candidate, even with 5
  EXPECT_EQ(ids(h), (std::vector<int>{1, 0, 2}));
  s.labelling().assign(3, labels::IN);
  EXPECT_EQ(h.get(0, s), 1);  // no candidate at all: the stored identifier
  s.labelling().assign(3, labels::BLANK);
  DefensorHeuristic w(*f.ar, 1, 2.0);
  w.order[1].second = 3.0;
  EXPECT_EQ(w.get(0, s), 0);  // window of one
}

// A state shorter than the list (a search that sized its arrays for fewer
// arguments) is read only within its length.
TEST(DynamicHeuristics, StateIsNotReadPastItsLength) {
  Framework f = heur::make(4, {{0, 3}, {3, 2}});
  FakeSearch s(2);
  s.aggressors() = {0, 1};
  s.neg() = {1, 1};
  DynamicDegreeHeuristic d(*f.ar, 10, 1.0);
  EXPECT_EQ(d.get(0, s), 1);
  EXPECT_EQ(d.get(3, s), 3);
  DynamicDegreeRatioHeuristic r(*f.ar, 10);
  EXPECT_EQ(r.get(1, s), 1);
  DefensorHeuristic p(*f.ar, 10, 1.0);
  EXPECT_EQ(p.get(0, s), 0);
  EXPECT_EQ(p.get(3, s), 3);
}

// Through the expression language: the dynamic object carries the combined
// static scores, and the driver's sort moves pairs away from their positions.
TEST(DynamicDegreeHeuristic, CombinedScoresAfterSorting) {
  Framework f = heur::load("heur_chain3.apx");  // outdeg 1, 1, 0
  auto p = heur::parse(f, "+ outdeg dynindeg 3 1");
  ASSERT_TRUE(p.h);
  p.h->sortAscending(0);
  EXPECT_EQ(ids(*p.h), (std::vector<int>{2, 0, 1}));
  FakeSearch s(3);
  s.aggressors() = {1, 0, 0};
  // Position values: 0 + 1, 1 + 0, 1 + 0: position 0 stays.
  EXPECT_EQ(p.h->get(0, s), 2);
  s.aggressors() = {0, 0, 1};
  // 0 + 0, 1 + 0, 1 + 1: position 2 wins.
  EXPECT_EQ(p.h->get(0, s), 1);
  EXPECT_EQ(scores(*p.h), (std::vector<double>{1, 1, 0}));
}
