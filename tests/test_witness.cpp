// The witnesses the labelling searches keep with their answers, against a
// brute-force enumerator over all subsets of small random frameworks: a
// credulous YES carries an extension of the semantics with the argument, a
// sceptical NO one without it (a preferred one under PR, not merely a
// complete one), every other answer carries none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brute_force.h"
#include "heur_support.h"
#include "search/solver.h"

using namespace tarvind;

namespace {

using oracle::describe;
using oracle::FixedOrder;

// The expected extensions, the grounded one as a set like the others.
struct Semantics {
  std::set<extension_t> co, pr, st, gr;
};

Semantics brute_force(const AAF& aaf) {
  const oracle::Expected e = oracle::brute_force(aaf);
  return Semantics{e.co, e.pr, e.st, {e.gr}};
}

heur::Framework random_framework(std::mt19937& rng) {
  const int n = 1 + static_cast<int>(rng() % 10);
  std::vector<std::pair<int, int>> atts;
  const int m = static_cast<int>(rng() % (2 * n + 3));
  for (int k = 0; k < m; ++k) {
    const int x = static_cast<int>(rng() % n);
    atts.emplace_back(x, rng() % 7 == 0 ? x : static_cast<int>(rng() % n));
  }
  return heur::make(n, atts);
}

// Every query on every argument with one ordering; false after the first
// disagreement, reported with `context`.
bool witnesses_hold(heur::Framework& f, const Semantics& want, Heuristic& h,
                    const std::string& context) {
  Pred pred;
  CompleteSolver co(h);
  PreferredSolver pr(h);
  StableSolver st(h);
  GroundedSolver gr;
  const struct {
    const char* name;
    Solver& solver;
    const std::set<extension_t>& exts;
  } semantics[] = {{"CO", co, want.co}, {"PR", pr, want.pr}, {"ST", st, want.st}, {"GR", gr, want.gr}};
  // One solver object answers all queries in turn, so a witness left over
  // from an earlier answer would show.
  for (int a = 0; a < f.ar->arg_cnt; ++a) {
    for (const auto& s : semantics) {
      for (const bool sceptical : {false, true}) {
        bool in_some = false, in_every = true;
        for (const extension_t& e : s.exts) {
          const bool in = std::binary_search(e.begin(), e.end(), a);
          in_some = in_some || in;
          in_every = in_every && in;
        }
        const bool expected = sceptical ? in_every : in_some;
        const Answer answer = s.solver.acceptance(*f.ar, a, sceptical);
        const bool got = answer.yes;
        const std::string what = std::string(sceptical ? "DS-" : "DC-") + s.name + " on argument " +
                                 std::to_string(a);
        if (got != expected) {
          ADD_FAILURE() << what << ": answer " << got << "\n  " << context;
          return false;
        }
        const bool needs = got != sceptical;
        if (answer.witness.has_value() != needs) {
          ADD_FAILURE() << what << ": has witness " << answer.witness.has_value() << "\n  " << context;
          return false;
        }
        if (!needs) continue;
        const extension_t& w = *answer.witness;
        if (!s.exts.count(w) || std::binary_search(w.begin(), w.end(), a) == sceptical) {
          std::ostringstream shown;
          for (int x : w) shown << ' ' << x;
          ADD_FAILURE() << what << ": witness {" << shown.str() << " } is wrong\n  " << context;
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

TEST(SearchWitness, MatchBruteForceUnderManyOrderings) {
  const char* const expressions[] = {
      "indeg", "+ * scc 1000 * -1 * outpath inpath", "dynindeg 5 1", "+ indeg defor 5 2",
      "dynindegrat 4", "dynexp 4",
  };
  const unsigned seed = 9023;
  std::mt19937 rng(seed);
  for (int round = 0; round < 400; ++round) {
    heur::Framework f = random_framework(rng);
    const Semantics want = brute_force(f.aaf);
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    const int n = f.ar->arg_cnt;
    ConstHeuristic identity(0.0, n);
    if (!witnesses_hold(f, want, identity, where + "; ConstHeuristic")) return;
    std::vector<int> perm(n);
    for (int k = 0; k < 2; ++k) {
      for (int i = 0; i < n; ++i) perm[i] = i;
      std::shuffle(perm.begin(), perm.end(), rng);
      FixedOrder h(perm);
      if (!witnesses_hold(f, want, h, where + "; a shuffled order")) return;
    }
    const char* expr = expressions[round % (sizeof expressions / sizeof *expressions)];
    std::unique_ptr<Heuristic> h;
    {
      Messages messages;
      std::istringstream in(expr);
      h = parseHeuristic(f.aaf, *f.ar, in, messages);
    }
    ASSERT_TRUE(h) << expr;
    h->sort(0);
    if (!witnesses_hold(f, want, *h, where + "; \"" + expr + "\"")) return;
  }
}
