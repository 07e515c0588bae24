// The 2023 interface through the binary: format choice, answers in the 2023
// style with their witnesses, nothing else on stdout, and exit statuses.
// Where a framework has several right answers the check accepts any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tool.h"

namespace {

// 1 <-> 2, 2 -> 3: preferred and stable {1,3} and {2}; grounded {}.
const char* const FORK = "p af 3\n# the fork\n1 2\n2 1\n2 3\n";
// 1 -> 2 -> 3: everything is {1,3}.
const char* const CHAIN = "p af 3\n1 2\n2 3\n";
// 1 -> 2 -> 3 -> 1 and an isolated 4: no stable extension, preferred {4}.
const char* const ODD = "p af 4\n1 2\n2 3\n3 1\n";

std::vector<std::string> sorted_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::stringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

TEST(DriverI23, AnswersInThe2023Style) {
  const auto fork = tool::write_file("fork.af", FORK);
  const auto chain = tool::write_file("chain.i23", CHAIN);
  const auto odd = tool::write_file("odd.af", ODD);
  const auto empty = tool::write_file("empty.af", "p af 0\n");
  const struct {
    std::vector<std::string> args;
    std::string out;  // exact: every case has one right answer
  } cases[] = {
      {{"-p", "SE-PR", "-f", chain}, "w 1 3\n"},
      {{"-p", "SE-GR", "-f", fork}, "w\n"},  // the empty extension
      {{"-p", "SE-CO", "-f", odd}, "w 4\n"},
      {{"-p", "SE-ST", "-f", odd}, "NO\n"},  // no stable extension
      {{"-p", "EE-ST", "-f", odd}, "NO\n"},
      {{"-p", "EE-PR", "-f", empty}, "w\n"},
      {{"-p", "EE-GR", "-f", chain}, "w 1 3\n"},
      {{"-p", "DC-PR", "-f", fork, "-a", "3"}, "YES\nw 1 3\n"},
      {{"-p", "DC-ST", "-f", fork, "-a", "2"}, "YES\nw 2\n"},
      {{"-p", "DC-CO", "-f", chain, "-a", "3"}, "YES\nw 1 3\n"},
      {{"-p", "DC-GR", "-f", chain, "-a", "1"}, "YES\nw 1 3\n"},
      {{"-p", "DC-PR", "-f", odd, "-a", "1"}, "NO\n"},
      {{"-p", "DC-GR", "-f", fork, "-a", "1"}, "NO\n"},
      {{"-p", "DS-GR", "-f", fork, "-a", "3"}, "NO\nw\n"},  // the grounded extension
      {{"-p", "DS-PR", "-f", fork, "-a", "3"}, "NO\nw 2\n"},  // the counterexample
      {{"-p", "DS-ST", "-f", fork, "-a", "1"}, "NO\nw 2\n"},
      {{"-p", "DS-CO", "-f", odd, "-a", "1"}, "NO\nw 4\n"},
      {{"-p", "DS-GR", "-f", odd, "-a", "4"}, "YES\n"},
      {{"-p", "DS-PR", "-f", odd, "-a", "4"}, "YES\n"},
      {{"-p", "DS-ST", "-f", odd, "-a", "1"}, "YES\n"},  // vacuously: no stable extension
  };
  for (const auto& c : cases) {
    std::string cmd;
    for (const auto& a : c.args) cmd += a + " ";
    SCOPED_TRACE(cmd);
    const auto r = tool::run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.find("Fail: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("heuristic order"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Number of "), std::string::npos) << r.err;
  }
  // One "w" line per extension, in any order.
  const auto ee = tool::run({"-p", "EE-PR", "-f", fork});
  EXPECT_EQ(sorted_lines(ee.out), (std::vector<std::string>{"w 1 3", "w 2"}));
  const auto co = tool::run({"-p", "EE-CO", "-f", fork});
  EXPECT_EQ(sorted_lines(co.out), (std::vector<std::string>{"w", "w 1 3", "w 2"}));
}

// With -d the listing and the statistics go to stderr; stdout keeps the
// answer alone.
TEST(DriverI23, DiagnosticsGoToStderr) {
  const auto fork = tool::write_file("fork_d.af", FORK);
  const auto r = tool::run({"-p", "DS-PR", "-f", fork, "-a", "3", "-d", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "NO\nw 2\n");
  const std::string err = tool::without_timings(r.err);
  EXPECT_EQ(err.rfind("i23 ; DS-PR ;  ; |A| = 3 ; |R| = 3\n", 0), 0u) << err;
  if (err.find("heuristic order") != std::string::npos) {
    // Only the labelling search lists an order and counts backtracks.
    EXPECT_NE(err.find("first , second \n"), std::string::npos) << err;
    EXPECT_NE(err.find("Number of backtracks: "), std::string::npos) << err;
  }
  // A warning of the prediction orderings leaves stdout too.
  const auto pred = tool::write_file("fork.pred", "x,YES,0.9;\ny,NO,0.1;\nz,YES,0.8;\n");
  const auto p = tool::run({"-p", "DC-PR", "-f", fork, "-a", "3", "-pred", pred});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, "YES\nw 1 3\n");
  EXPECT_NE(p.err.find("Make sure argument order"), std::string::npos) << p.err;
}

TEST(DriverI23, FormatChoice) {
  const auto af = tool::write_file("f.af", CHAIN);
  const auto i23 = tool::write_file("f.i23", CHAIN);
  const auto txt = tool::write_file("f.txt", CHAIN);
  const auto upper = tool::write_file("f.AF", CHAIN);
  const auto apx = tool::write_file("f_i23.apx", "arg(1).\narg(2).\narg(3).\natt(1,2).\natt(2,3).\n");
  const struct {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"-p", "SE-GR", "-f", af}, "w 1 3\n", ""},
      {{"-p", "SE-GR", "-f", i23}, "w 1 3\n", ""},
      {{"-p", "SE-GR", "-f", txt, "-fo", "i23"}, "w 1 3\n", ""},
      {{"-p", "SE-GR", "-f", txt}, "", "Fail: unknown format of \"" + txt + "\": its name ends in none of .apx, .tgf, .af, .i23, .aba (name the format with -fo: apx, tgf, i23 or aba)\n"},
      {{"-p", "SE-GR", "-f", upper}, "", "Fail: unknown format of \"" + upper + "\": its name ends in none of .apx, .tgf, .af, .i23, .aba (name the format with -fo: apx, tgf, i23 or aba)\n"},
      // -fo wins over the name, both ways; the style follows the format read.
      {{"-p", "SE-GR", "-f", af, "-fo", "apx"}, "[]\n", ""},
      {{"-p", "SE-GR", "-f", apx, "-fo", "i23"}, "", "Fail: line 1: \"p af N\" expected before anything else\n"},
      {{"-p", "SE-GR", "-f", apx}, "[1,3]\n", ""},
  };
  for (const auto& c : cases) {
    std::string cmd;
    for (const auto& a : c.args) cmd += a + " ";
    SCOPED_TRACE(cmd);
    const auto r = tool::run(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(tool::without_timings(r.err), c.err);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
  }
}

// A run that stops on a failure exits with 1 and prints no answer, on either
// interface; a run that answers exits with 0.
TEST(DriverI23, ExitStatus) {
  const auto bad = tool::write_file("bad.af", "p af 2\n1 2\n2 5\n");
  const auto good = tool::write_file("good.af", CHAIN);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // the first line of stderr that is no timing line
  } cases[] = {
      {{"-p", "EE-PR", "-f", bad}, 1, "Fail: line 3: argument \"5\" out of range 1..2"},
      {{"-p", "EE-PR", "-f", "missing.af"}, 1, "Fail: Could not open file \"missing.af\""},
      {{"-p", "DC-PR", "-f", good}, 1, "Fail: Params missing"},
      {{"-p", "DC-PR", "-f", good, "-a", "4"}, 1, "Fail: Argument \"4\" not found"},
      {{"-p", "EE-XX", "-f", good}, 1, "Fail: Semantics XX not supported"},
      {{"-p", "EE-PR", "-f", good, "-H", "nosuchkeyword"}, 1, "Fail: heuristic could not be parsed"},
      {{"-p", "EE-PR", "-f", good}, 0, ""},
      {{"-p", "DS-GR", "-f", good, "-a", "2"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::string cmd;
    for (const auto& a : c.args) cmd += a + " ";
    SCOPED_TRACE(cmd);
    const auto r = tool::run(c.args);
    EXPECT_EQ(r.status, c.status);
    const std::string err = tool::without_timings(r.err);
    EXPECT_EQ(err.substr(0, err.find('\n')), c.err);
    if (c.status) {
      EXPECT_EQ(r.out, "");
    }
  }
}
