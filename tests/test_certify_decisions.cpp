// The acceptance certificates against brute force: every DC/DS answer on
// small random frameworks is certified and verified, its flipped answer is
// refused, and the sceptical-preferred argument the checker relies on
// (witnesses that each admissible set without the query is attacked by)
// holds and suffices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "brute_force.h"
#include "tool.h"

namespace fs = std::filesystem;

namespace {

tool::Result check(const std::vector<std::string>& args) { return tool::run_child(args, [] {}, TARVIND_CHECK_BIN); }

std::string apx_of(const AAF& aaf) {
  std::string apx;
  for (int a = 0; a < aaf.arg_count(); ++a) apx += "arg(a" + std::to_string(a) + ").\n";
  for (const Attack& t : aaf.atts) apx += "att(a" + std::to_string(t.active) + ",a" + std::to_string(t.passive) + ").\n";
  return apx;
}

}  // namespace

TEST(CertifyDecisions, AgreeWithBruteForceAndFlippedAnswersAreRefused) {
  std::mt19937 rng(7);
  const struct {
    const char* task;
    bool sceptical;
    oracle::Extensions oracle::Expected::*exts;
  } tasks[] = {{"DC-AD", false, &oracle::Expected::ad}, {"DS-AD", true, &oracle::Expected::ad},
               {"DC-CO", false, &oracle::Expected::co}, {"DC-PR", false, &oracle::Expected::pr},
               {"DC-ST", false, &oracle::Expected::st}, {"DS-PR", true, &oracle::Expected::pr},
               {"DS-ST", true, &oracle::Expected::st}};
  // Sceptical but not grounded: floating acceptance (a3 behind a cycle
  // whose both sides attack its attacker), and a0 defended by itself
  // against a self-attacker beside a pair.
  const std::vector<std::pair<int, std::vector<std::pair<int, int>>>> fixed = {
      {4, {{0, 1}, {1, 0}, {0, 2}, {1, 2}, {2, 3}}},
      {4, {{1, 1}, {1, 0}, {0, 1}, {2, 3}, {3, 2}}},
  };
  int shortcuts = 0, witnessed = 0;
  for (int round = 0; round < 45; ++round) {
    heur::Framework f = oracle::random_framework(rng, 9, 2);
    int q = f.aaf.arg_count() == 0 ? 0 : static_cast<int>(rng() % f.aaf.arg_count());
    if (round < static_cast<int>(fixed.size())) {
      f = heur::Framework{};
      for (int i = 0; i < fixed[round].first; ++i) f.aaf.add_arg("a" + std::to_string(i));
      for (const auto& [x, y] : fixed[round].second) f.aaf.atts.push_back(Attack{x, y});
      f.ar = std::make_unique<AttackRelation>(f.aaf);
      q = round == 0 ? 3 : 0;
    }
    if (f.aaf.arg_count() == 0) continue;
    const oracle::Expected truth = oracle::brute_force(f.aaf);
    const std::string apx = tool::write_file("decide.apx", apx_of(f.aaf));
    const std::string arg = "a" + std::to_string(q);
    for (const auto& t : tasks) {
      const std::string dir = tool::scratch_dir() + "/decide_cert";
      const auto made = tool::run({"-p", t.task, "-f", apx, "-a", arg, "--certify", dir});
      const bool yes = oracle::holds(truth.*t.exts, q, t.sceptical);
      ASSERT_EQ(made.out, yes ? "YES\n" : "NO\n") << t.task << " " << oracle::describe(f.aaf) << made.err;
      ASSERT_EQ(check({"-p", t.task, "-f", apx, "-a", arg, dir}).out, "VERIFIED\n")
          << t.task << " " << oracle::describe(f.aaf);
      const std::string index = tool::slurp(dir + "/index.txt");
      shortcuts += index.find("\ngrounded\t") != std::string::npos;
      witnessed += index.find("\nattacked_without_arg\t") != std::string::npos;
      std::ofstream(dir + "/answer", std::ios::binary) << (yes ? "NO\n" : "YES\n");
      const auto flipped = check({"-p", t.task, "-f", apx, "-a", arg, dir});
      EXPECT_EQ(flipped.out.rfind("REJECTED ", 0), 0u) << t.task << " " << oracle::describe(f.aaf) << flipped.out;
    }
  }
  EXPECT_GT(shortcuts, 0);
  EXPECT_GT(witnessed, 0);
}

// Sets S_1..S_k, admissible with a, such that no admissible set without a
// holds, for every i, an argument S_i attacks: then a is in every
// preferred extension (soundness, on random lists of witnesses), and when
// a is, the list of all admissible sets with a is one (completeness).
TEST(CertifyDecisions, CompatibleWitnessesDecideScepticalPreferred) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const heur::Framework f = oracle::random_framework(rng, 8, 2);
    const int n = f.aaf.arg_count();
    const oracle::Expected truth = oracle::brute_force(f.aaf);
    const auto attacked = [&](const extension_t& s) {
      std::vector<char> hit(n, 0);
      for (int x : s)
        for (int b : f.ar->attacked_set(x)) hit[b] = 1;
      return hit;
    };
    for (int a = 0; a < n; ++a) {
      std::vector<extension_t> with, without;
      for (const extension_t& e : truth.ad)
        (std::binary_search(e.begin(), e.end(), a) ? with : without).push_back(e);
      const auto refuted = [&](const std::vector<extension_t>& witnesses) {
        for (const extension_t& e : without) {
          bool all = true;
          for (const extension_t& s : witnesses) {
            const auto hit = attacked(s);
            bool one = false;
            for (int x : e) one = one || hit[x];
            all = all && one;
          }
          if (all) return false;
        }
        return true;
      };
      const bool sceptical = oracle::holds(truth.pr, a, true);
      EXPECT_EQ(refuted(with), sceptical) << a << ": " << oracle::describe(f.aaf);
      std::vector<extension_t> some;
      for (const extension_t& s : with)
        if (rng() % 3 == 0) some.push_back(s);
      if (refuted(some)) {
        EXPECT_TRUE(sceptical) << a << ": " << oracle::describe(f.aaf);
      }
    }
  }
}
