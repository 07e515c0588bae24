// `-a '*'`: every argument's answer, one "NAME YES"/"NAME NO" line each in
// declaration order, equal to the brute force on random frameworks for every
// DC and DS task of every semantics, in APX and i23 input; nothing else on
// standard output, and the single-argument runs unchanged.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "brute_force.h"
#include "core/task.h"
#include "tool.h"

using namespace tarvind;

namespace {

const oracle::Extensions& of(const oracle::Expected& e, Semantics s, oracle::Extensions& one) {
  switch (s) {
    case Semantics::AD: return e.ad;
    case Semantics::CO: return e.co;
    case Semantics::PR: return e.pr;
    case Semantics::ST: return e.st;
    case Semantics::SST: return e.sst;
    case Semantics::STG: return e.stg;
    case Semantics::GR: one = {e.gr}; return one;
    case Semantics::ID: one = {e.id}; return one;
  }
  return e.co;
}

std::string apx(const AAF& aaf) {
  std::string s;
  for (int a = 0; a < aaf.arg_count(); ++a) s += "arg(" + std::string(aaf.name(a)) + ").\n";
  for (const Attack& t : aaf.atts)
    s += "att(" + std::string(aaf.name(t.active)) + "," + std::string(aaf.name(t.passive)) + ").\n";
  return s;
}

std::string i23(const AAF& aaf) {
  std::string s = "p af " + std::to_string(aaf.arg_count()) + "\n";
  for (const Attack& t : aaf.atts)
    s += std::to_string(t.active + 1) + " " + std::to_string(t.passive + 1) + "\n";
  return s;
}

}  // namespace

TEST(DriverAllArguments, EveryTaskMatchesBruteForce) {
  std::mt19937 rng(808);
  // Enough rounds for the set-at-a-time loops to meet frameworks with several
  // extensions, self-attacks and none at all.
  for (int round = 0; round < 24; ++round) {
    const heur::Framework f = oracle::random_framework(rng, 10, 2);
    const oracle::Expected want = oracle::brute_force(f.aaf);
    const bool as_i23 = round % 2 == 1;
    const std::string path = as_i23 ? tool::write_file("all.af", i23(f.aaf))
                                    : tool::write_file("all.apx", apx(f.aaf));
    for (const Task& t : TASKS) {
      if (!is_query(t.problem)) continue;
      const std::string task = name_of(t);
      const tool::Result r = tool::run({"-p", task, "-f", path, "-a", "*"});
      oracle::Extensions one;
      const oracle::Extensions& exts = of(want, t.semantics, one);
      std::string expect;
      for (int a = 0; a < f.aaf.arg_count(); ++a) {
        expect += as_i23 ? std::to_string(a + 1) : std::string(f.aaf.name(a));
        expect += oracle::holds(exts, a, t.problem == Problem::DS) ? " YES\n" : " NO\n";
      }
      ASSERT_EQ(r.status, 0) << task << " " << r.err;
      ASSERT_EQ(r.out, expect) << task << " round " << round << ": " << oracle::describe(f.aaf);
    }
  }
}

TEST(DriverAllArguments, OneArgumentRunsKeepTheirOutput) {
  const std::string path = tool::write_file("one.apx", "arg(a).\narg(b).\natt(a,b).\n");
  EXPECT_EQ(tool::run({"-p", "DC-PR", "-f", path, "-a", "b", "--engine", "sat"}).out, "NO\n");
  EXPECT_EQ(tool::run({"-p", "DS-PR", "-f", path, "-a", "*", "-d", "1"}).out, "a YES\nb NO\n");
  const tool::Result missing = tool::run({"-p", "DC-PR", "-f", path, "-a", "c"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Argument \"c\" not found"), std::string::npos);
}
