// Every argument at once (the command line's SatSolver::accepted and the
// library's DynamicSolver::accepted) against one question per argument, on
// frameworks large enough for the set-at-a-time loops to take batches,
// drop refuted ones and ask the sceptical preferred candidates as a set:
// random, mostly symmetric and chain-like shapes with self-attacks and
// repeated attacks; on small ones against the brute force too.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brute_force.h"
#include "core/grounded.h"
#include "dynamic/dynamic_solver.h"
#include "fixed/sat_solver.h"

using namespace tarvind;

namespace {

// n arguments; `shape` 0: random attacks, 1: mostly symmetric pairs, 2: a
// chain with random chords and back edges. Every shape gets a few
// self-attacks and repeated attacks.
AAF make(std::mt19937& rng, int n, int shape) {
  AAF aaf;
  for (int i = 0; i < n; ++i) aaf.add_arg("a" + std::to_string(i));
  auto att = [&](int x, int y) { aaf.atts.push_back(Attack{x, y}); };
  auto any = [&] { return static_cast<int>(rng() % n); };
  const int m = n * (1 + static_cast<int>(rng() % 3));
  for (int k = 0; k < m; ++k) {
    const int x = any(), y = any();
    if (shape == 1) {
      att(x, y);
      if (rng() % 6) att(y, x);
    } else if (shape == 2) {
      if (k < n - 1) att(k, k + 1);
      if (rng() % 3 == 0) att(x, y);
    } else {
      att(x, y);
    }
  }
  for (int k = 0; k < 1 + n / 25; ++k) att(any(), any());
  for (int k = 0; k < 2; ++k) {
    const int x = any();
    att(x, x);
  }
  if (!aaf.atts.empty()) att(aaf.atts.front().active, aaf.atts.front().passive);
  return aaf;
}

std::string show(const AAF& aaf) {
  std::string s = std::to_string(aaf.arg_count()) + " arguments:";
  for (const Attack& t : aaf.atts)
    s += " " + std::to_string(t.active) + ">" + std::to_string(t.passive);
  return s;
}

// budget: the conflicts of the credulous set before DS-PR asks one argument
// at a time (0: at once).
std::vector<char> library_accepted(const AAF& aaf, Semantics sem, bool sceptical,
                                   std::int64_t budget = 20000) {
  DynamicSolver::Tuning t;
  t.all_credulous_budget = budget;
  DynamicSolver d(t);
  for (int a = 0; a < aaf.arg_count(); ++a) d.add_argument(a);
  std::set<std::pair<int, int>> seen;
  for (const Attack& t : aaf.atts)
    if (seen.insert({t.active, t.passive}).second) d.add_attack(t.active, t.passive);
  return d.accepted(sem, sceptical);
}

const Semantics SAT_SEMANTICS[] = {Semantics::AD,  Semantics::CO,  Semantics::PR, Semantics::ST,
                                   Semantics::SST, Semantics::STG, Semantics::ID};

}  // namespace

TEST(AllArguments, EqualOneQuestionPerArgumentInBothEngines) {
  std::mt19937 rng(2027);
  for (int round = 0; round < 36; ++round) {
    const int n = 20 + static_cast<int>(rng() % 100);
    const AAF aaf = make(rng, n, round % 3);
    const AttackRelation ar(aaf);
    for (Semantics sem : SAT_SEMANTICS)
      for (bool sceptical : {false, true}) {
        // Semi-stable and stage one question per argument on the larger
        // frameworks cost more than the rest together.
        if ((sem == Semantics::SST || sem == Semantics::STG) && n > 60) continue;
        std::vector<char> one(n);
        SatSolver single(sem);
        for (int a = 0; a < n; ++a) one[a] = single.acceptance(ar, a, sceptical).yes;
        // Every other round the credulous set of DS-PR gives up at once.
        SatSolver::Config cfg;
        cfg.all_credulous_budget = round % 2 ? 0 : 20000;
        SatSolver all(sem, cfg);
        const std::vector<char> cli = all.accepted(ar, sceptical).yes;
        const std::vector<char> lib = library_accepted(aaf, sem, sceptical, cfg.all_credulous_budget);
        for (int a = 0; a < n; ++a) {
          ASSERT_EQ(cli[a], one[a]) << (sceptical ? "DS-" : "DC-") << name_of(sem) << " a" << a
                                    << " -a '*', round " << round << ": " << show(aaf);
          ASSERT_EQ(lib[a], one[a]) << (sceptical ? "DS-" : "DC-") << name_of(sem) << " a" << a
                                    << " accepted(), round " << round << ": " << show(aaf);
        }
      }
  }
}

TEST(AllArguments, SmallShapesMatchBruteForce) {
  std::mt19937 rng(77);
  for (int round = 0; round < 45; ++round) {
    const AAF aaf = make(rng, 3 + static_cast<int>(rng() % 10), round % 3);
    const int n = aaf.arg_count();
    const oracle::Expected want = oracle::brute_force(aaf);
    const AttackRelation ar(aaf);
    const std::pair<Semantics, const oracle::Extensions*> cases[] = {
        {Semantics::CO, &want.co}, {Semantics::PR, &want.pr}, {Semantics::ST, &want.st}};
    for (const auto& [sem, exts] : cases)
      for (bool sceptical : {false, true}) {
        SatSolver all(sem);
        const std::vector<char> cli = all.accepted(ar, sceptical).yes;
        const std::vector<char> lib = library_accepted(aaf, sem, sceptical);
        for (int a = 0; a < n; ++a) {
          const bool expect = oracle::holds(*exts, a, sceptical);
          ASSERT_EQ(cli[a], expect) << name_of(sem) << " a" << a << " round " << round << ": "
                                    << show(aaf);
          ASSERT_EQ(lib[a], expect) << name_of(sem) << " a" << a << " round " << round << ": "
                                    << show(aaf);
        }
      }
  }
}
