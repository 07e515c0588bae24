// Prediction-based orderings: the collection around the query, the score
// groups, the threshold cut-off in single precision, misaligned and
// short/long prediction files, and the one-pair-per-argument invariant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "heuristics/heuristic_mlPred.h"
#include "io/parser.h"

using namespace tarvind;

namespace {

using Order = std::vector<std::pair<int, rational_t>>;

const std::string MSG =
    "Make sure argument order in apx/tgf file matches argument order in pred file.";
const double INF = std::numeric_limits<double>::infinity();

AAF apx(const std::string& text) {
  AAF aaf;
  std::istringstream in(text);
  EXPECT_FALSE(parseAPX(aaf, in).has_value());
  return aaf;
}

// Arguments "a0".."a{n-1}" plus the given attacks.
AAF numbered(int n, const std::vector<std::pair<int, int>>& attacks) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "arg(a" + std::to_string(i) + ").\n";
  for (auto [x, y] : attacks)
    s += "att(a" + std::to_string(x) + ",a" + std::to_string(y) + ").\n";
  return apx(s);
}

struct Entry {
  std::string name, label;
  float prob;
};

Pred pred_of(const std::vector<Entry>& entries) {
  Pred p;
  for (const Entry& e : entries) {
    p.args.push_back(Argument{static_cast<int>(p.args.size()), e.name});
    p.predictLabel.push_back(e.label);
    p.predProp.push_back(e.prob);
  }
  return p;
}

// Aligned entries for numbered(): labels[i] for a{i}, all with probability p.
Pred aligned_pred(const std::vector<std::string>& labels, float p = 0.5f) {
  std::vector<Entry> e;
  for (size_t i = 0; i < labels.size(); ++i) e.push_back({"a" + std::to_string(i), labels[i], p});
  return pred_of(e);
}

double f(float v) { return static_cast<double>(v); }

std::vector<int> ids(const Order& o) {
  std::vector<int> v;
  for (const auto& p : o) v.push_back(p.first);
  return v;
}

::testing::AssertionResult is_permutation_of_args(const Order& o, int n) {
  std::vector<int> v = ids(o);
  std::sort(v.begin(), v.end());
  for (int i = 0; i < n; ++i)
    if (static_cast<int>(v.size()) != n || v[i] != i)
      return ::testing::AssertionFailure() << "order is not a permutation of 0.." << n - 1;
  return ::testing::AssertionSuccess();
}

// What building a heuristic had to say.
template <typename P>
std::string notes_of(const P& h) {
  std::string s;
  for (const Message& m : h->notes.list) s += m.text;
  return s;
}

std::string repeat(const std::string& s, int k) {
  std::string r;
  for (int i = 0; i < k; ++i) r += s;
  return r;
}

// Query a0 attacked by a1; a2 attacks a1 and so defends a0; then `isolated`
// unconnected arguments. With every label "YES" the collection holds one
// defender (a2) and 1 + isolated members of possibleExt.
struct DefenceShape {
  AAF aaf;
  Pred pred;
};

DefenceShape defence_shape(int defenders, int isolated) {
  std::vector<std::pair<int, int>> att{{1, 0}};
  for (int d = 0; d < defenders; ++d) att.push_back({2 + d, 1});
  const int n = 2 + defenders + isolated;
  return {numbered(n, att), aligned_pred(std::vector<std::string>(n, "YES"))};
}

}  // namespace

// ---------------------------------------------------------------- MLPredHeuristic

TEST(MLPredHeuristic, WorkedFixtureCollectsAroundQuery) {
  AAF aaf;
  Pred pred;
  {
    std::ifstream fa(TARVIND_FIXTURES "/pred_worked.apx");
    std::ifstream fp(TARVIND_FIXTURES "/pred_worked.csv");
    ASSERT_TRUE(fa && fp);
    ASSERT_FALSE(parseAPX(aaf, fa).has_value());
    parsePred(pred, fp);
  }
  ASSERT_EQ(pred.args.size(), 9u);

  std::string out;
  MLPredHeuristic* h = nullptr;
  out = notes_of(h = new MLPredHeuristic(aaf, pred, "q", 0.35f));
  std::unique_ptr<MLPredHeuristic> owner(h);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(h->is_dynamic());

  // d defends q against a; b attacks d, so e (attacking b) defends too.
  // x is collected and excludes y; a, a "YES" neighbour of q, is never taken.
  const Order expected = {
      {3, f(0.8f * 1000.0f)}, {5, f(0.7f * 1000.0f)},                       // defenders
      {0, 10.0}, {1, f(0.9f * 100.0f)},                                      // possibleExt
      {2, f(2.0f / 0.3f)}, {4, 5.0}, {6, 10.0}, {7, 4.0}, {8, f(2.0f / 0.6f)}  // outExt
  };
  EXPECT_EQ(h->order, expected);
  // Single precision: 0.1f * 100 rounds to exactly 10, which double would not.
  EXPECT_NE(static_cast<double>(0.1f) * 100.0, 10.0);
}

TEST(MLPredHeuristic, ThresholdComparesInSinglePrecision) {
  struct Case {
    const char* what;
    int defenders, isolated;
    float threshold;
    bool empty;
  };
  const Case cases[] = {
      {"only the query collected", 0, 0, 0.35f, true},
      {"zero threshold always passes", 0, 0, 0.0f, false},
      {"negative threshold passes", 0, 3, -1.0f, false},
      {"1 < 2 * 0.35 is false", 1, 1, 0.35f, false},
      {"1 < 3 * 0.35", 1, 2, 0.35f, true},
      {"7 defenders against 20 at 0.35", 7, 19, 0.35f, false},
      // 10 * 0.1f is 1.0000000149 in double but rounds to 1 in float.
      {"float product rounds onto the defender count", 1, 9, 0.1f, false},
      {"1 < 10 * 0.11", 1, 9, 0.11f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefenceShape s = defence_shape(c.defenders, c.isolated);
    MLPredHeuristic h(s.aaf, s.pred, "a0", c.threshold);
    EXPECT_EQ(h.isEmpty(), c.empty);
    if (!h.isEmpty()) {
      EXPECT_TRUE(is_permutation_of_args(h.order, s.aaf.arg_count()));
    }
  }
}

TEST(MLPredHeuristic, DefenderChainsThroughAttackersOfDefenders) {
  // a0 query <- a1 <- a2 <- a3 <- a4: a2 defends a0, a3 attacks the defender
  // and is excluded, a4 attacks a3 and defends a2. A "NO" at a2 breaks it.
  AAF aaf = numbered(5, {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
  {
    Pred pred = aligned_pred({"YES", "YES", "YES", "YES", "YES"});
    MLPredHeuristic h(aaf, pred, "a0", 0.35f);
    EXPECT_EQ(ids(h.order), (std::vector<int>{2, 4, 0, 1, 3}));
    EXPECT_EQ(h.order[0].second, 500.0);
    EXPECT_EQ(h.order[1].second, 500.0);
  }
  {
    Pred pred = aligned_pred({"YES", "YES", "NO", "YES", "YES"});
    MLPredHeuristic h(aaf, pred, "a0", 0.0f);
    // a3 no longer attacks an attacker: an ordinary member that excludes a4.
    EXPECT_EQ(ids(h.order), (std::vector<int>{0, 3, 1, 2, 4}));
  }
}

TEST(MLPredHeuristic, LowerIndexWinsConflicts) {
  // Query a0 is isolated; a1 and a2 are in conflict, in either direction.
  for (auto att : {std::pair<int, int>{1, 2}, std::pair<int, int>{2, 1}}) {
    SCOPED_TRACE(std::to_string(att.first) + "->" + std::to_string(att.second));
    AAF aaf = numbered(3, {att});
    Pred pred = aligned_pred({"YES", "YES", "YES"}, 0.25f);
    MLPredHeuristic h(aaf, pred, "a0", 0.0f);
    const Order expected = {{0, 25.0}, {1, 25.0}, {2, 8.0}};
    EXPECT_EQ(h.order, expected);
  }
}

TEST(MLPredHeuristic, MisalignedIndexWarnsAndIsAppended) {
  // a1 and a3 carry the wrong names; a3 is already excluded when reached
  // (attacked by a0), so only a1 warns. a1 lands after all pairs with 0.
  AAF aaf = numbered(4, {{0, 3}});
  Pred pred = pred_of({{"a0", "YES", 0.5f}, {"zz", "YES", 0.5f}, {"a2", "YES", 0.5f},
                       {"yy", "NO", 0.5f}});
  std::unique_ptr<MLPredHeuristic> h;
  const std::string out =
      notes_of(h = std::make_unique<MLPredHeuristic>(aaf, pred, "a0", 0.0f));
  EXPECT_EQ(out, MSG);
  const Order expected = {{0, 50.0}, {2, 50.0}, {3, 4.0}, {1, 0.0}};
  EXPECT_EQ(h->order, expected);
}

TEST(MLPredHeuristic, WarnsOncePerMisalignedIndexWithoutLineEnd) {
  // A file shifted by one line: every index after the query is misaligned.
  AAF aaf = numbered(4, {});
  Pred pred = pred_of({{"a0", "YES", 0.5f}, {"x", "YES", 0.5f}, {"a1", "YES", 0.5f},
                       {"a2", "YES", 0.5f}});
  std::unique_ptr<MLPredHeuristic> h;
  const std::string out =
      notes_of(h = std::make_unique<MLPredHeuristic>(aaf, pred, "a0", 0.0f));
  EXPECT_EQ(out, repeat(MSG, 3));
  const Order expected = {{0, 50.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}};
  EXPECT_EQ(h->order, expected);
}

TEST(MLPredHeuristic, SelfAttackerKeepsItsCollectedPairOnly) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> attacks;
    Order expected;
  };
  const Case cases[] = {
      // a1 attacks itself and a0's attacker a2: a defender and its own attacker.
      {"collected self-attacker", {{2, 0}, {1, 1}, {1, 2}}, {{1, 500.0}, {0, 50.0}, {2, 4.0}}},
      {"self-attacking query", {{0, 0}}, {{0, 50.0}, {1, 50.0}, {2, 50.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AAF aaf = numbered(3, c.attacks);
    Pred pred = aligned_pred({"YES", "YES", "YES"});
    MLPredHeuristic h(aaf, pred, "a0", 0.0f);
    EXPECT_EQ(h.order, c.expected);
  }
}

TEST(MLPredHeuristic, ShorterFileUsesProbabilityZero) {
  // Entries for a0 and a1 only. The query's attacker a3 has no entry, so
  // 2 / 0; the query a2 has none either, so 0 * 100; a4 is in no set.
  AAF aaf = numbered(5, {{3, 2}});
  Pred pred = aligned_pred({"YES", "NO"}, 0.5f);
  MLPredHeuristic h(aaf, pred, "a2", 0.0f);
  const Order expected = {{0, 50.0}, {2, 0.0}, {1, 4.0}, {3, INF}, {4, 0.0}};
  EXPECT_EQ(h.order, expected);
}

TEST(MLPredHeuristic, LongerFileIgnoresExtraEntries) {
  AAF aaf = numbered(2, {{1, 0}});
  Pred pred = aligned_pred({"YES", "YES", "YES", "YES", "NO"});
  std::unique_ptr<MLPredHeuristic> h;
  const std::string out =
      notes_of(h = std::make_unique<MLPredHeuristic>(aaf, pred, "a0", 0.0f));
  EXPECT_EQ(out, "");
  const Order expected = {{0, 50.0}, {1, 4.0}};
  EXPECT_EQ(h->order, expected);
}

TEST(MLPredHeuristic, UnknownItemGivesEmptyOrder) {
  AAF aaf = numbered(3, {{1, 0}});
  Pred pred = aligned_pred({"YES", "YES", "YES"});
  EXPECT_TRUE(MLPredHeuristic(aaf, pred, "nope", 0.0f).isEmpty());
  EXPECT_TRUE(MLPredHeuristicDyn(aaf, pred, "nope").isEmpty());
}

TEST(MLPredHeuristic, EmptyPredictionFile) {
  AAF aaf = numbered(3, {{1, 0}});
  Pred pred;
  EXPECT_TRUE(MLPredHeuristic(aaf, pred, "a0", 0.35f).isEmpty());
  MLPredHeuristic h(aaf, pred, "a0", 0.0f);
  const Order expected = {{0, 0.0}, {1, INF}, {2, 0.0}};
  EXPECT_EQ(h.order, expected);
}

// ---------------------------------------------------------------- MLPredHeuristicDyn

TEST(MLPredHeuristicDyn, NeedsSixDefendersWhateverTheRest) {
  for (int d : {5, 6}) {
    SCOPED_TRACE(d);
    // 40 ordinary members would fail MLPredHeuristic's 0.35 test.
    DefenceShape s = defence_shape(d, 40);
    MLPredHeuristicDyn h(s.aaf, s.pred, "a0");
    EXPECT_TRUE(h.is_dynamic());
    EXPECT_EQ(h.isEmpty(), d < 6);
    if (!h.isEmpty()) {
      EXPECT_TRUE(is_permutation_of_args(h.order, s.aaf.arg_count()));
      EXPECT_EQ(h.order[0], (std::pair<int, rational_t>{2, 500.0}));
    }
  }
}

// ---------------------------------------------------------------- MLPredOrder

TEST(MLPredOrder, ScoresEachPredictionAlone) {
  AAF aaf = numbered(6, {{0, 1}, {1, 0}});
  Pred pred = pred_of({{"a0", "YES", 0.1f},
                       {"a1", "NO", 0.3f},
                       {"a2", "", 0.5f},
                       {"a3", "yes", 0.0f},
                       {"a4", "YES", -0.5f},
                       {"a5", "NO", -0.5f}});
  const std::string out = notes_of(std::make_unique<MLPredOrder>(aaf, pred));
  EXPECT_EQ(out, "");
  MLPredOrder h(aaf, pred);
  EXPECT_FALSE(h.is_dynamic());
  const Order expected = {{0, 10.0}, {1, f(2.0f / 0.3f)}, {2, 4.0},
                          {3, INF},  {4, -50.0},          {5, -4.0}};
  EXPECT_EQ(h.order, expected);
}

TEST(MLPredOrder, CompletesSilentlyForMisalignedShortAndLongFiles) {
  AAF aaf = numbered(4, {});
  struct Case {
    const char* what;
    Pred pred;
    Order expected;
  };
  const Case cases[] = {
      {"misaligned", pred_of({{"a0", "YES", 0.5f}, {"x", "YES", 0.5f}, {"a2", "NO", 0.5f}}),
       {{0, 50.0}, {2, 4.0}, {1, 0.0}, {3, 0.0}}},
      {"shorter", aligned_pred({"NO"}), {{0, 4.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}}},
      {"longer", aligned_pred({"YES", "YES", "YES", "YES", "YES", "NO"}),
       {{0, 50.0}, {1, 50.0}, {2, 50.0}, {3, 50.0}}},
      {"empty", Pred{}, {{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pred pred = c.pred;
    Order got;
    EXPECT_EQ([&] {
      auto x = std::make_unique<MLPredOrder>(aaf, pred);
      got = x->order;
      return notes_of(x);
    }(), "");
    EXPECT_EQ(got, c.expected);
  }
}

// ---------------------------------------------------------------- MLPredHeuristic2

TEST(MLPredHeuristic2, ScoreTable) {
  // a1 is the query; a0 attacks it and it attacks a2, a3 is unrelated.
  AAF aaf = numbered(4, {{0, 1}, {1, 2}});
  struct Case {
    const char* what;
    std::string item_label;
    std::vector<std::string> others;  // labels of a0, a2, a3
    Order expected;
  };
  const float p = 0.25f;
  const Case cases[] = {
      {"YES query", "YES", {"YES", "YES", "YES"}, {{0, 25.0}, {1, 250.0}, {2, 25.0}, {3, 250.0}}},
      {"YES query, other labels", "YES", {"NO", "NO", "x"}, {{0, 0.25}, {1, 250.0}, {2, 0.25}, {3, 0.25}}},
      {"NO query", "NO", {"YES", "YES", "YES"}, {{0, 250.0}, {1, 0.25}, {2, 250.0}, {3, 25.0}}},
      {"NO query, other labels", "NO", {"NO", "", "NO"}, {{0, 0.25}, {1, 0.25}, {2, 0.25}, {3, 0.25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pred pred = pred_of({{"a0", c.others[0], p}, {"a1", c.item_label, p},
                         {"a2", c.others[1], p}, {"a3", c.others[2], p}});
    EXPECT_EQ(MLPredHeuristic2(aaf, pred, "a1").order, c.expected);
  }
}

TEST(MLPredHeuristic2, UnknownItemCountsAsNotYes) {
  AAF aaf = numbered(3, {{0, 1}});
  Pred pred = aligned_pred({"YES", "YES", "NO"}, 0.5f);
  const Order expected = {{0, 50.0}, {1, 50.0}, {2, 0.5}};
  EXPECT_EQ(MLPredHeuristic2(aaf, pred, "nope").order, expected);
}

TEST(MLPredHeuristic2, MisalignedAndShortFiles) {
  // Query a0 is "YES" and attacks a1; a1 is misaligned, a3 has no entry.
  AAF aaf = numbered(4, {{0, 1}});
  Pred pred = pred_of({{"a0", "YES", 0.5f}, {"zz", "YES", 0.5f}, {"a2", "YES", 0.5f}});
  Order got;
  const std::string out = [&] {
      auto x = std::make_unique<MLPredHeuristic2>(aaf, pred, "a0");
      got = x->order;
      return notes_of(x);
    }();
  EXPECT_EQ(out, MSG);
  const Order expected = {{0, 500.0}, {2, 500.0}, {1, 0.0}, {3, 0.0}};
  EXPECT_EQ(got, expected);
}

// ---------------------------------------------------------------- random frameworks

// Every non-empty order is a permutation of the arguments. With a full,
// aligned file and probabilities in [0.5, 1), MLPredHeuristic's groups are
// told apart by score (defenders [500, 1000), members [50, 100), excluded
// (2, 4]): the query is a member, members never attack each other, each
// group is ascending, and nothing needs completing.
TEST(MLPredRandom, OrdersArePermutations) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    const int n = 1 + static_cast<int>(rng() % 12);
    std::vector<std::pair<int, int>> att;
    const int m = static_cast<int>(rng() % (2 * n + 1));
    for (int k = 0; k < m; ++k) att.push_back({static_cast<int>(rng() % n), static_cast<int>(rng() % n)});
    AAF aaf = numbered(n, att);

    const bool full = rng() % 3 == 0;
    const int len = full ? n : std::max(0, n - 2 + static_cast<int>(rng() % 5));
    std::vector<Entry> entries;
    for (int i = 0; i < len; ++i) {
      const bool misaligned = !full && rng() % 8 == 0;
      entries.push_back({misaligned ? "zz" : "a" + std::to_string(i), rng() % 5 < 3 ? "YES" : "NO",
                         0.5f + 0.05f * static_cast<float>(rng() % 10)});
    }
    Pred pred = pred_of(entries);
    const std::string item = rng() % 10 == 0 ? "nope" : "a" + std::to_string(rng() % n);
    const float threshold = std::vector<float>{0.0f, 0.35f, 1.0f}[rng() % 3];

    std::ostringstream trace;
    trace << "round " << round << " item " << item << " threshold " << threshold << "\n" << aaf;
    for (const Entry& e : entries) trace << e.name << "," << e.label << "," << e.prob << ";\n";
    SCOPED_TRACE(trace.str());

    MLPredHeuristic h(aaf, pred, item, threshold);
    MLPredHeuristicDyn dyn(aaf, pred, item);
    MLPredOrder ord(aaf, pred);
    MLPredHeuristic2 h2(aaf, pred, item);

    for (const Heuristic* x : {static_cast<const Heuristic*>(&h), static_cast<const Heuristic*>(&dyn)})
      if (!x->isEmpty()) {
        EXPECT_TRUE(is_permutation_of_args(x->order, n));
      }
    EXPECT_TRUE(is_permutation_of_args(ord.order, n));
    EXPECT_TRUE(is_permutation_of_args(h2.order, n));
    if (item == "nope") {
      EXPECT_TRUE(h.isEmpty());
    }

    if (!full || h.isEmpty()) continue;
    auto group = [](rational_t s) { return s >= 500 ? 0 : s >= 50 ? 1 : s > 2 ? 2 : 3; };
    std::vector<int> group_of(n);
    for (size_t k = 0; k < h.order.size(); ++k) {
      const int g = group(h.order[k].second);
      EXPECT_NE(g, 3) << "argument " << h.order[k].first << " was completed";
      group_of[h.order[k].first] = g;
      if (k > 0) {
        const int pg = group(h.order[k - 1].second);
        EXPECT_TRUE(pg < g || (pg == g && h.order[k - 1].first < h.order[k].first))
            << "groups out of order at position " << k;
      }
    }
    const int q = aaf.getId(item);
    EXPECT_EQ(group_of[q], 1);
    for (auto [x, y] : att) {
      if (x != y) {
        EXPECT_FALSE(group_of[x] < 2 && group_of[y] < 2) << "collected " << x << "->" << y;
      }
    }
    for (int i = 0; i < n; ++i) {
      if (i != q && entries[i].label != "YES") {
        EXPECT_EQ(group_of[i], 2) << "argument " << i;
      }
    }
  }
}
