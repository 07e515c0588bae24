// The flat ABA solver against the brute force on random small frameworks
// (cyclic rules, empty bodies, self-contrary assumptions), every task and
// semantics, queries on every atom; relations that must hold between the
// semantics on frameworks too large for the brute force.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "aba_brute_force.h"
#include "core/aba_grounded.h"
#include "aba/aba_solver.h"

using namespace tarvind;

namespace {

using aba_oracle::Extensions;
using aba_oracle::show;

const Semantics ABA[] = {Semantics::AD, Semantics::CO, Semantics::PR, Semantics::ST, Semantics::GR};

const Extensions& expected_of(const aba_oracle::Expected& e, Semantics s, Extensions& gr) {
  switch (s) {
    case Semantics::AD: return e.ad;
    case Semantics::CO: return e.co;
    case Semantics::PR: return e.pr;
    case Semantics::ST: return e.st;
    default: gr = {e.gr}; return gr;
  }
}

bool derives(const ABAF& f, const extension_t& s, atom_t q) { return aba_oracle::theory(f, s)[q] != 0; }

// Every answer of one framework under one semantics: EE and SE on fresh
// solvers, then DC and DS of every atom on one solver, as the library may
// use it.
void check_framework(const ABAF& f, const std::string& context, AbaSolver::Config cfg = {}) {
  const aba_oracle::Expected e = aba_oracle::brute_force(f);
  for (const Semantics sem : ABA) {
    Extensions gr;
    const Extensions& want = expected_of(e, sem, gr);
    SCOPED_TRACE(context + " " + name_of(sem) + "\n" + aba_oracle::to_text(f));
    {
      AbaSolver s(f, sem, cfg);
      const Answer ee = s.extensions(0);
      const Extensions got(ee.extensions.begin(), ee.extensions.end());
      EXPECT_EQ(got, want);
      EXPECT_EQ(got.size(), ee.extensions.size()) << "an extension twice";
    }
    {
      AbaSolver s(f, sem, cfg);
      const Answer se = s.extensions(1);
      ASSERT_LE(se.extensions.size(), 1u);
      EXPECT_EQ(se.extensions.empty(), want.empty());
      if (!se.extensions.empty()) {
        EXPECT_TRUE(want.count(se.extensions[0])) << show(se.extensions[0]);
      }
    }
    AbaSolver s(f, sem, cfg);
    for (atom_t q = 0; q < f.atom_cnt(); ++q)
      for (const bool sceptical : {false, true}) {
        SCOPED_TRACE(std::string(sceptical ? "DS " : "DC ") + std::to_string(q + 1));
        bool yes = sceptical;
        for (const extension_t& x : want)
          if (derives(f, x, q) != sceptical) yes = !sceptical;
        const Answer a = s.acceptance(q, sceptical);
        EXPECT_EQ(a.yes, yes);
        if (a.yes != sceptical) {
          ASSERT_TRUE(a.witness.has_value());
          EXPECT_TRUE(want.count(*a.witness)) << show(*a.witness);
          EXPECT_EQ(derives(f, *a.witness, q), !sceptical) << show(*a.witness);
        }
      }
  }
}

// Lazy loop formulas only, and ranks on the looped atoms from the first
// round on.
TEST(Aba, EveryTaskAgreesWithTheBruteForce) {
  AbaSolver::Config ranked;
  ranked.rank_after = 0;
  for (const AbaSolver::Config& cfg : {AbaSolver::Config(), ranked}) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
      const int atoms = 1 + round % 16;
      const double share = 0.2 + 0.6 * ((round / 16) % 4) / 3.0;
      const ABAF f = aba_oracle::random_framework(rng, atoms, share);
      check_framework(f, "round " + std::to_string(round) + (cfg.rank_after ? "" : " ranked"), cfg);
      if (HasFailure()) return;
    }
  }
}

// Hand-made cases where a careless encoding goes wrong.
TEST(Aba, CyclesAndEdgeCases) {
  struct Case {
    const char* name;
    int atoms;
    std::vector<atom_t> assumptions;
    std::vector<std::pair<atom_t, atom_t>> contraries;
    std::vector<std::vector<atom_t>> rules;  // head first
  };
  const Case cases[] = {
      // 3 <- 4 <- 3 supports itself only: nothing attacks 1, {1, 2} is stable.
      {"self-supporting loop", 4, {0, 1}, {{0, 2}, {1, 3}}, {{2, 3}, {3, 2}}},
      // Only 2 enters the loop 3 <- 4 <- 3, and 3 is the contrary of 2: the
      // loop may not attack 2 on its own, so {1} is not stable.
      {"the loop as the only attack", 5, {0, 1}, {{0, 4}, {1, 2}}, {{2, 3}, {3, 2}, {3, 1}}},
      // The loop 3 <- 4 <- 3 entered from 2: {2} attacks 1 through it.
      {"loop with an entry", 4, {0, 1}, {{0, 3}, {1, 0}}, {{2, 3}, {3, 2}, {2, 1}}},
      // Two loops feeding each other, one entry far away.
      {"nested loops", 7, {0, 1, 2}, {{0, 5}, {1, 6}, {2, 0}}, {{3, 4}, {4, 3}, {5, 4, 3}, {4, 5}, {6, 1}, {3, 2}}},
      {"self-contrary", 2, {0, 1}, {{0, 0}, {1, 0}}, {}},
      {"fact as contrary", 3, {0, 1}, {{0, 2}}, {{2}}},
      {"no assumptions", 3, {}, {}, {{0, 1}, {1}}},
      {"assumptions only", 2, {0, 1}, {}, {}},
      {"contrary is another assumption", 2, {0, 1}, {{0, 1}, {1, 0}}, {}},
  };
  AbaSolver::Config ranked;
  ranked.rank_after = 0;
  for (const Case& c : cases) {
    ABAF f;
    f.reset(c.atoms);
    for (atom_t a : c.assumptions) f.add_assumption(a);
    for (const auto& [a, x] : c.contraries) f.set_contrary(a, x);
    for (const auto& r : c.rules) f.add_rule(r[0], r.data() + 1, static_cast<int>(r.size()) - 1);
    check_framework(f, c.name);
    check_framework(f, std::string(c.name) + " ranked", ranked);
  }
  ABAF empty;
  empty.reset(0);
  for (const Semantics sem : ABA) {
    AbaSolver s(empty, sem);
    const Answer a = s.extensions(0);
    EXPECT_EQ(a.extensions, std::vector<extension_t>{extension_t()}) << name_of(sem);
  }
  EXPECT_THROW(AbaSolver(empty, Semantics::SST), std::invalid_argument);
}

// Beyond the brute force: every stable set is preferred and every preferred
// set admissible and complete-closed; grounded is inside every complete and
// preferred set; credulous acceptance is the same under AD, CO and PR.
TEST(Aba, RelationsBetweenSemantics) {
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    ABAF f;
    {
      // 40 to 60 atoms, a third assumptions, cyclic bodies of 1 to 3 atoms.
      const int n = 40 + round % 21;
      f.reset(n);
      std::uniform_int_distribution<int> pick(0, n - 1);
      for (atom_t a = 0; a < n / 3; ++a) f.add_assumption(a);
      for (atom_t a = 0; a < n / 3; ++a) f.set_contrary(a, pick(rng));
      for (atom_t h = n / 3; h < n; ++h)
        for (int r = 0, rules = 1 + pick(rng) % 3; r < rules; ++r) {
          std::vector<atom_t> body(1 + pick(rng) % 3);
          for (atom_t& b : body) b = pick(rng);
          f.add_rule(h, body.data(), static_cast<int>(body.size()));
        }
    }
    AbaSolver st(f, Semantics::ST), pr(f, Semantics::PR), co(f, Semantics::CO), ad(f, Semantics::AD),
        gr(f, Semantics::GR);
    const extension_t g = gr.extensions(1).extensions.at(0);
    const std::vector<extension_t> prs = pr.extensions(0).extensions;
    const std::set<extension_t> pr_set(prs.begin(), prs.end());
    for (const extension_t& s : st.extensions(0).extensions) EXPECT_TRUE(pr_set.count(s)) << show(s);
    AbaDefence def(f);
    for (const extension_t& p : prs) {
      EXPECT_TRUE(aba_oracle::subset(g, p)) << show(p);
      std::vector<char> set(f.atom_cnt(), 0);
      for (atom_t a : p) set[a] = 1;
      EXPECT_EQ(def.closure(set), set) << "not complete " << show(p);
    }
    for (const extension_t& c : co.extensions(300).extensions) EXPECT_TRUE(aba_oracle::subset(g, c)) << show(c);
    for (atom_t q = 0; q < f.atom_cnt(); ++q) {
      const bool by_ad = ad.acceptance(q, false).yes;
      EXPECT_EQ(co.acceptance(q, false).yes, by_ad) << q + 1;
      EXPECT_EQ(pr.acceptance(q, false).yes, by_ad) << q + 1;
      // DS-PR against the enumerated preferred sets.
      bool all = true;
      for (const extension_t& p : prs) all = all && derives(f, p, q);
      EXPECT_EQ(pr.acceptance(q, true).yes, all) << q + 1;
    }
  }
}

// The generator's shape (bench/aba_gen.py): assumptions 0 .. k-1 with
// random contraries, every other atom heading 1 .. max_rules rules of 1 ..
// max_body atoms drawn from all atoms.
ABAF generated(std::mt19937& rng, int n, int k, int max_rules, int max_body) {
  ABAF f;
  f.reset(n);
  std::uniform_int_distribution<int> pick(0, n - 1);
  for (atom_t a = 0; a < k; ++a) {
    f.add_assumption(a);
    f.set_contrary(a, pick(rng));
  }
  for (atom_t h = k; h < n; ++h)
    for (int r = 0, rules = 1 + pick(rng) % max_rules; r < rules; ++r) {
      std::vector<atom_t> body(1 + pick(rng) % max_body);
      for (atom_t& b : body) b = pick(rng);
      f.add_rule(h, body.data(), static_cast<int>(body.size()));
    }
  return f;
}

// The generator's shape (bench/aba_gen.py: a share of assumptions, every
// other atom heading several rules of bodies drawn from all atoms), large
// enough that loops recur: ranks from the first round (kept, or dropped at
// the first conflict) and lazy loop formulas alone give the same answers on
// every task and assumption.
TEST(Aba, RanksAgreeWithLazyLoops) {
  std::mt19937 rng(33);
  AbaSolver::Config lazy, ranked, dropped;
  lazy.statistics = ranked.statistics = true;
  lazy.rank_after = INT64_MAX;
  ranked.rank_after = dropped.rank_after = 0;
  dropped.rank_conflicts = 1;
  std::int64_t ranked_atoms = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const int n = 60 + 20 * (round % 8);
    const double ratio = round % 2 ? 0.3 : 0.2;
    const int max_rules = 2 + round % 4, max_body = 2 + round % 3;
    const int k = static_cast<int>(ratio * n);
    const ABAF f = generated(rng, n, k, max_rules, max_body);
    for (const Semantics sem : {Semantics::PR, Semantics::CO, Semantics::ST}) {
      SCOPED_TRACE(name_of(sem));
      AbaSolver a(f, sem, lazy), b(f, sem, ranked), c(f, sem, dropped);
      if (sem != Semantics::CO) {
        const std::vector<extension_t> ea = a.extensions(0).extensions, eb = b.extensions(0).extensions,
                                       ec = c.extensions(0).extensions;
        const std::set<extension_t> sa(ea.begin(), ea.end());
        EXPECT_EQ(sa, std::set<extension_t>(eb.begin(), eb.end()));
        EXPECT_EQ(sa, std::set<extension_t>(ec.begin(), ec.end()));
      }
      for (atom_t q = 0; q < k; ++q)
        for (const bool sceptical : {false, true}) {
          const Answer x = a.acceptance(q, sceptical), y = b.acceptance(q, sceptical);
          EXPECT_EQ(x.yes, y.yes) << (sceptical ? "DS " : "DC ") << q + 1;
          EXPECT_EQ(c.acceptance(q, sceptical).yes, x.yes) << (sceptical ? "DS " : "DC ") << q + 1;
          ranked_atoms = std::max(ranked_atoms, y.stats.get("ranked_atoms").value_or(0));
        }
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(ranked_atoms, 0) << "no framework needed a loop formula";
}

// An extension found by one question answers the later ones it settles,
// with no SAT call: DC of what it derives, DS of what it does not.
TEST(Aba, FoundExtensionsAnswerLaterQuestions) {
  std::mt19937 rng(5);
  AbaSolver::Config cfg;
  cfg.statistics = true;
  int settled = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const ABAF f = generated(rng, 80, 24, 3, 3);
    AbaDerivation derivation(f);
    for (const Semantics sem : {Semantics::PR, Semantics::ST}) {
      AbaSolver s(f, sem, cfg);
      const Answer se = s.extensions(1);
      if (se.extensions.empty()) continue;
      const extension_t& e = se.extensions[0];
      std::vector<char> in(f.atom_cnt(), 0), th;
      for (atom_t a : e) in[a] = 1;
      derivation.derive(in, th);
      const std::int64_t calls = se.stats.get("sat_calls").value_or(0);
      for (atom_t q = 0; q < f.atom_cnt(); ++q) {
        const Answer a = s.acceptance(q, !th[q]);
        EXPECT_EQ(a.yes, th[q] != 0) << q + 1;
        ASSERT_TRUE(a.witness.has_value()) << q + 1;
        EXPECT_EQ(*a.witness, e) << q + 1;
        EXPECT_EQ(a.stats.get("sat_calls").value_or(0), calls) << q + 1;
        ++settled;
      }
    }
  }
  EXPECT_GT(settled, 0);
}

}  // namespace
