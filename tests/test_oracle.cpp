// The searches against a brute-force enumerator that derives every semantics
// from its definition over all subsets of a small framework. Extensions are
// compared as sets and every acceptance answer per argument, under many
// orderings: the order of branching may change the order of answers, never
// their content.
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

using heur::Framework;
using oracle::brute_force;
using oracle::describe;
using oracle::Expected;
using oracle::FixedOrder;
using oracle::holds;
using oracle::random_framework;
using oracle::show;

std::set<extension_t> as_set(const std::vector<extension_t>& exts) {
  return std::set<extension_t>(exts.begin(), exts.end());
}

// Runs every task on one framework with one ordering; false after the first
// disagreement, which is reported with `context`.
bool agrees(Framework& f, const Expected& want, Heuristic& h, const std::string& context) {
  const AttackRelation& ar = *f.ar;
  const int n = ar.arg_cnt;
  Pred pred;
  CompleteSolver co(h);
  PreferredSolver pr(h);
  StableSolver st(h);

  struct Enum {
    const char* name;
    Solver& solver;
    const std::set<extension_t>& want;
  } enums[] = {{"CO", co, want.co}, {"PR", pr, want.pr}, {"ST", st, want.st}};
  for (const Enum& e : enums) {
    std::vector<extension_t> all, one;
    {
      all = e.solver.extensions(ar, 0).extensions;
      one = e.solver.extensions(ar, 1).extensions;
    }
    const auto got = as_set(all);
    if (got != e.want || got.size() != all.size()) {
      ADD_FAILURE() << "EE-" << e.name << ": got " << show(as_set(all)) << " (" << all.size()
                    << " reported), want " << show(e.want) << "\n  " << context;
      return false;
    }
    if (one.size() != (e.want.empty() ? 0u : 1u) || (!one.empty() && !e.want.count(one[0]))) {
      ADD_FAILURE() << "SE-" << e.name << ": got " << show(as_set(one)) << ", want one of "
                    << show(e.want) << "\n  " << context;
      return false;
    }
  }

  for (int a = 0; a < n; ++a) {
    struct Query {
      const char* name;
      Solver& solver;
      bool sceptical;
      bool want;
    } queries[] = {
        {"DC-CO", co, false, holds(want.co, a, false)}, {"DS-CO", co, true, holds(want.co, a, true)},
        {"DC-PR", pr, false, holds(want.pr, a, false)}, {"DS-PR", pr, true, holds(want.pr, a, true)},
        {"DC-ST", st, false, holds(want.st, a, false)}, {"DS-ST", st, true, holds(want.st, a, true)},
    };
    for (const Query& q : queries) {
      bool got;
      {
          got = q.solver.acceptance(ar, a, q.sceptical).yes;
      }
      if (got != q.want) {
        ADD_FAILURE() << q.name << " on argument " << a << ": got " << got << "\n  " << context;
        return false;
      }
    }
  }
  return true;
}

bool grounded_agrees(Framework& f, const Expected& want, const std::string& context) {
  GroundedSolver gr;
  Pred pred;
  const auto exts = gr.extensions(*f.ar, 0).extensions;
  if (exts.size() != 1 || exts[0] != want.gr) {
    ADD_FAILURE() << "EE-GR differs\n  " << context;
    return false;
  }
  for (int a = 0; a < f.ar->arg_cnt; ++a) {
    const bool in = std::binary_search(want.gr.begin(), want.gr.end(), a);
    if (gr.credulous(*f.ar, a).yes != in || gr.sceptical(*f.ar, a).yes != in) {
      ADD_FAILURE() << "DC/DS-GR on argument " << a << "\n  " << context;
      return false;
    }
  }
  return true;
}

}  // namespace

TEST(SearchOracle, StaticOrderingsMatchBruteForce) {
  const unsigned seed = 20240611;
  std::mt19937 rng(seed);
  for (int round = 0; round < 600; ++round) {
    Framework f = random_framework(rng);
    const Expected want = brute_force(f.aaf);
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    if (!grounded_agrees(f, want, where)) return;

    const int n = f.ar->arg_cnt;
    ConstHeuristic identity(0.0, n);
    if (!agrees(f, want, identity, where + "; ConstHeuristic")) return;
    std::vector<int> perm(n);
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < n; ++i) perm[i] = i;
      std::shuffle(perm.begin(), perm.end(), rng);
      FixedOrder h(perm);
      std::ostringstream order;
      for (int a : perm) order << ' ' << a;
      if (!agrees(f, want, h, where + "; order" + order.str())) return;
    }
  }
}

TEST(SearchOracle, ExpressionOrderingsMatchBruteForce) {
  const char* const expressions[] = {
      "indeg",
      "outdeg",
      "scc",
      "+ * scc 1000 * -1 * outpath inpath",
      "+ * scc 1000 + / + outdeg 1 + indeg 1 /  +  outpath inpath 1000",
      "dynindeg 5 1",
      "+ outdeg dynindeg 3 -1",
      "dynindegrat 4",
      "+ indeg defor 5 2",
      "cb",
      "ceig",
      "exps",
      "exp",
      "dynexp 4",
      "pm",
      "extdegrat",
  };
  const unsigned seed = 77031;
  std::mt19937 rng(seed);
  std::set<std::string> unbuilt;
  for (int round = 0; round < 300; ++round) {
    Framework f = random_framework(rng);
    const Expected want = brute_force(f.aaf);
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    for (const char* expr : expressions) {
      std::unique_ptr<Heuristic> h;
      {
        Messages messages;
        std::istringstream in(expr);
        h = parseHeuristic(f.aaf, *f.ar, in, messages);
      }
      if (!h) {
        if (std::string(expr) == "indeg") {
          ADD_FAILURE() << "parseHeuristic gave nothing for indeg";
          return;
        }
        unbuilt.insert(expr);
        continue;
      }
      // Descending as the driver sorts by default; ascending on every third
      // framework, as it does for some prediction modes.
      const bool ascending = round % 3 == 2;
      if (ascending)
        h->sortAscending(0);
      else
        h->sort(0);
      if (!agrees(f, want, *h,
                  where + "; \"" + expr + "\"" + (ascending ? " ascending" : " descending")))
        return;
    }
  }
  for (const std::string& e : unbuilt)
    std::cerr << "note: parseHeuristic built no heuristic for \"" << e << "\"; skipped\n";
}
