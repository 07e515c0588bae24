// The incremental solver's own paths that the faces' tests cannot force:
// races that start at once, the command line's methods switched on from the
// first conflict, and the sceptical preferred
// question on a family where blocking one extension at a time takes
// exponentially many rounds; the recycled slots; and a stop anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "dynamic_support.h"
#include "dynamic/dynamic_solver.h"
#include "model/stop.h"

using namespace tarvind;

namespace {

void apply(DynamicSolver& s, const dyn::Edit& e) {
  switch (e.op) {
    case dyn::Op::ADD_ARG: s.add_argument(e.a); break;
    case dyn::Op::DEL_ARG: s.remove_argument(e.a); break;
    case dyn::Op::ADD_ATT: s.add_attack(e.a, e.b); break;
    case dyn::Op::DEL_ATT: s.remove_attack(e.a, e.b); break;
  }
}

}  // namespace

// With no first budget the stable racer joins every preferred
// sceptical question that needs search; the answers and witnesses stay the
// oracle's.
TEST(DynamicSolver, RacedPreferredScepticalMatchesBruteForce) {
  std::mt19937 rng(7);
  for (int run = 0; run < 150; ++run) {
    DynamicSolver s(0);
    dyn::State st;
    const int universe = 6 + run % 8;
    for (int step = 0; step < 24; ++step) {
      apply(s, dyn::random_edit(rng, st, universe));
      if (step % 2) continue;
      const dyn::Exts pr = dyn::expected(st).at("PR");
      const std::string where = "run " + std::to_string(run) + " step " +
                                std::to_string(step) + ": " + st.describe();
      for (int a : st.args) {
        const DynamicSolver::Result r = s.sceptical(Semantics::PR, {a});
        ASSERT_EQ(r.yes, dyn::accepts(pr, {a}, true)) << "DS-PR " << a << " " << where;
        if (!r.yes) {
          ASSERT_TRUE(r.witness) << where;
          EXPECT_TRUE(pr.count(*r.witness)) << "witness " << dyn::show(*r.witness) << " " << where;
          EXPECT_FALSE(std::binary_search(r.witness->begin(), r.witness->end(), a)) << where;
        }
      }
    }
  }
}

// x_i <-> y_i and x_i -> a for i = 1..k; a <-> b, a -> c, b -> c, c -> d.
// Every preferred extension holds a or b, hence d; there are 2^k + 1.
TEST(DynamicSolver, PreferredScepticalRoundsStayFewOnPairs) {
  const int k = 18, a = 2 * k + 1, b = a + 1, c = a + 2, d = a + 3;
  DynamicSolver s;
  for (int x = 1; x <= d; ++x) s.add_argument(x);
  for (int i = 1; i <= k; ++i) {
    s.add_attack(2 * i - 1, 2 * i);
    s.add_attack(2 * i, 2 * i - 1);
    s.add_attack(2 * i - 1, a);
  }
  for (auto [x, y] : {std::pair{a, b}, {b, a}, {a, c}, {b, c}, {c, d}}) s.add_attack(x, y);
  EXPECT_TRUE(s.sceptical(Semantics::PR, {d}).yes);
  EXPECT_LT(s.sat_calls(), 100);
  const DynamicSolver::Result no = s.sceptical(Semantics::PR, {a});
  ASSERT_FALSE(no.yes);
  ASSERT_TRUE(no.witness);
  EXPECT_TRUE(std::binary_search(no.witness->begin(), no.witness->end(), b));
  EXPECT_LT(s.sat_calls(), 200);
}

// Every method taken from the command line forced on small frameworks: the
// split on the defenders before any conflict, stable mode, and the walk
// racing the solver, before its first call. Answers and witnesses stay
// the oracle's, for single arguments and pairs.
TEST(DynamicSolver, ForcedMethodsMatchBruteForce) {
  DynamicSolver::Tuning forced;
  forced.race_start = forced.split_after = forced.walk_after = 0;
  forced.dense_attacks = forced.walk_attacks = 0;
  forced.walk_ticks = 2000;
  forced.walk_first = true;
  const struct {
    Semantics sem;
    const char* code;
    bool sceptical;
  } questions[] = {{Semantics::ST, "ST", true},  {Semantics::CO, "CO", false},
                   {Semantics::PR, "PR", false}, {Semantics::ST, "ST", false},
                   {Semantics::PR, "PR", true}};  // DS-ST first: evidence answers it later
  std::mt19937 rng(11);
  for (int run = 0; run < 80; ++run) {
    DynamicSolver s(forced);
    dyn::State st;
    const int universe = 5 + run % 9;
    for (int step = 0; step < 20; ++step) {
      apply(s, dyn::random_edit(rng, st, universe));
      if (step % 3) continue;
      const auto want = dyn::expected(st);
      const std::vector<int> args = st.ordered();
      std::vector<std::vector<int>> sets;
      for (int a : args) sets.push_back({a});
      if (args.size() > 1) sets.push_back({args.front(), args.back()});
      for (const auto& q : questions)
        for (const std::vector<int>& set : sets) {
          const dyn::Exts& exts = want.at(q.code);
          const DynamicSolver::Result r = q.sceptical ? s.sceptical(q.sem, set) : s.credulous(q.sem, set);
          const std::string where = std::string(q.sceptical ? "DS-" : "DC-") + q.code + " " +
                                    dyn::show(set) + " run " + std::to_string(run) + ": " + st.describe();
          ASSERT_EQ(r.yes, dyn::accepts(exts, set, q.sceptical)) << where;
          if (r.witness) {
            EXPECT_TRUE(exts.count(*r.witness)) << "witness " << dyn::show(*r.witness) << " " << where;
          }
        }
    }
  }
}

// A slot freed by a deletion is the next one handed out, so a long run of
// add/delete cycles (each a new argument to the caller) leaves slots() at
// the most arguments present at once, and the dead incarnations' variables
// bounded by the rebuilds; the answers stay a fresh solver's.
TEST(DynamicSolver, SlotsAndVariablesFollowTheArgumentsPresent) {
  {
    DynamicSolver s;
    EXPECT_EQ(s.vacant_slot(), 0);
    s.add_argument(3);  // a caller's own choice leaves the slots below it vacant
    auto take = [&](int count) {
      std::set<int> got;
      for (int i = 0; i < count; ++i) {
        const int a = s.vacant_slot();
        EXPECT_FALSE(s.has_argument(a));
        s.add_argument(a);
        got.insert(a);
      }
      return got;
    };
    EXPECT_EQ(take(3), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(s.vacant_slot(), 4);
    s.remove_argument(1);
    EXPECT_EQ(take(1), std::set<int>{1});
    s.remove_argument(1);
    s.remove_argument(2);
    EXPECT_EQ(take(2), (std::set<int>{1, 2}));
    EXPECT_EQ(s.vacant_slot(), 4);
    EXPECT_EQ(s.slots(), 4);
    EXPECT_EQ(s.argument_count(), 4);
  }
  constexpr int BASE = 20;
  DynamicSolver s;
  std::vector<int> base;
  for (int i = 0; i < BASE; ++i) {
    base.push_back(s.vacant_slot());
    s.add_argument(base.back());
  }
  for (int i = 0; i < BASE; ++i) {
    s.add_attack(base[i], base[(i + 1) % BASE]);
    if (i % 3 == 0) s.add_attack(base[i], base[(i + 7) % BASE]);
  }
  for (Semantics sem : {Semantics::PR, Semantics::ST, Semantics::SST, Semantics::STG})
    s.credulous(sem, {base[0]});  // every instance made
  std::int64_t most_vars = 0;
  for (int i = 0; i < 20000; ++i) {
    const int a = s.vacant_slot();
    ASSERT_EQ(a, BASE) << "cycle " << i;
    s.add_argument(a);
    s.add_attack(a, base[i % BASE]);
    if (i % 2) s.add_attack(base[(i * 7) % BASE], a);
    if (i % 5000 == 4999) {
      DynamicSolver fresh;
      for (int b : s.arguments()) fresh.add_argument(b);
      for (const auto& [x, y] : s.attacks()) fresh.add_attack(x, y);
      for (Semantics sem : {Semantics::PR, Semantics::ST, Semantics::SST, Semantics::STG})
        for (bool sceptical : {false, true}) {
          const extension_t q{base[i % BASE]};
          EXPECT_EQ((sceptical ? s.sceptical(sem, q) : s.credulous(sem, q)).yes,
                    (sceptical ? fresh.sceptical(sem, q) : fresh.credulous(sem, q)).yes)
              << "cycle " << i;
        }
    }
    s.remove_argument(a);
    most_vars = std::max(most_vars, s.sat_vars());
  }
  EXPECT_EQ(s.slots(), BASE + 1);
  // Four instances of 21 arguments: each is made anew past three times its
  // variables and 2,000 more, between queries too (rebuilt at queries
  // only, they would reach 35,000).
  EXPECT_LT(most_vars, 10000) << most_vars;
}

// A stop at any point of a question on a larger framework (while an
// instance is made, its guarded clauses emitted, or the solver runs)
// unwinds with Interrupted and leaves the solver as it was: asked again
// without the scope, and after an edit, it answers as a fresh solver does.
TEST(DynamicSolver, InterruptedAnywhereLeavesTheSolverUsable) {
  // Pairs attacking each other in a chain with chords: nothing grounded,
  // so every question reaches the solver.
  constexpr int N = 6000;
  auto build = [](DynamicSolver& s) {
    for (int a = 0; a < N; ++a) s.add_argument(a);
    for (int a = 0; a + 1 < N; a += 2) {
      s.add_attack(a, a + 1);
      s.add_attack(a + 1, a);
      if (a + 2 < N) s.add_attack(a + 1, a + 2);
      if (a % 6 == 0 && a + 5 < N) s.add_attack(a + 5, a);
    }
  };
  const struct {
    Semantics sem;
    bool sceptical;
    int arg;
  } questions[] = {{Semantics::PR, false, 5004}, {Semantics::ST, true, 5002}, {Semantics::CO, false, 7},
                   {Semantics::ST, false, 5009}};
  auto ask = [](DynamicSolver& s, const auto& q) {
    const extension_t set{q.arg};
    return (q.sceptical ? s.sceptical(q.sem, set) : s.credulous(q.sem, set)).yes;
  };
  DynamicSolver reference;
  build(reference);
  std::vector<bool> want, want_after;
  for (const auto& q : questions) want.push_back(ask(reference, q));
  reference.remove_attack(1, 2);
  for (const auto& q : questions) want_after.push_back(ask(reference, q));
  // Half the runs split credulous questions and race at once, so that a
  // stop also falls inside those steps.
  DynamicSolver::Tuning forced;
  forced.race_start = forced.split_after = 0;
  int interrupted = 0, asked = 0;
  for (int checks : {1, 2, 3, 5, 9, 17, 40, 100})
    for (size_t i = 0; i < std::size(questions); ++i) {
      DynamicSolver s(checks % 2 ? forced : DynamicSolver::Tuning());
      build(s);
      int left = checks;
      ++asked;
      try {
        StopScope scope;
        scope.set_poll([&left] { return --left <= 0; }, std::chrono::milliseconds(0));
        ask(s, questions[i]);
      } catch (const Interrupted&) {
        ++interrupted;
      }
      const std::string where = "question " + std::to_string(i) + " after " + std::to_string(checks);
      EXPECT_EQ(ask(s, questions[i]), want[i]) << where;
      s.remove_attack(1, 2);
      for (size_t j = 0; j < std::size(questions); ++j)
        EXPECT_EQ(ask(s, questions[j]), want_after[j]) << where << ", then " << j;
    }
  // The first poll stops the making of the instance; how often a SAT
  // library calls back sets how many of the others stop.
  EXPECT_GE(interrupted, static_cast<int>(std::size(questions)));
  EXPECT_EQ(asked, 8 * static_cast<int>(std::size(questions)));
  {
    // An immediate deadline stops the making of an instance.
    DynamicSolver s;
    build(s);
    {
      StopScope scope;
      scope.set_timeout(0);
      EXPECT_THROW(s.credulous(Semantics::PR, {5004}), Interrupted);
    }
    EXPECT_EQ(s.credulous(Semantics::PR, {5004}).yes, want[0]);
  }
}
