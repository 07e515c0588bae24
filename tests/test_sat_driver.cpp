// The engine choice through the binary: what --engine sat refuses, that its
// standard output holds only the answer, and that --engine search is the
// default.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tool.h"

namespace {

// The trailing slash lets each test append a bare file name to form a path.
const std::string EX = std::string(TARVIND_EXAMPLES) + "/";

// "[[a,b],[c]]" as a set of sets of names.
std::set<std::set<std::string>> parse_list(const std::string& line) {
  // Collecting into sets makes comparisons blind to the order of extensions and of names within
  // them; a repeated extension or name also disappears without a trace.
  std::set<std::set<std::string>> exts;
  std::set<std::string> cur;
  std::string name;
  // Depth is 1 inside the outer list and 2 inside one extension.
  int depth = 0;
  for (char c : line) {
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      // The last name before a bracket has no comma after it, so it is stored here. The emptiness
      // test keeps "[]" from producing an argument with an empty name.
      if (!name.empty()) cur.insert(name);
      name.clear();
      // Only a bracket closing at depth 2 ends an extension. So "[[]]" yields one empty extension
      // while "[]" yields none, and "[[a,b],[c]]" stores {a,b} and then {c}, with nothing added by
      // the final bracket.
      if (depth == 2) exts.insert(cur);
      cur.clear();
      --depth;
    } else if (c == ',') {
      // The comma between two extensions arrives with no pending name, because the closing bracket
      // has just cleared it; without the test an empty name would slip into the next extension.
      if (!name.empty()) cur.insert(name);
      name.clear();
    } else if (c != '\n') {
      // Every character other than brackets, commas and newlines belongs to a name, spaces
      // included.
      name += c;
    }
  }
  return exts;
}

}  // namespace

TEST(SatDriver, RefusesSearchOptionsAndUnknownEngines) {
  const std::string f = EX + "several_preferred.apx";
  const std::string pred = tool::write_file("p.csv", "a,YES,0.9\n");
  // Each case pairs a full command line with the exact message expected on standard error.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-p", "DC-PR", "-f", f, "-a", "a", "--engine", "sat", "-H", "indeg"},
       "Fail: Option -H has no meaning with --engine sat\n"},
      {{"-p", "DC-PR", "-f", f, "-a", "a", "--engine", "sat", "-pred", pred},
       "Fail: Option -pred has no meaning with --engine sat\n"},
      {{"-p", "DC-PR", "-f", f, "-a", "a", "--engine", "sat", "-predH", "MLPredYES"},
       "Fail: Option -predH has no meaning with --engine sat\n"},
      {{"-p", "DC-PR", "-f", f, "-a", "a", "--engine", "sat", "-t", "0.5"},
       "Fail: Option -t has no meaning with --engine sat\n"},
      {{"-p", "DC-PR", "-f", f, "-a", "a", "--engine", "minisat"},
       "Fail: Unknown engine \"minisat\" (use sat or search)\n"},
      {{"-p", "EE-XX", "-f", f, "--engine", "sat"}, "Fail: Semantics XX not supported\n"},
      {{"-p", "DC-PR", "-f", f, "-a", "zz", "--engine", "sat"},
       "Fail: Argument \"zz\" not found\n"},
  };
  for (const Case& c : cases) {
    // The second argument is the task and the last one is usually the value under test, so a
    // failure reads like "DC-PR indeg".
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    const auto r = tool::run(c.args);
    // A refused run must leave standard output empty, so a caller reading only that stream never
    // sees a partial answer.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tool::without_timings(r.err), c.err);
  }
}

TEST(SatDriver, AnswersOnlyOnStandardOutput) {
  const std::string apx = EX + "several_preferred.apx", tgf = EX + "several_preferred.tgf";
  // An empty arg means the task takes no query argument, and -a is then left off the command line.
  struct Case {
    std::string task, arg, out;
  } cases[] = {
      {"DC-PR", "e", "YES\n"}, {"DS-PR", "e", "NO\n"}, {"DS-PR", "a", "NO\n"},
      {"DC-CO", "e", "YES\n"}, {"DC-ST", "e", "YES\n"}, {"DS-ST", "b", "NO\n"},
      {"DS-CO", "e", "NO\n"},  {"DC-GR", "e", "NO\n"},  {"SE-GR", "", "[]\n"},
      {"SE-CO", "", "[]\n"},
  };
  // The same expectations are run on both input formats, so the answers may not depend on which
  // one was read.
  for (const std::string& file : {apx, tgf})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.task + " " + file);
      std::vector<std::string> args{"-p", c.task, "-f", file, "--engine", "sat"};
      if (!c.arg.empty()) args.insert(args.end(), {"-a", c.arg});
      const auto r = tool::run(args);
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(tool::without_timings(r.err), "");
    }
  // Enumeration: the same extensions as the search, on one line.
  for (const char* task : {"EE-PR", "EE-CO", "EE-ST"}) {
    SCOPED_TRACE(task);
    const auto sat = tool::run({"-p", task, "-f", apx, "--engine", "sat"});
    const auto search = tool::run({"-p", task, "-f", apx});
    // The SAT output is parsed whole, so it has to be a single line; from the search output only
    // the last line is used.
    EXPECT_EQ(std::count(sat.out.begin(), sat.out.end(), '\n'), 1);
    EXPECT_EQ(parse_list(sat.out), parse_list(tool::last_line(search.out)));
    // Two outputs that both parse to nothing would compare equal above, so the list must also hold
    // at least one extension.
    EXPECT_FALSE(parse_list(sat.out).empty());
  }
  // A self-attacker nothing else attacks rules out stable extensions in the
  // clauses themselves; the SAT solver must not say so on standard output.
  const std::string none = tool::write_file(
      "no_stable.apx", "arg(a).\narg(b).\narg(c).\natt(a,b).\natt(b,a).\natt(c,c).\n");
  // With no stable extension a credulous query has nothing to accept it and answers NO, while a
  // sceptical one holds vacuously and answers YES.
  const Case no_stable[] = {
      {"SE-ST", "", "NO\n"}, {"EE-ST", "", "[]\n"}, {"DC-ST", "a", "NO\n"}, {"DS-ST", "a", "YES\n"}};
  for (const Case& c : no_stable) {
    SCOPED_TRACE(c.task + " without stable extensions");
    std::vector<std::string> args{"-p", c.task, "-f", none, "--engine", "sat"};
    if (!c.arg.empty()) args.insert(args.end(), {"-a", c.arg});
    EXPECT_EQ(tool::run(args).out, c.out);
  }
  // Any preferred extension is a valid answer to SE-PR, so the result is looked up in the search
  // engine's enumeration instead of being compared with a fixed string. The extra brackets turn a
  // single extension such as "[a,c]" into a one-element list that parse_list can read; it skips
  // the newline left inside.
  const auto se = tool::run({"-p", "SE-PR", "-f", apx, "--engine", "sat"});
  EXPECT_TRUE(parse_list(tool::last_line(tool::run({"-p", "EE-PR", "-f", apx}).out))
                  .count(*parse_list("[" + se.out + "]").begin()))
      << se.out;
}

TEST(SatDriver, DiagnosticsGoToStandardErrorAndSearchStaysDefault) {
  const std::string f = EX + "several_preferred.apx";
  const auto d = tool::run({"-p", "DS-PR", "-f", f, "-a", "e", "--engine", "sat", "-d", "1"});
  EXPECT_EQ(d.out, "NO\n");
  // Only the statistic's name and the space after it are matched, since the values can change from
  // run to run.
  EXPECT_NE(d.err.find("stat sat_calls "), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("stat encode_ms "), std::string::npos) << d.err;

  // The -a option is passed for the enumeration tasks too; what matters is that both runs get
  // identical arguments apart from --engine.
  for (const char* task : {"DC-PR", "EE-ST", "SE-CO"}) {
    SCOPED_TRACE(task);
    const auto plain = tool::run({"-p", task, "-f", f, "-a", "a"});
    const auto search = tool::run({"-p", task, "-f", f, "-a", "a", "--engine", "search"});
    EXPECT_EQ(search.out, plain.out);
    EXPECT_EQ(tool::without_timings(search.err), tool::without_timings(plain.err));
  }
}

// Semi-stable, stage and ideal run on the SAT engine only.
TEST(SatDriver, RangeAndIdealSemantics) {
  const std::string odd = EX + "odd_cycle.apx", several = EX + "several_preferred.apx";
  // A leading '*' in out marks a list to be compared as sets, in any order; without it the output
  // must match exactly, newline included. Refused runs have an empty out and their message in err.
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"-p", "EE-STG", "-f", odd}, "*[[a],[b],[c]]", ""},
      {{"-p", "EE-SST", "-f", odd}, "[[]]\n", ""},
      {{"-p", "EE-SST", "-f", several, "--engine", "sat"}, "*[[a,c,e],[a,d],[b,c],[b,d]]", ""},
      {{"-p", "EE-ID", "-f", several}, "[[]]\n", ""},
      {{"-p", "SE-ID", "-f", odd}, "[]\n", ""},
      {{"-p", "DC-STG", "-f", odd, "-a", "b"}, "YES\n", ""},
      {{"-p", "DS-STG", "-f", odd, "-a", "b"}, "NO\n", ""},
      {{"-p", "DS-SST", "-f", several, "-a", "e"}, "NO\n", ""},
      {{"-p", "DC-ID", "-f", several, "-a", "e"}, "NO\n", ""},
      {{"-p", "DS-ID", "-f", EX + "chain.apx", "-a", "a"}, "YES\n", ""},
      {{"-p", "DC-SST", "-f", odd, "-a", "a", "--engine", "search"}, "",
       "Fail: Semantics SST needs --engine sat\n"},
      {{"-p", "EE-ID", "-f", odd, "--engine", "search"}, "", "Fail: Semantics ID needs --engine sat\n"},
      {{"-p", "DC-STG", "-f", odd, "-a", "a", "-H", "indeg"}, "",
       "Fail: Option -H has no meaning with semantics STG\n"},
      {{"-p", "DC-ID", "-f", odd, "-a", "a", "-pred", odd}, "",
       "Fail: Option -pred has no meaning with semantics ID\n"},
      // The refusal names what chose the SAT engine.
#ifndef TARVIND_OTHER_SAT
      {{"-p", "DC-PR", "-f", odd, "-a", "a", "--certify", "unused", "-H", "indeg"}, "",
       "Fail: Option -H has no meaning with --certify\n"},
#endif
      {{"-p", "DC-PR", "-f", EX + "chain.af", "-a", "1", "-t", "0.5"}, "",
       "Fail: Option -t has no meaning with i23 input\n"},
      {{"-p", "DC-PR", "-f", odd, "-a", "*", "-predH", "MLPredNO"}, "",
       "Fail: Option -predH has no meaning with -a '*'\n"},
      {{"-p", "EE-SSTX", "-f", odd}, "", "Fail: Unknown task: EE-SSTX\n"},
      {{"-p", "EE-PRX", "-f", odd}, "", "Fail: Unknown task: EE-PRX\n"},
  };
  for (const Case& c : cases) {
    // The whole command line becomes the trace, because these cases differ in semantics, input
    // file and options alike.
    std::string cmd;
    for (const auto& a : c.args) cmd += a + " ";
    SCOPED_TRACE(cmd);
    const auto r = tool::run(c.args);
    // The marker is cut off before parsing, since parse_list would otherwise take '*' as the start
    // of a name. For example, "*[[a],[b],[c]]" also accepts "[[c],[a],[b]]".
    if (!c.out.empty() && c.out[0] == '*')
      EXPECT_EQ(parse_list(r.out), parse_list(c.out.substr(1)));
    else
      EXPECT_EQ(r.out, c.out);
    // This runs for answers as well as refusals, so a successful run must print nothing but
    // timings on standard error.
    EXPECT_EQ(tool::without_timings(r.err), c.err);
  }
}
