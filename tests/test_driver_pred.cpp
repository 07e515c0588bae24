// Which ordering a prediction run uses, seen through the binary's listing,
// and that the answer never depends on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool.h"

namespace {

// c defends a against b; d and e attack each other. Grounded: {a, c}.
const char* const FRAMEWORK =
    "arg(a).\narg(b).\narg(c).\narg(d).\narg(e).\n"
    "att(b,a).\natt(c,b).\natt(d,e).\natt(e,d).\n";
// Rows follow the declaration order of the arguments, after a header row. The labels matter as
// much as the numbers, since the query's own label selects the ordering when no -predH is given.
const char* const PREDICTIONS =
    "name,label,probability;\n"
    "a,YES,0.9;\nb,NO,0.2;\nc,YES,0.8;\nd,YES,0.5;\ne,NO,0.4;\n";

// Rows are written in the order given, so a comparison checks the sorting as well as the values.
// The spaces before the line ends of the two heading lines belong to the output.
std::string listing(const std::vector<std::pair<const char*, const char*>>& rows) {
  std::string s = "heuristic order \nfirst , second \n";
  for (const auto& r : rows) s += std::string(r.first) + " , " + r.second + "\n";
  return s;
}

// The stdout part before the answer line, without the solver's statistics.
std::string listing_of(const std::string& out) {
  // The search starts just before the final newline, so it finds the one that ends the line before
  // the answer. For "x\nYES\n" that is index 1, and "x\n" is kept. If the output has a single line
  // there is no such newline, and the whole output is kept.
  const size_t last = out.rfind('\n', out.size() - 2);
  std::stringstream in(last == std::string::npos ? out : out.substr(0, last + 1));
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("Number of ", 0) != 0) kept += line + "\n";
  return kept;
}

std::string answer_of(const std::string& out) { return tool::last_line(out) + "\n"; }

}  // namespace

TEST(DriverPrediction, ModeTable) {
  const auto apx = tool::write_file("pred_modes.apx", FRAMEWORK);
  const auto pred = tool::write_file("pred_modes.csv", PREDICTIONS);
  // The query must stay at index 5, where the loop below reads it for the run without predictions.
  const auto base = [&](const char* item) {
    return std::vector<std::string>{"-p", "DC-PR", "-f", apx, "-a", item, "-pred", pred};
  };
  // Takes the vector by value and appends, so the base arguments keep their positions.
  const auto with = [](std::vector<std::string> v, std::vector<std::string> more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  // Without predictions: the general default expression.
  const auto plain_a = tool::run({"-p", "DC-PR", "-f", apx, "-a", "a"});
  // Taken from a real run, so the cases that fall back to the default expression need no values
  // written out here.
  const std::string default_listing = listing_of(plain_a.out);

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string expected;
  };
  // In the listings of own predictions a YES label gives 100 times the probability (0.9 gives 90),
  // while under a NO label the lower probability ranks higher: b with 0.2 has 10, e with 0.4 has
  // 5. The collected listings raise c from 80 to 800. Both "+.1e2" and "10e" read as 10, the
  // threshold that is not met.
  const std::vector<Case> cases = {
      {"YES label: collected around the query, descending", base("a"),
       listing({{"c", "800"}, {"a", "90"}, {"d", "50"}, {"b", "10"}, {"e", "5"}})},
      {"NO label, grounded not empty: own predictions, ascending", base("e"),
       listing({{"e", "5"}, {"b", "10"}, {"d", "50"}, {"c", "80"}, {"a", "90"}})},
      {"MLPredYES whatever the label", with(base("e"), {"-predH", "MLPredYES"}),
       listing({{"c", "800"}, {"a", "90"}, {"e", "40"}, {"b", "10"}, {"d", "4"}})},
      {"MLPredNO: ascending", with(base("a"), {"-predH", "MLPredNO"}),
       listing({{"e", "5"}, {"b", "10"}, {"d", "50"}, {"c", "80"}, {"a", "90"}})},
      {"any other mode: own predictions, descending", with(base("a"), {"-predH", "other"}),
       listing({{"a", "90"}, {"c", "80"}, {"d", "50"}, {"b", "10"}, {"e", "5"}})},
      {"threshold not met: default expression", with(base("a"), {"-t", "10"}), default_listing},
      // "-t" reads the leading decimal number only: no hex, no "inf".
      {"-t 0x10 reads 0, which passes", with(base("a"), {"-t", "0x10"}),
       listing({{"c", "800"}, {"a", "90"}, {"d", "50"}, {"b", "10"}, {"e", "5"}})},
      {"-t inf reads 0", with(base("a"), {"-t", "inf"}),
       listing({{"c", "800"}, {"a", "90"}, {"d", "50"}, {"b", "10"}, {"e", "5"}})},
      {"-t with an exponent", with(base("a"), {"-t", "+.1e2"}), default_listing},
      {"-t stops before a bare exponent mark", with(base("a"), {"-t", "10e"}), default_listing},
      {"-H wins over predictions", with(base("a"), {"-H", "+ * scc 1000 * -1 * outpath inpath"}),
       default_listing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = tool::run(c.args);
    EXPECT_EQ(listing_of(r.out), c.expected);
    EXPECT_EQ(tool::without_timings(r.err), "");
    // The same query without predictions: the ordering may change the listing, but never the
    // answer.
    const auto plain = tool::run({"-p", "DC-PR", "-f", apx, "-a", c.args[5]});
    EXPECT_EQ(answer_of(r.out), answer_of(plain.out));
  }
}

// The two arguments attack each other, so the grounded extension is empty, and the NO label of a
// then leads to the default ordering. The whole output must equal that of the run without
// predictions, and no warning may appear. This prediction file has no header row.
TEST(DriverPrediction, EmptyGroundedFallsBackForNoLabel) {
  const auto apx = tool::write_file("pred_cycle.apx", "arg(a).\narg(b).\natt(a,b).\natt(b,a).\n");
  const auto pred = tool::write_file("pred_cycle.csv", "a,NO,0.5;\nb,YES,0.5;\n");
  const auto plain = tool::run({"-p", "DC-CO", "-f", apx, "-a", "a"});
  const auto r = tool::run({"-p", "DC-CO", "-f", apx, "-a", "a", "-pred", pred});
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(tool::without_timings(r.err), "");
}

// On DS-PR a prediction file without -H leaves no usable expression, and the run fails before any
// output. With "indeg" it answers YES, since a is in the grounded extension and so in every
// preferred one.
TEST(DriverPrediction, OtherProblemsNeedAnExpression) {
  const auto apx = tool::write_file("pred_ds.apx", FRAMEWORK);
  const auto pred = tool::write_file("pred_ds.csv", PREDICTIONS);
  const auto r = tool::run({"-p", "DS-PR", "-f", apx, "-a", "a", "-pred", pred});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tool::without_timings(r.err), "Fail: heuristic could not be parsed\n");
  const auto h = tool::run({"-p", "DS-PR", "-f", apx, "-a", "a", "-pred", pred, "-H", "indeg"});
  EXPECT_EQ(answer_of(h.out), "YES\n");
  // Tasks on the grounded solver build no heuristic, so predictions don't matter.
  const auto g = tool::run({"-p", "DS-CO", "-f", apx, "-a", "a", "-pred", pred});
  EXPECT_EQ(g.out, "YES\n");
}

// The dump on stderr lists values by argument index, the listing on stdout by descending value. "-
// indeg 2" is prefix notation: a has no attacker, so 0 - 2 = -2, and b has one, so 1 - 2 = -1,
// which puts b first.
TEST(DriverPrediction, HeuristicDumpBeforeSorting) {
  const auto apx = tool::write_file("dump.apx", "arg(a).\narg(b).\natt(a,b).\n");
  const auto r = tool::run({"-p", "EE-CO", "-f", apx, "-H", "- indeg 2", "-d", "2"});
  EXPECT_EQ(tool::without_stats(r.err),
            "apx ; EE-CO ; - indeg 2 ; |A| = 2 ; |R| = 1\n0 : -2\n1 : -1\n\n[-2, 0]\n");
  EXPECT_EQ(listing_of(r.out), "heuristic order \nfirst , second \nb , -1\na , -2\n");
}
