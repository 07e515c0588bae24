// The grounded solver against a direct least-fixpoint computation on random
// frameworks, and the cases where sweeps and worklists could differ.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "search/solver.h"

using namespace tarvind;

namespace {

AAF random_aaf(std::mt19937& rng, int n, int m) {
  AAF aaf;
  for (int i = 0; i < n; ++i) aaf.add_arg("a" + std::to_string(i));
  for (int k = 0; k < m && n > 0; ++k) {
    const int x = rng() % n, y = rng() % n;
    aaf.atts.push_back(Attack{x, y});
  }
  return aaf;
}

// Iterates the characteristic function from the empty set.
std::vector<int> brute_grounded(const AAF& aaf) {
  const int n = aaf.arg_count();
  std::vector<bool> in(n, false);
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<bool> attacked(n, false);  // attacked by the current set
    for (const Attack& t : aaf.atts)
      if (in[t.active]) attacked[t.passive] = true;
    for (int a = 0; a < n; ++a) {
      if (in[a]) continue;
      bool defended = true;
      for (const Attack& t : aaf.atts)
        if (t.passive == a && !attacked[t.active]) defended = false;
      if (defended) in[a] = changed = true;
    }
  }
  std::vector<int> ext;
  for (int a = 0; a < n; ++a)
    if (in[a]) ext.push_back(a);
  return ext;
}

}  // namespace

TEST(GroundedSolver, MatchesFixpointOnRandomFrameworks) {
  std::mt19937 rng(2024);
  GroundedSolver g;
  for (int round = 0; round < 2000; ++round) {
    const int n = rng() % 12;
    const AAF aaf = random_aaf(rng, n, rng() % (2 * n + 1));
    const AttackRelation ar(aaf);
    const auto expected = brute_grounded(aaf);
    ASSERT_EQ(g.find_ext(ar), expected) << "round " << round;
    const auto all = g.extensions(ar, 1).extensions;
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], expected);
    AAF copy = aaf;
    for (int a = 0; a < n; ++a) {
      const bool in = std::find(expected.begin(), expected.end(), a) != expected.end();
      EXPECT_EQ(g.credulous(ar, a).yes, in) << "round " << round << " arg " << a;
      EXPECT_EQ(g.sceptical(ar, a).yes, in);
    }
  }
}

TEST(GroundedSolver, LongChainTowardsLowerIds) {
  // n-1 attacks n-2 attacks ... 0: the even distance from the top is IN.
  const int n = 200000;
  AAF aaf;
  for (int i = 0; i < n; ++i) aaf.add_arg(std::to_string(i));
  for (int i = n - 1; i > 0; --i) aaf.atts.push_back(Attack{i, i - 1});
  const AttackRelation ar(aaf);
  const auto ext = GroundedSolver().find_ext(ar);
  ASSERT_EQ(ext.size(), static_cast<size_t>(n / 2));
  for (size_t k = 0; k < ext.size(); ++k) EXPECT_EQ(ext[k], static_cast<int>(2 * k + 1));
  EXPECT_TRUE(GroundedSolver().sceptical(ar, 1).yes);
  EXPECT_FALSE(GroundedSolver().credulous(ar, 0).yes);
}

TEST(GroundedSolver, SelfAttackerNeverAccepted) {
  AAF aaf;
  for (int i = 0; i < 3; ++i) aaf.add_arg(std::to_string(i));
  // 0 defeats 1's only other attacker... 1 attacks itself; 2 unattacked attacks 0? no:
  // 2 -> 0 (0 OUT), 0 -> 1, 1 -> 1.
  aaf.atts = {Attack{2, 0}, Attack{0, 1}, Attack{1, 1}};
  const AttackRelation ar(aaf);
  EXPECT_EQ(GroundedSolver().find_ext(ar), (std::vector<int>{2}));
}
