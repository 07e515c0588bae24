// Flat ABA through the binary: the answers in the ICCMA style, the options
// that ABA input refuses, the query check, and random frameworks against the
// brute force with every line of standard output read.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "aba_brute_force.h"
#include "tool.h"

namespace {

// 1 and 2 attack each other, 2 attacks 3: preferred and stable {1,3} and
// {2}; grounded {}; 6 is derived by {2} only.
const char* const FORK = "p aba 6\na 1\na 2\na 3\nc 1 4\nc 2 5\nc 3 6\nr 4 2\nr 5 1\nr 6 2\n";
// 1 attacks 2 attacks 3 attacks 1, the last through the loop 4 <- 5 <- 4:
// no stable set, everything else {}.
const char* const ODD = "p aba 6\na 1\na 2\na 3\nc 1 4\nc 2 1\nc 3 6\nr 4 5\nr 5 4\nr 6 2\nr 4 3\n";

// Splits at newlines without adding an empty entry after the last one: "YES\nw 2\n" gives two
// lines, "NO\n" gives one, and empty output gives an empty vector.
std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Used only as the trace label of a failing case; nothing is run from this string, so the trailing
// space does no harm.
std::string joined(const std::vector<std::string>& args) {
  std::string cmd;
  for (const auto& a : args) cmd += a + " ";
  return cmd;
}

// Compares whole outputs, so a stray line on standard output fails the case as surely as a wrong
// answer. A YES to DC and a NO to DS carry a "w" line with the set that proves them; the opposite
// answers stand alone.
TEST(DriverAba, AnswersInTheIccmaStyle) {
  const auto fork = tool::write_file("fork.aba", FORK);
  const auto odd = tool::write_file("odd.aba", ODD);
  const auto empty = tool::write_file("empty.aba", "p aba 0\n");
  // The name says nothing about the format here, so the case that uses this file rests on -fo
  // alone, and its value "ABA" also covers upper case.
  const auto txt = tool::write_file("fork.txt", FORK);
  // Queries range over atoms, not just assumptions. In FORK atom 4 follows from 2 by "r 4 2", so
  // DS-PR on 4 is refuted by {1,3}, which does not derive it. In ODD atoms 4 and 5 only derive
  // each other unless 3 is assumed, and the one preferred set is {}, so DC-PR on 4 is NO.
  const struct {
    std::vector<std::string> args;
    std::string out;  // exact: one right answer each
  } cases[] = {
      {{"-p", "SE-GR", "-f", fork}, "w\n"},
      {{"-p", "SE-CO", "-f", odd}, "w\n"},
      {{"-p", "SE-ST", "-f", odd}, "NO\n"},
      {{"-p", "EE-ST", "-f", odd}, "NO\n"},
      {{"-p", "EE-PR", "-f", odd}, "w\n"},
      {{"-p", "EE-PR", "-f", empty}, "w\n"},
      {{"-p", "EE-AD", "-f", empty}, "w\n"},
      {{"-p", "DC-PR", "-f", fork, "-a", "3"}, "YES\nw 1 3\n"},
      {{"-p", "DC-CO", "-f", fork, "-a", "6"}, "YES\nw 2\n"},  // an atom the witness derives
      {{"-p", "DC-AD", "-f", fork, "-a", "1"}, "YES\nw 1\n"},
      {{"-p", "DC-ST", "-f", txt, "-fo", "ABA", "-a", "2"}, "YES\nw 2\n"},
      {{"-p", "DC-GR", "-f", fork, "-a", "1"}, "NO\n"},
      {{"-p", "DC-PR", "-f", odd, "-a", "4"}, "NO\n"},
      {{"-p", "DS-PR", "-f", fork, "-a", "3"}, "NO\nw 2\n"},
      {{"-p", "DS-PR", "-f", fork, "-a", "4"}, "NO\nw 1 3\n"},
      {{"-p", "DS-ST", "-f", fork, "-a", "1"}, "NO\nw 2\n"},
      {{"-p", "DS-GR", "-f", fork, "-a", "1"}, "NO\nw\n"},
      {{"-p", "DS-CO", "-f", fork, "-a", "2"}, "NO\nw\n"},
      {{"-p", "DS-AD", "-f", fork, "-a", "1"}, "NO\nw\n"},
      {{"-p", "DS-ST", "-f", odd, "-a", "1"}, "YES\n"},  // vacuously: no stable set
      {{"-p", "DS-PR", "-f", odd, "-a", "4"}, "NO\nw\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const auto r = tool::run(c.args);
    // NO is an answer like YES, not a failure, so the status is 0 for both.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.find("Fail: "), std::string::npos) << r.err;
  }
  // The order in which extensions are printed is not fixed, so the lines are sorted before the
  // comparison. A bare "w" is the empty set and sorts before the longer lines.
  const auto ee = tool::run({"-p", "EE-CO", "-f", fork});
  auto got = lines_of(ee.out);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"w", "w 1 3", "w 2"}));
  // The word after --problems selects the list for ABA input: four problems times five semantics,
  // without the semantics that ABA input refuses.
  EXPECT_EQ(tool::run({"--problems", "aba"}).out,
            "[EE-AD,EE-CO,EE-PR,EE-ST,EE-GR,SE-AD,SE-CO,SE-PR,SE-ST,SE-GR,DC-AD,DC-CO,DC-PR,DC-ST,DC-GR,"
            "DS-AD,DS-CO,DS-PR,DS-ST,DS-GR]\n");
  // With -d the answer stays alone on standard output and the diagnostics go to stderr. The counts
  // follow from FORK: 6 from its header, 3 lines starting with "a" and 3 starting with "r"; the
  // "c" lines are not counted.
  const auto d = tool::run({"-p", "DS-PR", "-f", fork, "-a", "3", "-d", "1"});
  EXPECT_EQ(d.out, "NO\nw 2\n");
  EXPECT_NE(d.err.find("aba ; DS-PR ; |atoms| = 6 ; |assumptions| = 3 ; |rules| = 3\n"), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("stat sat_calls "), std::string::npos) << d.err;
}

// Each stops the run with status 1 and nothing on standard output.
TEST(DriverAba, Refusals) {
  const auto fork = tool::write_file("fork_r.aba", FORK);
  const auto bad = tool::write_file("bad.aba", "p aba 2\na 1\nr 1 2\n");
  // The name selects the ABA reader, which must reject the header of the other numeric format
  // instead of switching to it.
  const auto af = tool::write_file("af_as.aba", "p af 2\n1 2\n");
  // With no atoms there is no range 1..N to print, hence a message of its own for this case.
  const auto empty = tool::write_file("empty_r.aba", "p aba 0\n");
  // A query must be the plain decimal number of an atom: "03" is refused although 3 exists, and
  // 99999999999, which does not fit in 32 bits, must not wrap round to a valid atom. An engine
  // that exists but cannot take ABA input ("search") gets another message than an unknown one
  // ("fast").
  const struct {
    std::vector<std::string> args;
    std::string err;  // the first line that is no timing line
  } cases[] = {
      {{"-p", "DC-PR", "-f", fork, "-a", "7"}, "Fail: Atom \"7\" not found (atoms are 1..6)"},
      {{"-p", "DC-PR", "-f", fork, "-a", "0"}, "Fail: Atom \"0\" not found (atoms are 1..6)"},
      {{"-p", "DS-ST", "-f", fork, "-a", "03"}, "Fail: Atom \"03\" not found (atoms are 1..6)"},
      {{"-p", "DS-ST", "-f", fork, "-a", "a1"}, "Fail: Atom \"a1\" not found (atoms are 1..6)"},
      {{"-p", "DS-ST", "-f", fork, "-a", "99999999999"}, "Fail: Atom \"99999999999\" not found (atoms are 1..6)"},
      {{"-p", "DC-CO", "-f", empty, "-a", "1"}, "Fail: Atom \"1\" not found (there are no atoms)"},
      {{"-p", "DC-CO", "-f", fork}, "Fail: Params missing"},
      {{"-p", "EE-PR", "-f", bad}, "Fail: line 3: the head \"1\" of a rule is an assumption"},
      {{"-p", "EE-PR", "-f", af}, "Fail: line 1: \"p af\" is an abstract framework; expected \"p aba N\""},
      {{"-p", "EE-PR", "-f", fork, "--engine", "search"}, "Fail: ABA input is answered by --engine sat only"},
      {{"-p", "EE-PR", "-f", fork, "--engine", "fast"}, "Fail: Unknown engine \"fast\" (use sat on ABA input)"},
      {{"-p", "EE-PR", "-f", fork, "-H", "indeg"}, "Fail: Option -H has no meaning with ABA input"},
      {{"-p", "EE-PR", "-f", fork, "-pred", fork}, "Fail: Option -pred has no meaning with ABA input"},
      {{"-p", "EE-PR", "-f", fork, "--dot"}, "Fail: --dot draws abstract frameworks only"},
      {{"-p", "DC-SST", "-f", fork, "-a", "1"},
       "Fail: Semantics SST is not defined for ABA input (AD, CO, PR, ST, GR)"},
      {{"-p", "EE-XX", "-f", fork}, "Fail: Semantics XX not supported"},
      {{"-p", "XX-PR", "-f", fork}, "Fail: Unknown task XX"},
      {{"-p", "EE-PR", "-f", "missing.aba"}, "Fail: Could not open file \"missing.aba\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const auto r = tool::run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Timing lines go first, because a run may print some before it fails. Only the first
    // remaining line is compared.
    const std::string err = tool::without_timings(r.err);
    EXPECT_EQ(err.substr(0, err.find('\n')), c.err);
  }
}

// Turns a "w" line into the form the brute force uses: atoms counted from 0, in ascending order.
// "w 1 3" becomes {0,2} and a bare "w" the empty set. The first character is dropped unchecked, so
// the line must not be empty.
extension_t parse_w(const std::string& line) {
  extension_t ext;
  std::istringstream in(line.substr(1));
  for (int a; in >> a;) ext.push_back(a - 1);
  std::sort(ext.begin(), ext.end());
  return ext;
}

// Every task on random frameworks against the brute force; nothing but the
// answer on standard output.
TEST(DriverAba, RandomFrameworksThroughTheBinary) {
  // The seed is fixed so that a failing round can be repeated.
  std::mt19937 rng(99);
  const char* const sems[] = {"AD", "CO", "PR", "ST", "GR"};
  for (int round = 0; round < 6; ++round) {
    const ABAF f = aba_oracle::random_framework(rng, 5 + round, 0.5);
    const aba_oracle::Expected e = aba_oracle::brute_force(f);
    const std::string path = tool::write_file("random" + std::to_string(round) + ".aba", aba_oracle::to_text(f));
    SCOPED_TRACE(aba_oracle::to_text(f));
    for (const char* sem : sems) {
      const std::string s = sem;
      // The grounded set is unique; wrapping it in a one-element set lets the checks below treat
      // all five semantics alike.
      const aba_oracle::Extensions want = s == "AD"   ? e.ad
                                          : s == "CO" ? e.co
                                          : s == "PR" ? e.pr
                                          : s == "ST" ? e.st
                                                      : aba_oracle::Extensions{e.gr};
      for (const char* problem : {"EE", "SE", "DC", "DS"}) {
        const std::string p = problem;
        const bool query = p == "DC" || p == "DS";
        // EE and SE take no query, so the loop runs once for them and q stays unused. DC and DS
        // ask about every atom, derived ones included.
        for (atom_t q = 0; q < (query ? f.atom_cnt() : 1); ++q) {
          std::vector<std::string> args{"-p", p + "-" + s, "-f", path};
          // Atoms count from 0 in the framework and from 1 on the command line.
          if (query) args.insert(args.end(), {"-a", std::to_string(q + 1)});
          SCOPED_TRACE(joined(args));
          const auto r = tool::run(args);
          ASSERT_EQ(r.status, 0) << r.err;
          ASSERT_EQ(tool::stray_line(r.out, p, true), "");
          const auto lines = lines_of(r.out);
          if (!query) {
            // A "NO" line means that there is no extension and leaves the set empty, which differs
            // from a set holding the empty extension, printed as "w".
            aba_oracle::Extensions got;
            for (const auto& l : lines)
              if (l != "NO") got.insert(parse_w(l));
            // EE must give exactly the expected sets. SE may give any one of them, and none only
            // if none exists.
            if (p == "EE") EXPECT_EQ(got, want);
            else EXPECT_TRUE(got.empty() ? want.empty() : want.count(*got.begin()));
            continue;
          }
          // One extension deriving q decides DC, one not deriving it DS.
          bool yes = p == "DS";
          // For DS, yes starts true and an extension without q turns it false; for DC it starts
          // false and an extension with q turns it true. With no extension at all the start value
          // stands: DS is YES, DC is NO.
          for (const extension_t& x : want)
            if ((aba_oracle::theory(f, x)[q] != 0) != (p == "DS")) yes = p == "DC";
          EXPECT_EQ(lines[0], yes ? "YES" : "NO");
          // The set printed need not be a particular one, but it must be an extension of the
          // semantics, and it must derive q for DC and fail to derive it for DS.
          if (lines.size() == 2) {
            const extension_t w = parse_w(lines[1]);
            EXPECT_TRUE(want.count(w)) << lines[1];
            EXPECT_EQ(aba_oracle::theory(f, w)[q] != 0, p == "DC") << lines[1];
          }
        }
      }
    }
  }
}

}  // namespace
