// Sceptical and credulous preferred acceptance on the SAT engine: the
// counterexample loop must stay short on frameworks with exponentially many
// preferred extensions, and answers on the query's ancestors must keep
// witnesses that are preferred extensions of the whole framework.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "brute_force.h"
#include "heur_support.h"
#include "fixed/sat_solver.h"

using namespace tarvind;

namespace {

using heur::Framework;
using oracle::describe;
using oracle::holds;
using oracle::show;

// x_i <-> y_i and x_i -> a for i < k; a <-> b, a -> c, b -> c, c -> d. Every
// preferred extension (2^k + 1 of them) holds d and one of a and b.
Framework pairs(int k) {
  std::vector<std::pair<int, int>> atts;
  const int a = 2 * k, b = a + 1, c = a + 2, d = a + 3;
  for (int i = 0; i < k; ++i) {
    atts.push_back({2 * i, 2 * i + 1});
    atts.push_back({2 * i + 1, 2 * i});
    atts.push_back({2 * i, a});
  }
  for (auto t : {std::pair<int, int>{a, b}, {b, a}, {a, c}, {b, c}, {c, d}}) atts.push_back(t);
  return heur::make(d + 1, atts);
}

SatSolver::Config config(bool witnesses, bool split = false) {
  SatSolver::Config cfg;
  cfg.statistics = true;
  cfg.witnesses = witnesses;
  if (split) cfg.split_after = 0;  // DC splits on the defenders at once
  return cfg;
}

// One query checked against the brute-force extensions; says whether the
// answer came from the query's part.
bool check(SatSolver& solver, const Framework& f, const oracle::Extensions& pr, int a,
           bool sceptical, bool witnesses, const std::string& where, bool& on_part) {
  const Answer got = solver.acceptance(*f.ar, a, sceptical);
  const bool want = holds(pr, a, sceptical);
  const std::string task = std::string(sceptical ? "DS-PR" : "DC-PR") + " on " +
                           std::to_string(a) + (witnesses ? "" : " without witnesses");
  on_part = got.stats.get("query_part_arguments").has_value();
  if (got.yes != want) {
    ADD_FAILURE() << task << ": got " << got.yes << "\n  " << where;
    return false;
  }
  // DC YES and DS NO show a preferred extension of the whole framework.
  if (witnesses && got.yes != sceptical) {
    const extension_t w = got.witness.value_or(extension_t{-1});
    if (!pr.count(w) || std::binary_search(w.begin(), w.end(), a) != got.yes) {
      ADD_FAILURE() << task << ": witness " << show({w}) << " (kept " << got.witness.has_value()
                    << "), want one of " << show(pr) << "\n  " << where;
      return false;
    }
  }
  return true;
}

// Two random pieces, the first attacking into the second: queries in the
// first have small ancestor parts. Mutual attacks give many preferred
// extensions.
Framework two_pieces(std::mt19937& rng, int max_n) {
  const int n = static_cast<int>(rng() % (max_n + 1));
  const int cut = n == 0 ? 0 : static_cast<int>(rng() % (n + 1));
  std::vector<std::pair<int, int>> atts;
  auto piece = [&](int lo, int hi) {
    if (hi - lo < 1) return;
    const int m = static_cast<int>(rng() % (2 * (hi - lo) + 1));
    for (int k = 0; k < m; ++k) {
      const int x = lo + static_cast<int>(rng() % (hi - lo)),
                y = lo + static_cast<int>(rng() % (hi - lo));
      atts.push_back({x, y});
      if (rng() % 2) atts.push_back({y, x});
    }
  };
  piece(0, cut);
  piece(cut, n);
  if (cut > 0 && cut < n)
    for (int k = static_cast<int>(rng() % 3); k >= 0; --k)
      atts.push_back({static_cast<int>(rng() % cut), cut + static_cast<int>(rng() % (n - cut))});
  return heur::make(n, atts);
}

}  // namespace

// The loop was exponential here: it visited every preferred extension.
TEST(SatPreferred, ScepticalLoopStaysShortOnChoicePairs) {
  for (int k : {1, 2, 5, 8, 12, 18}) {
    SCOPED_TRACE("k = " + std::to_string(k));
    Framework f = pairs(k);
    const int d = 2 * k + 3;
    for (bool witnesses : {true, false}) {
      SatSolver solver(SatSolver::Semantics::PR, config(witnesses));
      const Answer got = solver.sceptical(*f.ar, d);
      EXPECT_TRUE(got.yes);
      ASSERT_TRUE(got.stats.get("sat_calls"));
      EXPECT_LE(*got.stats.get("sat_calls"), 2 * k + 10);
    }
    if (k > 5) continue;
    // Every query on the small ones, against the brute force.
    const oracle::Extensions pr = oracle::brute_force(f.aaf).pr;
    ASSERT_EQ(pr.size(), (1u << k) + 1);
    bool on_part = false;
    for (int a = 0; a <= d; ++a)
      for (bool sceptical : {true, false}) {
        SatSolver solver(SatSolver::Semantics::PR, config(true));
        ASSERT_TRUE(check(solver, f, pr, a, sceptical, true, describe(f.aaf), on_part));
      }
  }
}

// Fresh solvers and one solver per framework (later queries start from the
// preferred extensions earlier ones found), with and without witnesses; the
// query's part must be taken on some of them.
TEST(SatPreferred, AcceptanceMatchesBruteForceOnPartsAndWholes) {
  const unsigned seed = 5127;
  std::mt19937 rng(seed);
  int parts = 0;
  for (int round = 0; round < 300; ++round) {
    Framework f = round % 2 ? two_pieces(rng, 12) : oracle::random_framework(rng, 12, 2);
    const oracle::Extensions pr = oracle::brute_force(f.aaf).pr;
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    for (bool witnesses : {true, false}) {
      SatSolver shared(SatSolver::Semantics::PR, config(witnesses));
      for (int a = 0; a < f.ar->arg_cnt; ++a)
        for (bool sceptical : {true, false}) {
          bool on_part = false;
          SatSolver fresh(SatSolver::Semantics::PR, config(witnesses, round % 3 == 0));
          ASSERT_TRUE(check(fresh, f, pr, a, sceptical, witnesses, where + " (fresh)", on_part));
          parts += on_part;
          ASSERT_TRUE(check(shared, f, pr, a, sceptical, witnesses, where, on_part));
        }
    }
  }
  EXPECT_GT(parts, 2000) << parts;
}

// Mostly mutual attacks: the preferred encoding then makes out literals only
// for the few one-way attacks, and the steps that need more (the sceptical
// loop's complete guard, the clauses attacking a set, the race on out(a))
// make them on first use, in the middle of a solver's life.
TEST(SatPreferred, OutLiteralsMadeOnFirstUseKeepAnswersExact) {
  const unsigned seed = 811;
  std::mt19937 rng(seed);
  int lean = 0;
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(rng() % 11);
    std::vector<std::pair<int, int>> atts;
    for (int k = static_cast<int>(rng() % (2 * n + 1)); k > 0; --k) {
      const int x = static_cast<int>(rng() % n), y = static_cast<int>(rng() % n);
      atts.push_back({x, y});
      if (rng() % 6) atts.push_back({y, x});  // one way now and then, self-attacks too
      if (rng() % 9 == 0) atts.push_back({x, y});  // repeated
    }
    Framework f = heur::make(n, atts);
    const oracle::Expected want = oracle::brute_force(f.aaf);
    const std::string where = "seed " + std::to_string(seed) + " round " +
                              std::to_string(round) + ": " + describe(f.aaf);
    SatSolver shared(SatSolver::Semantics::PR, config(true));
    const Answer all = shared.extensions(*f.ar, 0);
    EXPECT_EQ(oracle::Extensions(all.extensions.begin(), all.extensions.end()), want.pr) << where;
    // Few variables beyond the in literals: the outs were left out.
    if (*all.stats.get("sat_variables") < 2 * n) ++lean;
    for (int a = 0; a < n; ++a)
      for (bool sceptical : {true, false}) {
        bool on_part = false;
        ASSERT_TRUE(check(shared, f, want.pr, a, sceptical, true, where, on_part));
        SatSolver fresh(SatSolver::Semantics::PR, config(true));
        ASSERT_TRUE(check(fresh, f, want.pr, a, sceptical, true, where + " (fresh)", on_part));
      }
    SatSolver ideal(SatSolver::Semantics::ID, config(false));
    for (int a = 0; a < n; ++a)
      EXPECT_EQ(ideal.acceptance(*f.ar, a, true).yes,
                std::binary_search(want.id.begin(), want.id.end(), a))
          << "DS-ID on " << a << "\n  " << where;
  }
  EXPECT_GT(lean, 50) << lean;
}
