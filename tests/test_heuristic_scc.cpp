#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "heur_support.h"
#include "heuristics/heuristic_scc.h"

using namespace tarvind;

using heur::Framework;
using heur::scores;

namespace {

using Edges = std::vector<std::pair<int, int>>;

// The recursive forms, written straight from the attack list; fine for the
// small frameworks they check.
struct RefScc {
  int n;
  std::vector<std::vector<int>> succ;
  std::vector<int> stack, index_of, low, comp;
  std::vector<bool> on_stack;
  int index = 0, component = 0;

  RefScc(int n, const Edges& e) : n(n), succ(n), index_of(n, -1), low(n), comp(n), on_stack(n) {
    for (auto [x, y] : e) succ[x].push_back(y);
  }
  void visit(int v) {
    index_of[v] = low[v] = index++;
    stack.push_back(v);
    on_stack[v] = true;
    for (int w : succ[v]) {
      if (index_of[w] < 0) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (on_stack[w]) {
        low[v] = std::min(low[v], index_of[w]);
      }
    }
    if (low[v] == index_of[v]) {
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        on_stack[w] = false;
        comp[w] = component;
      } while (w != v);
      ++component;
    }
  }
  std::vector<int> components() {
    for (int v = 0; v < n; ++v)
      if (index_of[v] < 0) visit(v);
    return comp;
  }
};

struct RefRecord {
  int id;
  std::vector<RefRecord*> parents;  // first-recorded order
  void attacks(RefRecord* b) {
    if (id >= b->id) return;
    if (std::find(b->parents.begin(), b->parents.end(), this) == b->parents.end())
      b->parents.push_back(this);
    std::swap(id, b->id);
    for (size_t k = 0; k < parents.size(); ++k) parents[k]->attacks(this);
  }
};

std::vector<double> ref_scores(int n, const Edges& e) {
  const std::vector<int> s = RefScc(n, e).components();
  std::vector<RefRecord> rec(n);
  std::vector<int> rank_of(n, 0);
  int counter = 0;
  for (int i = 0; i < n; ++i)
    if (!rank_of[s[i]]) rank_of[s[i]] = ++counter, rec[s[i]].id = counter;
  std::vector<std::vector<int>> succ(n);
  for (auto [x, y] : e) succ[x].push_back(y);
  for (int a = 0; a < n; ++a)
    for (int b : succ[a]) rec[s[a]].attacks(&rec[s[b]]);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(rec[s[i]].id);
  return out;
}

// The chain 0 -> 1 -> ... -> n - 1.
Edges chain(int n) {
  Edges e;
  e.reserve(n);
  for (int i = 0; i + 1 < n; ++i) e.emplace_back(i, i + 1);
  return e;
}

}  // namespace

TEST(Tarjan, NumbersComponentsInCompletionOrder) {
  struct Case {
    int n;
    Edges atts;
    std::vector<int> want;
  };
  const Case cases[] = {
      {4, {}, {0, 1, 2, 3}},
      {3, {{0, 1}, {1, 2}}, {2, 1, 0}},
      {3, {{0, 1}, {1, 0}, {1, 2}}, {1, 1, 0}},
      {2, {{0, 0}, {1, 1}}, {0, 1}},
      // 0 -> 1 -> 2 -> 0 and 2 -> 3 <-> 4: {3, 4} completes first.
      {5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 3}}, {1, 1, 1, 0, 0}},
      // An edge into a completed component does not merge: 2 -> 0 after {0, 1}.
      {3, {{0, 1}, {1, 0}, {2, 0}, {2, 2}}, {0, 0, 1}},
      {0, {}, {}},
  };
  for (const Case& c : cases) {
    Framework f = heur::make(c.n, c.atts);
    EXPECT_EQ(compute_sccs(*f.ar), c.want) << "n = " << c.n;
  }
}

TEST(SccHeuristic, ScoresOfSmallFrameworks) {
  struct Case {
    int n;
    Edges atts;
    std::vector<double> want;
  };
  const Case cases[] = {
      {4, {}, {1, 2, 3, 4}},
      {3, {{0, 1}, {1, 2}}, {3, 2, 1}},
      {3, {{0, 1}, {1, 0}, {1, 2}}, {2, 2, 1}},
      {3, {{0, 1}, {0, 1}, {1, 2}, {1, 2}}, {3, 2, 1}},  // repeats change nothing
      {3, {{0, 0}, {1, 2}, {2, 1}}, {1, 2, 2}},           // self-attack, 2-cycle
      {3, {{2, 1}, {1, 0}}, {1, 2, 3}},                   // attackers already rank higher
  };
  for (const Case& c : cases) {
    Framework f = heur::make(c.n, c.atts);
    SCCHeuristic h(*f.ar);
    EXPECT_FALSE(h.is_dynamic());
    EXPECT_EQ(heur::ids(h), heur::ids(ConstHeuristic(0, c.n)));
    EXPECT_EQ(scores(h), c.want) << "n = " << c.n;
  }
}

// Numbering and exchange cascades in the order of the recursive forms, on
// frameworks dense enough for several recorded attackers per component.
TEST(SccHeuristic, MatchesRecursiveFormOnRandomFrameworks) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 600; ++round) {
    const int n = 1 + round % 14;
    const int m = static_cast<int>(rng() % (2 * n + 3));
    std::uniform_int_distribution<int> pick(0, n - 1);
    Edges e;
    for (int i = 0; i < m; ++i) e.emplace_back(pick(rng), pick(rng));
    Framework f = heur::make(n, e);
    ASSERT_EQ(compute_sccs(*f.ar), RefScc(n, e).components()) << "round " << round;
    ASSERT_EQ(scores(SCCHeuristic(*f.ar)), ref_scores(n, e)) << "round " << round;
  }
  // Wide fan-ins, so parent lists outgrow a plain scan.
  for (int round = 0; round < 100; ++round) {
    const int n = 40;
    std::uniform_int_distribution<int> pick(0, n - 1);
    Edges e;
    for (int i = 0; i < 1200; ++i) {
      int x = pick(rng), y = pick(rng);
      if (x > y) std::swap(x, y);  // acyclic: every attack between components
      e.emplace_back(x, y);
    }
    Framework f = heur::make(n, e);
    ASSERT_EQ(scores(SCCHeuristic(*f.ar)), ref_scores(n, e)) << "wide round " << round;
  }
}

TEST(Tarjan, MillionAttackChainNeedsNoDeepRecursion) {
  const int n = 1000001;
  Framework f = heur::make(n, chain(n));
  const std::vector<int> s = compute_sccs(*f.ar);
  ASSERT_EQ(static_cast<int>(s.size()), n);
  for (int i = 0; i < n; ++i)
    if (s[i] != n - 1 - i) FAIL() << "argument " << i << ": " << s[i];
}

// A chain of 2-cycles A_L -> ... -> A_1 -> T laid out so that building the
// recorded attacks costs one exchange per link and the last attack, into the
// highest rank, cascades once through the whole chain. A_j is {j, 2L + 1 - j}
// (A_L is {0, L + 1}), T is L.
TEST(SccHeuristic, DeepCascadeNeedsNoDeepRecursion) {
  auto build = [](int L) {
    Edges e;
    auto rho = [L](int j) { return j == L ? 0 : j; };
    auto pi = [L](int j) { return 2 * L + 1 - j; };
    for (int j = 1; j <= L; ++j) {
      e.emplace_back(rho(j), pi(j));
      e.emplace_back(pi(j), rho(j));
    }
    for (int j = 2; j <= L; ++j) e.emplace_back(pi(j), rho(j - 1));
    e.emplace_back(pi(1), L);
    return e;
  };
  auto want = [](int L) {
    std::vector<double> w(2 * L + 1);
    for (int j = 1; j <= L; ++j) w[j == L ? 0 : j] = w[2 * L + 1 - j] = j + 1;
    w[L] = 1;
    return w;
  };
  {
    const int L = 40;  // the recursive form agrees on a small one
    const Edges e = build(L);
    Framework f = heur::make(2 * L + 1, e);
    EXPECT_EQ(ref_scores(2 * L + 1, e), want(L));
    EXPECT_EQ(scores(SCCHeuristic(*f.ar)), want(L));
  }
  const int L = 400000;
  Framework f = heur::make(2 * L + 1, build(L));
  EXPECT_EQ(scores(SCCHeuristic(*f.ar)), want(L));
}

// Every attack i -> i + 1 lifts the new rank through all recorded attackers:
// quadratic, so kept short.
TEST(SccHeuristic, ChainEndsInDescendingRanks) {
  const int n = 2000;
  Framework f = heur::make(n, chain(n));
  std::vector<double> want(n);
  for (int i = 0; i < n; ++i) want[i] = n - i;
  EXPECT_EQ(scores(SCCHeuristic(*f.ar)), want);
}
