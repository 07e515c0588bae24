// ABA certificates against brute force: on small random flat frameworks
// (cyclic rules, facts, self-contrary and uncontraried assumptions) every
// task is certified and verified, the answer agrees with the oracle, and
// a flipped or altered answer is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "aba_brute_force.h"
#include "check/aba_semantics.h"
#include "sat/ipasir.h"
#include "tool.h"

namespace {

tool::Result check(const std::vector<std::string>& args) { return tool::run_child(args, [] {}, TARVIND_CHECK_BIN); }

std::string w_line(const extension_t& e) {
  std::string out = "w";
  for (atom_t a : e) out += " " + std::to_string(a + 1);
  return out + "\n";
}

// The set of a "w ..." line.
extension_t w_set(const std::string& line) {
  extension_t e;
  size_t i = 1;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\n')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\n') ++j;
    if (j > i) e.push_back(std::stoi(line.substr(i, j - i)) - 1);
    i = j;
  }
  std::sort(e.begin(), e.end());
  return e;
}

}  // namespace

TEST(CertifyAba, AgreesWithBruteForceAndRefusesFlippedAnswers) {
  std::mt19937 rng(5);
  const struct {
    const char* sem;
    aba_oracle::Extensions aba_oracle::Expected::*exts;
  } sems[] = {{"AD", &aba_oracle::Expected::ad},
              {"CO", &aba_oracle::Expected::co},
              {"PR", &aba_oracle::Expected::pr},
              {"ST", &aba_oracle::Expected::st},
              {"GR", nullptr}};
  int obligations = 0, shortcuts = 0;
  const auto p_is_query = [](const char* p) { return p[0] == 'D'; };
  for (int round = 0; round < 16; ++round) {
    const ABAF f = aba_oracle::random_framework(rng, 2 + static_cast<int>(rng() % 7), 0.5);
    const aba_oracle::Expected truth = aba_oracle::brute_force(f);
    const std::string file = tool::write_file("cert_aba.aba", aba_oracle::to_text(f));
    const int q = static_cast<int>(rng() % f.atom_cnt());
    const std::string arg = std::to_string(q + 1);
    for (const auto& s : sems) {
      const aba_oracle::Extensions exts =
          s.exts ? truth.*s.exts : aba_oracle::Extensions{truth.gr};
      const auto derives = [&](const extension_t& e) { return aba_oracle::theory(f, e)[q] != 0; };
      for (const char* problem : {"EE", "SE", "DC", "DS"}) {
        const std::string task = std::string(problem) + "-" + s.sem;
        const std::string dir = tool::scratch_dir() + "/cert_aba_dir";
        const auto made = tool::run({"-p", task, "-f", file, "-a", arg, "--certify", dir});
        ASSERT_EQ(made.status, 0) << task << "\n" << aba_oracle::to_text(f) << made.err;
        const auto verdict = check({"-p", task, "-f", file, "-a", arg, dir});
        ASSERT_EQ(verdict.out, "VERIFIED\n") << task << "\n" << aba_oracle::to_text(f) << verdict.err;
        const std::string index = tool::slurp(dir + "/index.txt");
        obligations += index.find(".drat)") != std::string::npos;
        shortcuts += (p_is_query(problem) && std::string(s.sem) != "GR" && index.find("\ngrounded\t") != std::string::npos);
        // The answer, from the oracle, and one it must refuse.
        std::string expected, wrong;
        const std::string p = problem;
        if (p == "EE") {
          std::vector<std::string> lines;
          for (const extension_t& e : exts) lines.push_back(w_line(e));
          std::vector<std::string> got;
          std::string out = made.out;
          for (size_t i = 0; i < out.size();) {
            const size_t j = out.find('\n', i);
            got.push_back(out.substr(i, j - i + 1));
            i = j + 1;
          }
          if (got == std::vector<std::string>{"NO\n"}) got.clear();
          std::sort(lines.begin(), lines.end());
          std::sort(got.begin(), got.end());
          EXPECT_EQ(got, lines) << task << "\n" << aba_oracle::to_text(f);
          // One extension dropped, or NO where there are some.
          wrong = made.out.find('\n') + 1 < made.out.size() ? made.out.substr(made.out.find('\n') + 1) : "NO\n";
        } else if (p == "SE") {
          EXPECT_EQ(made.out == "NO\n", exts.empty()) << task;
          if (!exts.empty()) {
            EXPECT_EQ(exts.count(w_set(made.out)), 1u) << task << " " << made.out;
          }
          wrong = exts.empty() ? "w\n" : "NO\n";
        } else {
          const bool sceptical = p == "DS";
          bool yes = sceptical;
          for (const extension_t& e : exts) yes = sceptical ? yes && derives(e) : yes || derives(e);
          EXPECT_EQ(made.out.substr(0, made.out.find('\n') + 1), yes ? "YES\n" : "NO\n")
              << task << "\n" << aba_oracle::to_text(f);
          // The flip with a witness where its style wants one: some
          // extension, which cannot be the witness it claims.
          const std::string some = w_line(exts.empty() ? extension_t{} : *exts.begin());
          wrong = sceptical ? (yes ? "NO\n" + some : "YES\n") : (yes ? "NO\n" : "YES\n" + some);
        }
        if (wrong == made.out) continue;
        std::ofstream(dir + "/answer", std::ios::binary) << wrong;
        const auto refused = check({"-p", task, "-f", file, "-a", arg, dir});
        EXPECT_EQ(refused.out.rfind("REJECTED ", 0), 0u) << task << " answer " << wrong << "\n"
                                                          << aba_oracle::to_text(f) << refused.out << refused.err;
      }
    }
  }
  EXPECT_GT(obligations, 0);
  EXPECT_GT(shortcuts, 0);
}

// The checker's encoder is exact: with the assumptions fixed to a set, the
// base formula is satisfiable exactly when the set is admissible, complete
// or stable (cyclic rules too, where ranks order the derivations).
TEST(CertifyAba, EncoderModelsAreExactlyTheSets) {
  std::mt19937 rng(9);
  for (int round = 0; round < 150; ++round) {
    const ABAF f = aba_oracle::random_framework(rng, 2 + static_cast<int>(rng() % 9), 0.45);
    const aba_oracle::Expected truth = aba_oracle::brute_force(f);
    const AbaModel model(f);
    const std::vector<atom_t> as = f.assumptions();
    for (const auto& [base, sets] : {std::pair<Base, const aba_oracle::Extensions*>{Base::ADMISSIBLE, &truth.ad},
                                     {Base::COMPLETE, &truth.co},
                                     {Base::STABLE, &truth.st}}) {
      const Formula formula = model.formula(base);
      void* sat = ipasir_init();
      for (int l : formula.lits) ipasir_add(sat, l);
      for (std::uint32_t mask = 0; mask < (std::uint32_t{1} << as.size()); ++mask) {
        extension_t e;
        for (size_t i = 0; i < as.size(); ++i) {
          const bool in = mask >> i & 1u;
          ipasir_assume(sat, in ? as[i] + 1 : -(as[i] + 1));
          if (in) e.push_back(as[i]);
        }
        EXPECT_EQ(ipasir_solve(sat) == 10, sets->count(e) == 1)
            << static_cast<int>(base) << " " << aba_oracle::show(e) << "\n" << aba_oracle::to_text(f);
      }
      ipasir_release(sat);
    }
  }
}

// The compatible witnesses of a PR sceptical YES carry over to flat ABA:
// admissible sets S_i deriving q such that every admissible set not
// deriving q holds an assumption each S_i attacks. Sound on random lists
// of witnesses, and complete with all admissible sets deriving q.
TEST(CertifyAba, CompatibleWitnessesDecideScepticalPreferred) {
  std::mt19937 rng(13);
  int shown = 0;  // sceptical, with admissible sets not deriving q to refute
  for (int round = 0; round < 200; ++round) {
    const ABAF f = aba_oracle::random_framework(rng, 2 + static_cast<int>(rng() % 8), 0.5);
    const aba_oracle::Expected truth = aba_oracle::brute_force(f);
    for (atom_t q = 0; q < f.atom_cnt(); ++q) {
      std::vector<extension_t> with, without;
      for (const extension_t& e : truth.ad) (aba_oracle::theory(f, e)[q] ? with : without).push_back(e);
      const auto refuted = [&](const std::vector<extension_t>& witnesses) {
        for (const extension_t& e : without) {
          bool all = true;
          for (const extension_t& s : witnesses) {
            const std::vector<char> th = aba_oracle::theory(f, s);
            bool one = false;
            for (atom_t a : e) one = one || (f.contrary(a) >= 0 && th[f.contrary(a)]);
            all = all && one;
          }
          if (all) return false;
        }
        return true;
      };
      bool sceptical = true;
      for (const extension_t& p : truth.pr) sceptical = sceptical && aba_oracle::theory(f, p)[q];
      EXPECT_EQ(refuted(with), sceptical) << q + 1 << "\n" << aba_oracle::to_text(f);
      shown += sceptical && !without.empty();
      std::vector<extension_t> some;
      for (const extension_t& s : with)
        if (rng() % 3 == 0) some.push_back(s);
      if (refuted(some)) {
        EXPECT_TRUE(sceptical) << q + 1 << "\n" << aba_oracle::to_text(f);
      }
    }
  }
  EXPECT_GT(shown, 20);
}
