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

// The exchange cascade one swap at a time on an explicit stack, for
// frameworks too deep for the recursive form; the same rule as RefRecord.
std::vector<double> stepwise_scores(int n, const Edges& e) {
  const std::vector<int> s = RefScc(n, e).components();
  int k = 0;
  for (int c : s) k = std::max(k, c + 1);
  std::vector<int> id(k, 0);
  std::vector<std::vector<int>> parents(k);
  int counter = 0;
  for (int i = 0; i < n; ++i)
    if (!id[s[i]]) id[s[i]] = ++counter;
  std::vector<std::vector<int>> succ(n);
  for (auto [x, y] : e) succ[x].push_back(y);
  std::vector<std::pair<int, size_t>> frames;
  for (int a = 0; a < n; ++a)
    for (int b : succ[a]) {
      const int x = s[a], y = s[b];
      if (id[x] >= id[y]) continue;
      if (std::find(parents[y].begin(), parents[y].end(), x) == parents[y].end())
        parents[y].push_back(x);
      std::swap(id[x], id[y]);
      frames.assign(1, {x, 0});
      while (!frames.empty()) {
        auto [c, i] = frames.back();
        if (i == parents[c].size()) {
          frames.pop_back();
          continue;
        }
        ++frames.back().second;
        const int p = parents[c][i];
        if (id[p] >= id[c]) continue;
        std::swap(id[p], id[c]);
        frames.emplace_back(p, 0);
      }
    }
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(id[s[i]]);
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

// Shapes where exchanges climb long runs of single recorded attackers,
// with the runs split, joined, branched and crossed: chains both ways,
// trees, paths hanging off a hub or off the middle of a chain, chains of
// 2-cycles, chains whose members get a second attacker long after climbs
// passed them, with stray attacks, self-attacks and repeats; numbered as
// built, reversed, shuffled, or shuffled only a little.
TEST(SccHeuristic, MatchesStepwiseCascadeOnShapedFrameworks) {
  std::mt19937 rng(77);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  enum Shape { CHAIN, BRANCHED_CHAIN, TREE, HUB_PATHS, TWO_CYCLES, DAG, LATE_ATTACKERS, BROOM, SHAPES };
  auto build = [&](Shape shape, int n) {
    Edges e;
    switch (shape) {
      case CHAIN:
        e = chain(n);
        break;
      case BRANCHED_CHAIN:
        e = chain(n);
        for (int i = 0, extra = 1 + n / 20; i < extra; ++i) e.emplace_back(below(n), below(n));
        break;
      case TREE:  // attacks away from or towards the root
        for (int i = 1; i < n; ++i) {
          const int p = std::max(0, i - 1 - below(4));
          rng() % 4 ? e.emplace_back(p, i) : e.emplace_back(i, p);
        }
        break;
      case HUB_PATHS:  // paths into and out of argument 0
        for (int i = 1; i < n; ++i) {
          const bool start = i == 1 || rng() % 12 == 0;
          const int from = start ? 0 : i - 1;
          rng() % 3 ? e.emplace_back(from, i) : e.emplace_back(i, from);
        }
        break;
      case TWO_CYCLES:  // {0, 1} -> {2, 3} -> ..., links from either member
        for (int j = 0; 2 * j + 1 < n; ++j) {
          e.emplace_back(2 * j, 2 * j + 1);
          e.emplace_back(2 * j + 1, 2 * j);
          if (2 * j + 2 < n) e.emplace_back(2 * j + below(2), 2 * j + 2 + below(std::min(2, n - 2 * j - 2)));
        }
        break;
      case DAG:  // mostly short forward attacks
        for (int i = 0; i < 2 * n; ++i) {
          const int x = below(n), y = std::min(n - 1, x + 1 + below(3));
          e.emplace_back(x, y);
        }
        break;
      case LATE_ATTACKERS: {  // chains A and B; C, ranked low by A, attacks into B
        const int a = n / 3, b = n / 3;
        for (int i = 0; i + 1 < a; ++i) e.emplace_back(i, i + 1);
        for (int i = a; i + 1 < a + b; ++i) e.emplace_back(i, i + 1);
        if (a > 0 && b > 0)
          for (int x = a + b; x < n; ++x) {
            e.emplace_back(below(a), x);
            e.emplace_back(x, a + below(b));
          }
        break;
      }
      case BROOM: {  // paths leaving a chain anywhere along it
        const int h = std::max(1, n / 2);
        for (int i = 0; i + 1 < h; ++i) e.emplace_back(i, i + 1);
        for (int i = h; i < n; ++i) e.emplace_back(i == h || rng() % 40 == 0 ? below(h) : i - 1, i);
        break;
      }
      case SHAPES:
        break;
    }
    for (int i = 0, odd = below(3); i < odd; ++i) {
      const int x = below(n);
      e.emplace_back(x, x);
    }
    if (!e.empty())
      for (int i = 0, again = below(3); i < again; ++i) e.push_back(e[below(static_cast<int>(e.size()))]);
    return e;
  };
  auto renumber = [&](Edges e, int n, int how) {
    std::vector<int> to(n);
    for (int i = 0; i < n; ++i) to[i] = i;
    if (how == 1) std::reverse(to.begin(), to.end());
    if (how == 2) std::shuffle(to.begin(), to.end(), rng);
    if (how == 3)
      for (int i = 0; i < 1 + n / 50; ++i) std::swap(to[below(n)], to[below(n)]);
    for (auto& [x, y] : e) x = to[x], y = to[y];
    std::shuffle(e.begin(), e.end(), rng);
    if (how != 2) std::stable_sort(e.begin(), e.end(), [](auto a, auto b) { return a.first < b.first; });
    return e;
  };
  for (int round = 0; round < 2000; ++round) {
    const Shape shape = static_cast<Shape>(round % SHAPES);
    const int n = round % 9 == 8 ? 300 + below(900) : 1 + below(40);
    const int how = (round / SHAPES) % 4;
    const Edges e = renumber(build(shape, n), n, how);
    Framework f = heur::make(n, e);
    ASSERT_EQ(scores(SCCHeuristic(*f.ar)), stepwise_scores(n, e))
        << "round " << round << ", shape " << shape << ", numbering " << how << ", n = " << n;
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

// Every attack i -> i + 1 lifts the new rank through all recorded attackers;
// a climb over whole runs keeps this long chain quick.
TEST(SccHeuristic, ChainEndsInDescendingRanks) {
  const int n = 200000;
  Framework f = heur::make(n, chain(n));
  std::vector<double> want(n);
  for (int i = 0; i < n; ++i) want[i] = n - i;
  EXPECT_EQ(scores(SCCHeuristic(*f.ar)), want);
}

// Chains with forward chords, numbered along their attacks, end in ranks
// descending along the ids without the cascade; every near miss (a chord
// backwards, a repeat, a self-attack, a missing link, targets out of order)
// takes the cascade, and both agree with the stepwise one.
TEST(SccHeuristic, ChordedChainsMatchStepwiseCascade) {
  std::mt19937 rng(1000);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 300; ++round) {
    const int n = round % 10 == 8 ? 1000 + below(2000) : 2 + below(60);
    Edges e = chain(n);
    const int every = 1 + below(40), reach = 2 + below(9);
    for (int i = 0; i + reach < n; i += every) e.emplace_back(i, i + reach);
    for (int i = 0, extra = below(1 + n / 4); i < extra; ++i) {
      const int x = below(n), y = below(n);
      if (x < y) e.emplace_back(x, y);
    }
    std::sort(e.begin(), e.end());
    e.erase(std::unique(e.begin(), e.end()), e.end());
    switch (round % 6) {
      case 1: e.emplace_back(below(n), 0); break;
      case 2: e.push_back(e[below(static_cast<int>(e.size()))]); break;
      case 3: {
        const int x = below(n);
        e.emplace_back(x, x);
        break;
      }
      case 4: e.erase(e.begin() + below(static_cast<int>(e.size()))); break;
      case 5: std::shuffle(e.begin(), e.end(), rng); break;
    }
    if (round % 6 != 5) std::stable_sort(e.begin(), e.end(), [](auto a, auto b) { return a.first < b.first; });
    Framework f = heur::make(n, e);
    ASSERT_EQ(scores(SCCHeuristic(*f.ar)), stepwise_scores(n, e))
        << "round " << round << ", n = " << n << ", chord every " << every << " reaching " << reach;
  }
}
