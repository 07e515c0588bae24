// The SAT engine against a brute-force enumerator that derives every
// semantics from its definition over all subsets of a small framework, and
// against the labelling search on larger frameworks. Every witness is checked
// for being an extension of the asked semantics with the right membership.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brute_force.h"
#include "heur_support.h"
#include "fixed/sat_solver.h"
#include "sat/stable_walk.h"
#include "search/solver.h"

using namespace tarvind;

namespace {

using heur::Framework;
using Sem = SatSolver::Semantics;

using oracle::describe;
using oracle::holds;
using oracle::random_framework;
using oracle::show;
using ExtSet = oracle::Extensions;

// The oracle's answer per engine semantics; the ideal extension as a set
// like the others.
struct Expected {
  explicit Expected(const oracle::Expected& e)
      : ad(e.ad), co(e.co), pr(e.pr), st(e.st), sst(e.sst), stg(e.stg), id{e.id}, gr(e.gr) {}
  ExtSet ad, co, pr, st, sst, stg, id;
  extension_t gr;
  const ExtSet& of(Sem s) const {
    switch (s) {
      case Sem::AD: return ad;
      case Sem::CO: return co;
      case Sem::PR: return pr;
      case Sem::ST: return st;
      case Sem::SST: return sst;
      case Sem::STG: return stg;
      case Sem::ID: return id;
      case Sem::GR: break;  // the grounded solver's
    }
    return co;
  }
};

Expected brute_force(const AAF& aaf) { return Expected(oracle::brute_force(aaf)); }

const Sem ALL_SEMANTICS[] = {Sem::AD, Sem::CO, Sem::PR, Sem::ST, Sem::SST, Sem::STG, Sem::ID};

bool has(const extension_t& e, int a) { return std::binary_search(e.begin(), e.end(), a); }

const char* name(Sem s) {
  switch (s) {
    case Sem::AD: return "AD";
    case Sem::CO: return "CO";
    case Sem::PR: return "PR";
    case Sem::ST: return "ST";
    case Sem::SST: return "SST";
    case Sem::STG: return "STG";
    case Sem::ID: return "ID";
    case Sem::GR: return "GR";
  }
  return "?";
}

// One acceptance query with its witness checked against `want`.
bool query_agrees(SatSolver& solver, Framework& f, Sem sem, const ExtSet& want, int a,
                  bool sceptical, const std::string& context, bool check_witness = true) {
  Pred pred;
  const Answer answer = solver.acceptance(*f.ar, a, sceptical);
  const bool got = answer.yes;
  const extension_t shown = answer.witness.value_or(extension_t());
  const bool expect = holds(want, a, sceptical);
  const std::string task = std::string(sceptical ? "DS-" : "DC-") + name(sem);
  if (got != expect) {
    ADD_FAILURE() << task << " on argument " << a << ": got " << got << "\n  " << context;
    return false;
  }
  const bool needs_witness = check_witness && (sceptical ? !got : got);
  if (needs_witness &&
      (!answer.witness || !want.count(shown) || has(shown, a) != got)) {
    ADD_FAILURE() << task << " on argument " << a << ": bad witness " << show({shown})
                  << " (kept " << answer.witness.has_value() << "), want one of " << show(want) << "\n  "
                  << context;
    return false;
  }
  return true;
}

// Every task of `sem` on one solver object, so later calls run on what
// earlier ones left in the instance.
bool agrees(Framework& f, const Expected& want, Sem sem, SatSolver::Config cfg,
            const std::string& context) {
  const ExtSet& exts = want.of(sem);
  Pred pred;
  SatSolver solver(sem, cfg);
  const int n = f.ar->arg_cnt;
  // Queries first for PR on odd frameworks, so enumeration starts from known
  // preferred extensions.
  const bool queries_first = n % 2 == 1;
  auto run_queries = [&] {
    for (int a = 0; a < n; ++a)
      for (bool sceptical : {false, true})
        if (!query_agrees(solver, f, sem, exts, a, sceptical, context, cfg.witnesses))
          return false;
    return true;
  };
  if (queries_first && !run_queries()) return false;
  const auto one = solver.extensions(*f.ar, 1).extensions;
  if (one.size() != (exts.empty() ? 0u : 1u) || (!one.empty() && !exts.count(one[0]))) {
    ADD_FAILURE() << "SE-" << name(sem) << ": got " << show(ExtSet(one.begin(), one.end()))
                  << ", want one of " << show(exts) << "\n  " << context;
    return false;
  }
  const auto all = solver.extensions(*f.ar, 0).extensions;
  if (ExtSet(all.begin(), all.end()) != exts || all.size() != exts.size()) {
    ADD_FAILURE() << "EE-" << name(sem) << ": got " << show(ExtSet(all.begin(), all.end()))
                  << " (" << all.size() << " reported), want " << show(exts) << "\n  " << context;
    return false;
  }
  if (!queries_first && !run_queries()) return false;
  // A fresh instance per query for the loops: from scratch.
  if (!cfg.fix_as_units && (sem == Sem::PR || sem == Sem::SST || sem == Sem::STG))
    for (int a = 0; a < n; ++a)
      for (bool sceptical : {false, true}) {
        if (sem == Sem::PR && !sceptical) continue;
        SatSolver fresh(sem, cfg);
        if (!query_agrees(fresh, f, sem, exts, a, sceptical, context + " (fresh)", cfg.witnesses))
          return false;
      }
  return true;
}

}  // namespace

TEST(SatOracle, AllTasksMatchBruteForce) {
  const unsigned seed = 4410;
  std::mt19937 rng(seed);
  for (int round = 0; round < 700; ++round) {
    Framework f = random_framework(rng, 12, 2);
    const Expected want = brute_force(f.aaf);
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    for (Sem sem : ALL_SEMANTICS)
      for (bool units : {false, true}) {
        SatSolver::Config cfg;
        cfg.fix_as_units = units;
        cfg.statistics = round % 5 == 0;
        cfg.witnesses = round % 4 != 3;
        cfg.walk_first = round % 3 == 1;
        // Credulous queries split on the defenders at once.
        if (round % 2 == 0) cfg.split_after = 0;
        // Sceptical preferred goes straight to its loop, which walks between
        // conflicts from the start.
        if (round % 3 == 2) {
          cfg.sceptical_race_budget = 0;
          cfg.loop_walk_after = 1;
        }
        if (!agrees(f, want, sem, cfg, where + (units ? " (units)" : ""))) return;
      }
  }
}

// Over 30 attacks per argument: the credulous instance then runs without
// variable elimination.
Framework dense_framework(std::mt19937& rng, int n) {
  Framework f;
  for (int i = 0; i < n; ++i) f.aaf.add_arg("a" + std::to_string(i));
  std::uniform_real_distribution<double> coin(0, 1);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      if (coin(rng) < (x == y ? 0.05 : 0.85)) {
        f.aaf.atts.push_back(Attack{x, y});
        if (coin(rng) < 0.05) f.aaf.atts.push_back(f.aaf.atts.back());
      }
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  return f;
}

// Answers by meaning against the labelling search where it finishes.
TEST(SatOracle, MatchesLabellingSearchOnLargerFrameworks) {
  const unsigned seed = 9021;
  std::mt19937 rng(seed);
  Pred pred;
  for (int round = 0; round < 66; ++round) {
    Framework f = round < 60 ? random_framework(rng, 40, round % 3 + 1)
                             : dense_framework(rng, 40 + 2 * (round - 60));
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    ConstHeuristic h(0.0, f.ar->arg_cnt);
    CompleteSolver co(h);
    PreferredSolver pr(h);
    StableSolver st(h);
    struct Pair {
      Sem sem;
      Solver& search;
    } pairs[] = {{Sem::CO, co}, {Sem::PR, pr}, {Sem::ST, st}};
    for (const Pair& p : pairs) {
      std::vector<extension_t> by_search;
      {
        heur::Capture out(std::cout);
        by_search = p.search.extensions(*f.ar, 0).extensions;
      }
      const ExtSet want(by_search.begin(), by_search.end());
      SatSolver sat(p.sem);
      const auto got = sat.extensions(*f.ar, 0).extensions;
      ASSERT_EQ(ExtSet(got.begin(), got.end()), want) << "EE-" << name(p.sem) << "\n  " << where;
      ASSERT_EQ(got.size(), want.size()) << "EE-" << name(p.sem) << "\n  " << where;
      for (int a = 0; a < f.ar->arg_cnt; a += 3)
        for (bool sceptical : {false, true}) {
          SatSolver fresh(p.sem);
          ASSERT_TRUE(query_agrees(fresh, f, p.sem, want, a, sceptical, where));
        }
    }
  }
}

// The corners of the sceptical preferred loop and of enumeration.
TEST(SatOracle, PreferredAndStableCorners) {
  struct Case {
    const char* what;
    int n;
    std::vector<std::pair<int, int>> atts;
    int arg;
    Sem sem;
    bool sceptical;
    bool want;
  } cases[] = {
      // 0<->1, 1->2: 2 is in {0,2} but not in {1}.
      {"in some preferred, not all", 3, {{0, 1}, {1, 0}, {1, 2}}, 2, Sem::PR, true, false},
      // 0<->1, 0->2, 1->2, 2->3: 3 is in every preferred extension, never grounded.
      {"sceptical, not grounded", 4, {{0, 1}, {1, 0}, {0, 2}, {1, 2}, {2, 3}}, 3, Sem::PR, true,
       true},
      // 0<->1, 1->2: the attacker 1 of 2 is credulously accepted.
      {"credulous attacker", 3, {{0, 1}, {1, 0}, {1, 2}}, 2, Sem::PR, true, false},
      // 0->1, 1->2: 2 grounded.
      {"grounded member", 3, {{0, 1}, {1, 2}}, 2, Sem::PR, true, true},
      // 0->1: 1 attacked by the grounded extension.
      {"attacked by grounded", 2, {{0, 1}}, 1, Sem::PR, true, false},
      // odd cycle: only the empty preferred extension.
      {"odd cycle", 3, {{0, 1}, {1, 2}, {2, 0}}, 0, Sem::PR, true, false},
      // self-attacker with a defended victim: 0->0, 0->1, 2->0.
      {"self-attacker", 3, {{0, 0}, {0, 1}, {2, 0}}, 1, Sem::PR, true, true},
      // no stable extension: DS-ST is vacuously YES, DC-ST NO.
      {"no stable, DS", 3, {{0, 1}, {1, 2}, {2, 0}}, 0, Sem::ST, true, true},
      {"no stable, DC", 3, {{0, 1}, {1, 2}, {2, 0}}, 0, Sem::ST, false, false},
  };
  Pred pred;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Framework f = heur::make(c.n, c.atts);
    const Expected want = brute_force(f.aaf);
    ASSERT_EQ(holds(want.of(c.sem), c.arg, c.sceptical), c.want);
    SatSolver solver(c.sem);
    EXPECT_TRUE(query_agrees(solver, f, c.sem, want.of(c.sem), c.arg, c.sceptical, c.what));
  }

  // The empty framework: one empty extension under every semantics.
  Framework empty = heur::make(0, {});
  for (Sem sem : ALL_SEMANTICS) {
    SatSolver solver(sem);
    EXPECT_EQ(solver.extensions(*empty.ar, 0).extensions, std::vector<extension_t>{{}}) << name(sem);
    EXPECT_EQ(solver.extensions(*empty.ar, 1).extensions, std::vector<extension_t>{{}}) << name(sem);
  }
  // No stable extension: SE and EE find none.
  Framework odd = heur::make(3, {{0, 1}, {1, 2}, {2, 0}});
  SatSolver st(Sem::ST);
  EXPECT_TRUE(st.extensions(*odd.ar, 1).extensions.empty());
  EXPECT_TRUE(st.extensions(*odd.ar, 0).extensions.empty());
}

// One solver moving between two frameworks that both stay alive: every
// switch encodes afresh, so nothing learned on one (known preferred
// extensions, ranges, the stable answer, the ideal extension, the query
// part) may answer for the other.
TEST(SatOracle, OneSolverAcrossFrameworks) {
  const unsigned seed = 7301;
  std::mt19937 rng(seed);
  for (int round = 0; round < 40; ++round) {
    Framework f[2] = {random_framework(rng, 10, 2), random_framework(rng, 10, 2)};
    const Expected want[2] = {brute_force(f[0].aaf), brute_force(f[1].aaf)};
    const std::string where = "seed " + std::to_string(seed) + " round " +
                              std::to_string(round) + ": " + describe(f[0].aaf) + " then " +
                              describe(f[1].aaf);
    for (Sem sem : ALL_SEMANTICS)
      for (bool witnesses : {true, false}) {
        SCOPED_TRACE(std::string(name(sem)) + (witnesses ? "" : " without witnesses"));
        SatSolver::Config cfg;
        cfg.witnesses = witnesses;
        SatSolver solver(sem, cfg);
        // Queries and enumerations interleaved, switching at each step.
        for (int step = 0; step < 6; ++step) {
          const int i = step % 2;
          const ExtSet& exts = want[i].of(sem);
          if (step % 3 == 2) {
            const auto all = solver.extensions(*f[i].ar, 0).extensions;
            ASSERT_EQ(ExtSet(all.begin(), all.end()), exts) << "EE on " << i << "\n  " << where;
            ASSERT_EQ(all.size(), exts.size()) << "EE on " << i << "\n  " << where;
            continue;
          }
          for (int a = 0; a < f[i].ar->arg_cnt; ++a)
            ASSERT_TRUE(query_agrees(solver, f[i], sem, exts, a, step % 3 == 1,
                                     where + " (on " + std::to_string(i) + ")", witnesses));
        }
      }
  }
}

TEST(SatOracle, StatisticsOnlyWhenAsked) {
  Framework f = heur::make(3, {{0, 1}, {1, 0}, {1, 2}});
  SatSolver quiet(Sem::PR);
  const Statistics none = quiet.sceptical(*f.ar, 2).stats;
  EXPECT_TRUE(none.counts.empty() && none.solver.empty());
  SatSolver::Config cfg;
  cfg.statistics = true;
  SatSolver loud(Sem::PR, cfg);
  const Statistics stats = loud.sceptical(*f.ar, 2).stats;
  EXPECT_FALSE(stats.solver.empty());
  for (const char* name : {"sat_calls", "sat_variables", "sat_clauses", "sat_conflicts", "encode_ms"})
    EXPECT_TRUE(stats.get(name).has_value()) << name;
  EXPECT_GT(*stats.get("sat_calls"), 0);
}

// The walk answers only with stable extensions that meet the goal, and on
// small frameworks it finds one whenever one exists; a goal no stable
// extension meets never ends a walk.
TEST(StableWalk, FindsExactlyTheStableExtensionsMeetingTheGoal) {
  const unsigned seed = 5120;
  std::mt19937 rng(seed);
  for (int round = 0; round < 300; ++round) {
    Framework f = random_framework(rng, 12, 2);
    const ExtSet st = brute_force(f.aaf).st;
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    StableWalk walk(*f.ar, grounded_labelling(*f.ar));
    const int n = f.ar->arg_cnt;
    struct Goal {
      std::vector<arg_t> in, out, some_in;
    };
    std::vector<Goal> goals{{}};
    for (int a = 0; a < n; ++a) {
      goals.push_back({{a}, {}, {}});
      goals.push_back({{}, {a}, {}});
      goals.push_back({{}, {}, {a, (a + 1) % n}});
      goals.push_back({{a}, {(a + 2) % n}, {}});
    }
    for (const Goal& g : goals) {
      auto meets = [&](const extension_t& e) {
        bool some = g.some_in.empty();
        for (arg_t a : g.some_in) some = some || has(e, a);
        for (arg_t a : g.in)
          if (!has(e, a)) return false;
        for (arg_t a : g.out)
          if (has(e, a)) return false;
        return some;
      };
      const bool exists = std::any_of(st.begin(), st.end(), meets);
      walk.pose(g.in, g.out, g.some_in);
      const bool found = walk.walk(200000);
      ASSERT_EQ(found, exists) << "goal in " << show({g.in}) << " out " << show({g.out})
                               << " some " << show({g.some_in}) << "\n  " << where;
      if (found) {
        ASSERT_TRUE(st.count(walk.extension())) << show({walk.extension()}) << "\n  " << where;
        ASSERT_TRUE(meets(walk.extension())) << show({walk.extension()}) << "\n  " << where;
      }
    }
  }
}

// A clause false under the units given before is kept from the solver; the
// instance answers unsatisfiable from then on, budget or not.
TEST(SatInstance, ClauseFalseUnderUnitsMakesEveryCallUnsatisfiable) {
  SatInstance sat;
  const int a = sat.new_var(), b = sat.new_var();
  sat.clause(-a, -a);  // a unit, written twice
  sat.clause(a, b);
  EXPECT_TRUE(sat.solve());
  EXPECT_TRUE(sat.val(b));
  sat.clause(FALSE_LIT, a);
  EXPECT_FALSE(sat.solve());
  sat.assume(b);
  EXPECT_EQ(sat.solve_limited(100), 20);
  EXPECT_EQ(sat.clauses(), 2);
}

// A conflict budget stops a hard call without harming the instance: the
// pigeonhole formula for 9 pigeons in 8 holes needs far more than 50
// conflicts, and the instance still answers after each stop.
TEST(SatInstance, ConflictBudgetStopsAndTheInstanceGoesOn) {
#ifdef TARVIND_OTHER_SAT
  GTEST_SKIP() << "budgets count the learned clauses an IPASIR library may not report";
#endif
  SatInstance sat;
  const int pigeons = 9, holes = 8;
  std::vector<std::vector<int>> in(pigeons, std::vector<int>(holes));
  for (auto& row : in)
    for (int& v : row) v = sat.new_var();
  for (const auto& row : in) {
    for (int v : row) sat.lit(v);
    sat.end_clause();
  }
  for (int h = 0; h < holes; ++h)
    for (int p = 0; p < pigeons; ++p)
      for (int q = p + 1; q < pigeons; ++q) sat.clause(-in[p][h], -in[q][h]);
  EXPECT_EQ(sat.solve_limited(50), 0);
  sat.assume(FALSE_LIT);
  EXPECT_EQ(sat.solve_limited(50), 20);
  EXPECT_EQ(sat.solve_limited(50), 0);
  EXPECT_FALSE(sat.solve());  // no budget: to the end
}

// Clauses under a scoped activation literal bind while it is assumed and
// never again once the scope is left.
TEST(SatInstance, ScopedActivationRetiresItsClauses) {
  SatInstance sat;
  const int x = sat.new_var();
  sat.clause(-x, -x);
  int act = 0;
  {
    const ScopedActivation guard(sat);
    act = guard.lit();
    sat.clause(-act, x);
    sat.assume(act);
    EXPECT_FALSE(sat.solve());
    EXPECT_TRUE(sat.solve());  // unassumed, the clause does not bind
  }
  EXPECT_TRUE(sat.solve());
  EXPECT_FALSE(sat.val(act));
  sat.assume(act);
  EXPECT_FALSE(sat.solve());  // retired: the unit -act holds
  EXPECT_EQ(sat.clauses(), 3);
}
