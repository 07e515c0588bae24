// End-to-end checks of the command line: informational forms, the option
// scan, every failure line, answers, timing lines and exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvind/version.h"
#include "tool.h"

namespace {

const std::string EX = std::string(TARVIND_EXAMPLES) + "/";

// The "runtime NAME:" prefixes of the timing lines, in order.
std::vector<std::string> timing_names(const std::string& err) {
  std::vector<std::string> names;
  std::stringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("runtime ", 0) != 0) continue;
    const size_t colon = line.find(":\t");
    EXPECT_NE(colon, std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 2), "ms") << line;
    names.push_back(line.substr(8, colon - 8));
  }
  return names;
}

struct Case {
  std::vector<std::string> args;
  std::string out;                   // exact stdout; "*" skips the check
  std::string err;                   // stderr without timing lines
  std::vector<std::string> timings;  // names of the timing lines
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    std::string cmd;
    for (const auto& a : c.args) cmd += a + " ";
    SCOPED_TRACE(cmd);
    const auto r = tool::run(c.args);
    // Each of these failures stops the run; the arithmetic warnings of the
    // expression language, which do not, are checked on their own.
    EXPECT_EQ(r.status, c.err.find("Fail: ") == std::string::npos ? 0 : 1);
    if (c.out != "*") {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(tool::without_timings(r.err), c.err);
    EXPECT_EQ(timing_names(r.err), c.timings);
  }
}

const std::vector<std::string> ALL3 = {"parsing", "heuristic", "algorithm"};

}  // namespace

TEST(Driver, InformationalForms) {
  const auto banner = tool::run({});
  EXPECT_EQ(banner.out.rfind("tarvind " TARVIND_VERSION_SHORT "\n", 0), 0u);
  EXPECT_EQ(std::count(banner.out.begin(), banner.out.end(), '\n'), 3);
  check({
      {{"--formats"}, "[apx,tgf,i23,aba]\n", "", {}},
      {{"--formats", "-p", "EE-GR"}, "[apx,tgf,i23,aba]\n", "", {}},
      {{"--version"}, "tarvind " TARVIND_VERSION_SHORT "\n", "", {}},
      {{"--version", "--help"}, "tarvind " TARVIND_VERSION_SHORT "\n", "", {}},
      {{"--problems"},
       "[EE-ST,EE-CO,EE-PR,SE-ST,SE-CO,SE-PR,SE-GR,DC-ST,DC-CO,DC-PR,DC-GR,DS-ST,DS-CO,DS-PR,"
       "EE-GR,DS-GR,EE-SST,SE-SST,DC-SST,DS-SST,EE-STG,SE-STG,DC-STG,DS-STG,EE-ID,SE-ID,DC-ID,"
       "DS-ID,EE-AD,SE-AD,DC-AD,DS-AD]\n",
       "",
       {}},
      {{"-p", "EE-PR", "--formats"}, "", "Fail: Obligatory params missing\n", {}},
      {{"-p", "EE-PR", "--help"}, "", "Fail: Obligatory params missing\n", {}},
  });
  const auto help = tool::run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: tarvind -p TASK -f FILE", 0), 0u) << help.out;
  // Every option the scan or the flags take, and the engine rule's two less obvious causes.
  for (const char* option : {"-p", "-f", "-fo", "-a", "-H", "-d", "-pred", "-t", "-predH", "--engine",
                             "--certify", "--dot", "'-' reads standard input", "i23", "with --certify",
                             "-a '*'"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(Driver, OptionScanFailures) {
  const std::string chain = EX + "chain.apx";
  check({
      {{"-p", "EEPR", "-f", chain}, "", "Fail: Unknown task: EEPR\n", {}},
      {{"-f", chain, "-p", "EE-GR-"}, "", "Fail: Unknown task: EE-GR-\n", {}},
      {{"-p", "EE-PR", "-f", "x.APX"}, "", "Fail: unknown format of \"x.APX\": its name ends in none of .apx, .tgf, .af, .i23, .aba (name the format with -fo: apx, tgf, i23 or aba)\n", {}},
      {{"-p", "EE-PR", "-f", "x.zst"}, "", "Fail: unknown format of \"x.zst\": its name ends in none of .apx, .tgf, .af, .i23, .aba (name the format with -fo: apx, tgf, i23 or aba)\n", {}},
      {{"-f", chain}, "", "Fail: Obligatory params missing\n", {}},
      {{"-p", "EE-GR"}, "", "Fail: Obligatory params missing\n", {}},
      {{"-p", "EE-GR", "-f", "missing.apx"}, "", "Fail: Could not open file \"missing.apx\"\n", {}},
      // A format that is no known one is a typo, not TGF: nothing is read.
      {{"-p", "EE-GR", "-f", chain, "-fo", "json"}, "", "Fail: Unknown format \"json\"\n", {}},
      {{"-p", "EE-GR", "-f", chain, "-fo", "apx "}, "", "Fail: Unknown format \"apx \"\n", {}},
      {{"-p", "EE-GR", "-f", EX + "chain.tgf", "-fo", ".TGF"}, "", "Fail: Unknown format \".TGF\"\n", {}},
      {{"-p", "EE-GR", "-f", EX, "-fo", "apx"}, "", "Fail: Could not open file \"" + EX + "\"\n", {}},
      {{"-p", "DC-GR", "-f", chain, "-a", "a", "-pred", EX},
       "",
       "Fail: Could not open file \"" + EX + "\"\n",
       {}},
      {{"-p", "XX-GR", "-f", chain}, "", "Fail: Unknown task XX\n", {"parsing", "heuristic"}},
      {{"-p", "DC-GR", "-f", chain}, "", "Fail: Params missing\n", {"parsing", "heuristic"}},
      {{"-p", "DS-GR", "-f", chain, "-a", "zz"},
       "",
       "Fail: Argument \"zz\" not found\n",
       {"parsing", "heuristic"}},
      {{"-p", "EE-XX", "-f", chain, "-H", "1"},
       "heuristic order \nfirst , second \na , 1\nb , 1\nc , 1\nd , 1\n",
       "Fail: Semantics XX not supported\n",
       {"parsing"}},
  });
}

TEST(Driver, UndeclaredArgumentEndsTheRun) {
  const auto apx = tool::write_file("undeclared.apx", "arg(a).\natt(a,b).\narg(b).\n");
  const auto tgf = tool::write_file("undeclared.tgf", "a\n#\na q\n");
  check({
      {{"-p", "EE-GR", "-f", apx}, "", "Fail: Attack names an undeclared argument \"b\"\n", {}},
      {{"-p", "EE-GR", "-f", tgf}, "", "Fail: Attack names an undeclared argument \"q\"\n", {}},
  });
}

TEST(Driver, GroundedAnswersAndFormats) {
  const std::string chain = EX + "chain.apx";
  const auto dup = tool::write_file("dup.apx", "arg(a).\narg(a).\natt(a,a).\n");
  check({
      {{"-p", "EE-GR", "-f", chain}, "[[a,c]]\n", "", ALL3},
      {{"-p", "SE-GR", "-f", EX + "chain.tgf"}, "[a,c]\n", "", ALL3},
      {{"-p", "SE-CO", "-f", EX + "two_cycle.apx"}, "[]\n", "", ALL3},
      {{"-p", "EE-GR", "-f", EX + "odd_cycle.tgf"}, "[[]]\n", "", ALL3},
      {{"-p", "DC-GR", "-f", chain, "-a", "c"}, "YES\n", "", ALL3},
      {{"-p", "DS-GR", "-f", chain, "-a", "d"}, "NO\n", "", ALL3},
      {{"-p", "DS-CO", "-f", chain, "-a", "a", "-H", "nonsense"}, "YES\n", "", ALL3},
      {{"-p", "EE+GR", "-f", chain}, "[[a,c]]\n", "", ALL3},
      // The format option wins over the file name, in any letter case; an
      // empty one leaves the choice to the name.
      {{"-p", "EE-GR", "-f", EX + "chain.apx", "-fo", "tgf"}, "[[arg(a).,arg(b).,arg(c).,arg(d).,att(a,b).,att(b,c).,att(c,d).]]\n", "", ALL3},
      {{"-p", "EE-GR", "-f", EX + "chain.apx", "-fo", "TgF"}, "[[arg(a).,arg(b).,arg(c).,arg(d).,att(a,b).,att(b,c).,att(c,d).]]\n", "", ALL3},
      {{"-p", "EE-GR", "-f", EX + "chain.tgf", "-fo", "apx"}, "[[]]\n", "", ALL3},
      {{"-p", "EE-GR", "-f", EX + "chain.tgf", "-fo", "APX"}, "[[]]\n", "", ALL3},
      {{"-p", "EE-GR", "-f", EX + "chain.apx", "-fo", ""}, "[[a,c]]\n", "", ALL3},
      // Odd trailing argument and unknown pairs are ignored.
      {{"-p", "EE-GR", "-x", "1", "-f", chain, "-q"}, "[[a,c]]\n", "", ALL3},
      // Later occurrences replace earlier ones.
      {{"-p", "DC-GR", "-f", chain, "-a", "b", "-a", "a"}, "YES\n", "", ALL3},
      // The queried name is the first declaration of a twice-declared name.
      {{"-p", "DC-GR", "-f", dup, "-a", "a"}, "YES\n", "", ALL3},
  });
}

TEST(Driver, DiagnosticLineAndSecondAlgorithmTiming) {
  check({
      {{"-p", "DC-GR", "-f", EX + "chain.tgf", "-fo", "TGF", "-a", "a", "-d", "1", "-H", "x y"},
       "YES\n",
       "TGF ; DC-GR ; x y ; |A| = 4 ; |R| = 3\n",
       {"parsing", "heuristic", "algorithm", "algorithm"}},
  });
}

// Messages that do not stop the run leave the status at 0, whatever they say.
TEST(Driver, ArithmeticWarningsKeepStatusZero) {
  const auto w = tool::run({"-p", "EE-PR", "-f", EX + "chain.apx", "-H", "/ 1 indeg"});
  EXPECT_EQ(w.status, 0);
  EXPECT_NE(w.err.find("Fail: division by zero"), std::string::npos) << w.err;
  EXPECT_EQ(tool::last_line(w.out), "[[a,c]]");
}

TEST(Driver, StreamsInterleaveInStepOrder) {
  // Listing on stdout, then the failure on stderr: the merged output keeps
  // that order although stdout is buffered.
  const std::string merged =
      tool::run_merged({"-p", "EE-XX", "-f", EX + "chain.apx", "-H", "1"});
  const size_t listing = merged.find("heuristic order");
  const size_t parsing = merged.find("runtime parsing");
  const size_t failure = merged.find("Fail: Semantics XX not supported");
  ASSERT_NE(listing, std::string::npos) << merged;
  EXPECT_LT(parsing, listing);
  EXPECT_LT(listing, failure);
}
