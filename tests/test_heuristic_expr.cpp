/*
 * Parses prefix-notation heuristic expressions over small attack frameworks and checks what comes
 * out: the concrete type, the score of each argument and the exact error text. A test loads or
 * reuses a framework, parse returns a heuristic together with the messages it caused, and scores
 * and ids read the heuristic's order list of (identifier, score) pairs. That list stays in
 * construction order until sort is called, so expected scores can be listed by argument number.
 * The base tests skip the parser: they build ConstHeuristic objects, write into order directly and
 * exercise zipping, sorting, extremes and printing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "heur_support.h"
#include "heuristics/heuristic_centrality.h"
#include "heuristics/heuristic_deg.h"
#include "heuristics/heuristic_exp.h"
#include "heuristics/heuristic_scc.h"

using namespace tarvind;

using heur::Capture;
using heur::Framework;
using heur::parse;
using heur::scores;

namespace {

// Compares by position with a tolerance of 1e-12, for scores that come out of inexact sums. The
// size check must come first because the loop indexes got by the length of want. A fatal assertion
// returns from this helper alone, so the calling test carries on after a size mismatch.
void expect_scores(const Heuristic& h, const std::vector<double>& want, const std::string& what) {
  const std::vector<double> got = scores(h);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " @" << i;
}

enum class Kind { Const, Path, ExtDegRat, Scc, DynDeg, DynDegRat, Defensor };

// Tells which operand object survived parsing, something scores alone cannot show. A null pointer
// gives false for each kind, since dynamic_cast of null is null. A new Kind needs its own case
// here, or it falls through to false.
bool is_kind(const Heuristic* h, Kind k) {
  switch (k) {
    case Kind::Const: return dynamic_cast<const ConstHeuristic*>(h) != nullptr;
    case Kind::Path: return dynamic_cast<const PathHeuristic*>(h) != nullptr;
    case Kind::ExtDegRat: return dynamic_cast<const ExtendedDegreeRatioHeuristic*>(h) != nullptr;
    case Kind::Scc: return dynamic_cast<const SCCHeuristic*>(h) != nullptr;
    case Kind::DynDeg: return dynamic_cast<const DynamicDegreeHeuristic*>(h) != nullptr;
    case Kind::DynDegRat: return dynamic_cast<const DynamicDegreeRatioHeuristic*>(h) != nullptr;
    case Kind::Defensor: return dynamic_cast<const DefensorHeuristic*>(h) != nullptr;
  }
  return false;
}

// Reads as scc * 1000 + -1 * (outpath * inpath). For argument 1 of the three-argument chain that
// is 2 * 1000 - (0.25 * -0.1) = 2000.025.
const char* const GENERAL_DEFAULT = "+ * scc 1000 * -1 * outpath inpath";
// Reads as scc * 1000 + ((outdeg + 1) / (indeg + 1) + (outpath + inpath) / 1000). For argument 0
// of the chain that is 3000 + 2 / 1 + 0.3125 / 1000 = 3002.0003125. Adding 1 to indeg keeps the
// divisor above zero for unattacked arguments.
const char* const STABLE_DEFAULT =
    "+ * scc 1000 + / + outdeg 1 + indeg 1 /  +  outpath inpath 1000";

}  // namespace

// ---------------------------------------------------------------- keywords

TEST(HeuristicExpr, KeywordScoresOnSmallFrameworks) {
  struct Case {
    const char* fixture;
    const char* expr;
    Kind kind;
    std::vector<double> want;
  };
  // On a cycle there is one outgoing path of each length, so the score is the sum of 1/4 to the
  // power k, here cut off after k = 5. The inpath rows stop after three terms: -0.1 + 0.01 - 0.001
  // = -0.091. Repeated attacks count as separate paths: two attacks 0 -> 1 followed by 1 -> 2 give
  // 2 * 0.25 + 2 * 0.0625 = 0.625.
  const double cyc_out = 0.25 + 0.0625 + 0.015625 + 0.00390625 + 0.0009765625;
  const Case cases[] = {
      // 0 -> 1 -> 2
      {"heur_chain3.apx", "indeg", Kind::Path, {0, 1, 1}},
      {"heur_chain3.apx", "outdeg", Kind::Path, {1, 1, 0}},
      {"heur_chain3.apx", "deg 2 3", Kind::Path, {3, 5, 2}},
      {"heur_chain3.apx", "path 0 2 0 3", Kind::Path, {3, 5, 2}},
      {"heur_chain3.apx", "outpath", Kind::Path, {0.3125, 0.25, 0}},
      {"heur_chain3.apx", "inpath", Kind::Path, {0, -0.1, -0.09}},
      {"heur_chain3.apx", "pm", Kind::Path, {0.3125, 0.15, -0.09}},
      {"heur_chain3.apx", "extdegrat", Kind::ExtDegRat, {2, 0.5, 0.5}},
      {"heur_chain3.apx", "scc", Kind::Scc, {3, 2, 1}},
      // 0 -> 1 -> 2 -> 0
      {"heur_cycle3.apx", "outpath", Kind::Path, {cyc_out, cyc_out, cyc_out}},
      {"heur_cycle3.apx", "inpath", Kind::Path, {-0.091, -0.091, -0.091}},
      {"heur_cycle3.apx", "extdegrat", Kind::ExtDegRat, {1, 1, 1}},
      {"heur_cycle3.apx", "scc", Kind::Scc, {1, 1, 1}},
      // 0 -> 0, 1 isolated
      {"heur_self_attack_isolated.apx", "path 3 1 0 0", Kind::Path, {3, 0}},
      {"heur_self_attack_isolated.apx", "pm", Kind::Path, {cyc_out - 0.091, 0}},
      {"heur_self_attack_isolated.apx", "extdegrat", Kind::ExtDegRat, {1, 1}},
      {"heur_self_attack_isolated.apx", "scc", Kind::Scc, {1, 2}},
      // 0 -> 1 twice, 1 -> 2
      {"heur_repeated_attack.apx", "indeg", Kind::Path, {0, 2, 1}},
      {"heur_repeated_attack.apx", "outpath", Kind::Path, {0.625, 0.25, 0}},
      {"heur_repeated_attack.apx", "inpath", Kind::Path, {0, -0.2, -0.08}},
      {"heur_repeated_attack.apx", "extdegrat", Kind::ExtDegRat, {7.0 / 3, 1.5 / 7, 0.6}},
      {"heur_repeated_attack.apx", "scc", Kind::Scc, {3, 2, 1}},
      // 0 <-> 1, 1 -> 2, 3 isolated
      {"heur_cycle_into_chain.apx", "scc", Kind::Scc, {2, 2, 1, 3}},
      {"heur_cycle_into_chain.apx", "outdeg", Kind::Path, {1, 2, 0, 0}},
      {"heur_cycle_into_chain.apx", "extdegrat", Kind::ExtDegRat, {1, 1.25, 0.4, 1}},
  };
  for (const Case& c : cases) {
    Framework f = heur::load(c.fixture);
    const auto p = parse(f, c.expr);
    const std::string what = std::string(c.fixture) + ": " + c.expr;
    // Must be fatal, because the checks below dereference p.h.
    ASSERT_TRUE(p.h) << what;
    EXPECT_EQ(p.err, "") << what;
    EXPECT_TRUE(is_kind(p.h.get(), c.kind)) << what;
    EXPECT_FALSE(p.h->is_dynamic()) << what;
    // Identifiers 0, 1, 2 and so on, one per expected score. Checking them makes the positional
    // comparison of scores a comparison by argument.
    std::vector<int> construction_order(c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) construction_order[i] = static_cast<int>(i);
    EXPECT_EQ(heur::ids(*p.h), construction_order) << what;
    expect_scores(*p.h, c.want, what);
  }
}

TEST(HeuristicExpr, DynamicKeywordsAndSynonyms) {
  struct Case {
    const char* expr;
    Kind kind;
  };
  const Case cases[] = {
      {"dynindeg 3 1", Kind::DynDeg},        {"aggror 3 -0.5", Kind::DynDeg},
      {"dynindegrat 2", Kind::DynDegRat},    {"aggrorrat 2", Kind::DynDegRat},
      {"dynoutdeg 4 2", Kind::Defensor},     {"defor 4 2", Kind::Defensor},
  };
  Framework f = heur::load("heur_chain3.apx");
  for (const Case& c : cases) {
    const auto p = parse(f, c.expr);
    ASSERT_TRUE(p.h) << c.expr;
    EXPECT_TRUE(is_kind(p.h.get(), c.kind)) << c.expr;
    EXPECT_TRUE(p.h->is_dynamic()) << c.expr;
    // Dynamic heuristics start with a score of zero for each argument; the expected values in the
    // operator tests further down build on this.
    expect_scores(*p.h, {0, 0, 0}, c.expr);
  }
}

// The centrality and exponential keywords reach their own units; their
// scores are tested there.
TEST(HeuristicExpr, OtherUnitsKeywordsAreWired) {
  Framework f = heur::load("heur_chain3.apx");
  // The parse result is a temporary that dies with this statement, so the cast pointer is tested
  // at once and not kept.
  EXPECT_TRUE(dynamic_cast<BetweennessHeuristic*>(parse(f, "cb").h.get()));
  EXPECT_TRUE(dynamic_cast<EigenHeuristic*>(parse(f, "ceig").h.get()));
  // The extra parentheses keep the comma in the template argument list from splitting the macro
  // argument.
  EXPECT_TRUE((dynamic_cast<ExponentialHeuristic<float, 0>*>(parse(f, "exps").h.get())));
  // The dense ones may refuse (too much memory) and then yield none.
  const auto e = parse(f, "exp");
  if (e.h) {
    EXPECT_TRUE(dynamic_cast<DenseExponentialHeuristic*>(e.h.get()));
    EXPECT_FALSE(e.h->is_dynamic());
  }
  const auto d = parse(f, "dynexp 3");
  if (d.h) {
    EXPECT_TRUE(dynamic_cast<DenseExponentialHeuristic*>(d.h.get()));
    EXPECT_TRUE(d.h->is_dynamic());
  }
  // Holds whether or not a dense heuristic can be built, as the parameter is rejected with a
  // message naming the keyword.
  EXPECT_EQ(parse(f, "dynexp x").err, "Fail: Heuristic expects different params: dynexp\n");
}

TEST(HeuristicExpr, ParametersAreReadAsTheirTypes) {
  Framework f = heur::load("heur_chain3.apx");
  // Single precision, widened: 0.1f, not 0.1.
  const auto p = parse(f, "deg 0.1 0");
  ASSERT_TRUE(p.h);
  // Exact comparison is intended. With weights 0.1 and 0 the score is 0.1f times the indegree, and
  // 0.1f widened to double lies about 1.5e-9 above 0.1.
  EXPECT_EQ(scores(*p.h), (std::vector<double>{0.0, double(0.1f), double(0.1f)}));
  EXPECT_NE(double(0.1f), 0.1);
  // Any white space between keyword and parameters.
  const auto q = parse(f, "path\n0\t2   0\n\n3");
  ASSERT_TRUE(q.h);
  expect_scores(*q.h, {3, 5, 2}, "path over lines");
}

// ---------------------------------------------------------------- numbers

TEST(HeuristicExpr, NumberRule) {
  // A term that is no keyword is tried as a number. The longest numeric prefix counts, so "5x"
  // gives 5, while a value too large for double, such as 1e999, gives no heuristic. Keywords are
  // case-sensitive, so "Outdeg" fails as a number too.
  struct Case {
    const char* expr;
    bool built;
    double value;
  };
  const Case cases[] = {
      {"1e3", true, 1000},  {"5x", true, 5},   {"-1", true, -1},    {"+5", true, 5},
      {"0.25", true, 0.25}, {"x1", false, 0},  {"", false, 0},      {"   \n ", false, 0},
      {"-", false, 0},      {"Outdeg", false, 0}, {"1e999", false, 0},
  };
  Framework f = heur::load("heur_chain3.apx");
  for (const Case& c : cases) {
    const auto p = parse(f, c.expr);
    // Checked for the failing rows as well: a term that is neither keyword nor number yields null
    // without any message.
    EXPECT_EQ(p.err, "") << c.expr;
    ASSERT_EQ(p.h != nullptr, c.built) << c.expr;
    // The failing rows have no heuristic to dereference.
    if (!c.built) continue;
    EXPECT_TRUE(p.h->is_const()) << c.expr;
    EXPECT_EQ(scores(*p.h), std::vector<double>(3, c.value)) << c.expr;
  }
}

TEST(HeuristicExpr, OneTermIsReadAndTheRestLeftUnread) {
  Framework f = heur::load("heur_chain3.apx");
  std::istringstream in("outdeg indeg 7");
  Messages messages;
  std::unique_ptr<Heuristic> h(parseHeuristic(f.aaf, *f.ar, in, messages));
  ASSERT_TRUE(h);
  EXPECT_EQ(scores(*h), (std::vector<double>{1, 1, 0}));
  // The remainder keeps its leading blank, which shows that parsing stopped right after the
  // keyword and did not look ahead for another term.
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, " indeg 7");
}

// ---------------------------------------------------------------- failures

TEST(HeuristicExpr, FailureMessagesAndResults) {
  const std::string P = "Fail: Heuristic expects different params: ";
  // Has no trailing newline, unlike the other two messages, so repeated reports run together in
  // the expected text.
  const std::string Z = "Fail: division by zero";
  const std::string D = "Fail: cannot combine two dynamic heuristics\n";
  // Here err is the full concatenated text, and built tells whether a heuristic still comes out.
  // Bad parameters and unknown words yield none, whereas a division by zero or a pair of dynamic
  // operands is reported and parsing still returns a result. On the chain "/ outdeg indeg" reports
  // once, since only argument 0 has indegree 0.
  const struct {
    std::string expr, err;
    bool built;
  } cases[] = {
      {"dynindeg 5", P + "dynindeg\n", false},
      {"aggror 5 x", P + "aggror\n", false},
      {"dynindegrat", P + "dynindegrat\n", false},
      {"aggrorrat 2.5x", "", true},  // int 2, rest ".5x" left unread
      {"dynoutdeg 2", P + "dynoutdeg\n", false},
      {"defor x 1", P + "defor\n", false},
      {"path 3 1 0", P + "path\n", false},
      {"deg 1e100 1", P + "deg\n", false},  // out of single-precision range
      {"dynindeg 99999999999 1", P + "dynindeg\n", false},
      {"foo", "", false},
      {"+ outdeg", "", false},
      {"+ foo bar", "", false},
      // Both operands are parsed even when the left one yields none.
      {"+ foo dynindeg 5", P + "dynindeg\n", false},
      // A failed extraction leaves the stream failed: the right operand is none.
      {"+ dynindeg 5 x outdeg", P + "dynindeg\n", false},
      {"* path 1 x 0 0 dynoutdeg 2", P + "path\n", false},
      {"+ dynindeg 5 1 dynindegrat 3", D, true},
      {"/ outdeg indeg", Z, true},
      // The zip comes first: 1 / 0 three times, then the dynamic operand
      // takes the scores.
      {"/ 1 dynindeg 3 1", Z + Z + Z, true},
      // Messages in text order: the left operand's first.
      {"+ / 1 dynindeg 1 1 + dynoutdeg 1 1 dynindegrat 2", Z + Z + Z + D + D, true},
  };
  Framework f = heur::load("heur_chain3.apx");
  for (const auto& c : cases) {
    const auto p = parse(f, c.expr);
    EXPECT_EQ(p.err, c.err) << c.expr;
    EXPECT_EQ(p.h != nullptr, c.built) << c.expr;
  }
}

// ---------------------------------------------------------------- survival

TEST(HeuristicExpr, OperandSurvivalRule) {
  // An operator writes its result into one of its operands, and kind says which. The left one
  // survives unless the right one alone is dynamic, in which case the right object takes over the
  // computed scores. In "- 10 + outdeg dynindeg 2 1" the inner sum is {1, 1, 0}, held by the
  // dynamic operand, and the outer step turns it into {9, 9, 10}. A zero divisor leaves the left
  // score as it was, so "/ 1 dynindeg 3 1" gives ones.
  struct Case {
    const char* expr;
    Kind kind;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"+ 5 outdeg", Kind::Const, {6, 6, 5}},
      {"* -1 outdeg", Kind::Const, {-1, -1, 0}},
      {"* outdeg -1", Kind::Path, {-1, -1, 0}},
      {"- indeg outdeg", Kind::Path, {-1, 0, 1}},
      {"+ dynindeg 5 1 outdeg", Kind::DynDeg, {1, 1, 0}},
      {"+ outdeg dynindeg 5 1", Kind::DynDeg, {1, 1, 0}},
      {"- outdeg dynoutdeg 3 1", Kind::Defensor, {1, 1, 0}},
      {"^ 2 aggrorrat 3", Kind::DynDegRat, {1, 1, 1}},
      {"/ 1 dynindeg 3 1", Kind::DynDeg, {1, 1, 1}},
      // Nested: the dynamic operand surfaces through two operators.
      {"- 10 + outdeg dynindeg 2 1", Kind::DynDeg, {9, 9, 10}},
      {"+ dynindeg 5 1 dynindegrat 3", Kind::DynDeg, {0, 0, 0}},
      {GENERAL_DEFAULT, Kind::Scc, {3000, 2000.025, 1000}},
      {STABLE_DEFAULT, Kind::Scc, {3002.0003125, 2001.00015, 1000.49991}},
  };
  Framework f = heur::load("heur_chain3.apx");
  for (const Case& c : cases) {
    const auto p = parse(f, c.expr);
    ASSERT_TRUE(p.h) << c.expr;
    EXPECT_TRUE(is_kind(p.h.get(), c.kind)) << c.expr;
    expect_scores(*p.h, c.want, c.expr);
    // The order is still in construction order: the driver sorts later.
    EXPECT_EQ(heur::ids(*p.h), (std::vector<int>{0, 1, 2})) << c.expr;
  }
}

TEST(HeuristicExpr, ConstantResultKeepsItsGetAfterSorting) {
  Framework f = heur::load("heur_chain3.apx");
  const auto p = parse(f, "+ 5 indeg");
  ASSERT_TRUE(p.h);
  p.h->sort(0);
  // The scores are {5, 6, 6}, so the descending sort puts 1 and 2 ahead of 0 and keeps the tied
  // pair in its earlier order.
  EXPECT_EQ(heur::ids(*p.h), (std::vector<int>{1, 2, 0}));
  const heur::FakeSearch s(3);
  // A constant heuristic's get returns the position itself, even though the sorted list now starts
  // with argument 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.h->get(i, s), i);
}

// ---------------------------------------------------------------- depth

TEST(HeuristicExpr, DeepExpressionsNeedNoDeepRecursion) {
  // Nests to the left and to the right because they load a parser differently: on the left all
  // operators wait before the first operand arrives, on the right each waiting operator already
  // holds a finished left operand.
  Framework f = heur::load("heur_chain3.apx");
  const int ops = 60000;
  std::string ones;
  for (int i = 0; i < ops; ++i) ones += " 1";

  std::string left_nested;  // + + + ... 1 1 1 ... 1
  for (int i = 0; i < ops; ++i) left_nested += "+ ";
  const auto l = parse(f, left_nested + "1" + ones);
  ASSERT_TRUE(l.h);
  EXPECT_TRUE(l.h->is_const());
  // There are 60000 additions over 60001 ones. Whole numbers of this size are exact in double, so
  // no tolerance is needed.
  EXPECT_EQ(scores(*l.h), std::vector<double>(3, ops + 1));

  std::string right_nested;  // + 1 + 1 ... + 1 1
  for (int i = 0; i < ops; ++i) right_nested += "+ 1 ";
  const auto r = parse(f, right_nested + "1");
  ASSERT_TRUE(r.h);
  EXPECT_EQ(scores(*r.h), std::vector<double>(3, ops + 1));

  // A dynamic leaf at the bottom survives every level.
  const auto d = parse(f, left_nested + "dynindeg 2 1" + ones);
  ASSERT_TRUE(d.h);
  EXPECT_TRUE(is_kind(d.h.get(), Kind::DynDeg));
  // The dynamic leaf contributes 0 and replaces one of the ones, which leaves 60000. Its two
  // parameters are taken from the text before the remaining ones are read as operands.
  EXPECT_EQ(scores(*d.h), std::vector<double>(3, ops));

  // One bad leaf at the end: nothing comes out and nothing leaks.
  const auto bad = parse(f, right_nested + "foo");
  EXPECT_FALSE(bad.h);
  EXPECT_EQ(bad.err, "");
}

// ---------------------------------------------------------------- base

TEST(HeuristicBase, ZipMessagesAndArithmetic) {
  ConstHeuristic a(1.0, 3), b(10.0, 3);
  a.order[1].second = 2.0;
  b.order = {{0, 2.0}, {1, 0.0}, {2, 0.0}};
  {
    Messages m;
    // Divides {1, 2, 1} by {2, 0, 0}: the first entry becomes 0.5, and the two zero divisors each
    // add a message and leave 2 and 1 unchanged.
    a.zip_in_place(&b, '/', m);
    EXPECT_EQ(heur::text_of(m), "Fail: division by zero" "Fail: division by zero");
    EXPECT_TRUE(m.list[0].to_err);
  }
  EXPECT_EQ(scores(a), (std::vector<double>{0.5, 2.0, 1.0}));

  // Pairs by position, not by identifier.
  ConstHeuristic c(0.0, 2);
  c.order = {{1, 1.0}, {0, 2.0}};
  ConstHeuristic d(0.0, 2);
  d.order = {{0, 10.0}, {1, 20.0}};
  Messages quiet;
  c.zip_in_place(&d, '-', quiet);
  // Position 0 gives 1 - 10 = -9 and position 1 gives 2 - 20 = -18, with the identifiers of the
  // left list kept. Matching by identifier would have given -19 and -8.
  EXPECT_EQ(c.order, (std::vector<std::pair<int, double>>{{1, -9.0}, {0, -18.0}}));
  c.zip_in_place(&d, '%', quiet);  // unknown operator: nothing
  EXPECT_EQ(scores(c), (std::vector<double>{-9.0, -18.0}));

  ConstHeuristic e(-1.0, 2);
  ConstHeuristic x(0.5, 2);
  x.order[1].second = 0.0;
  e.zip_in_place(&x, '^', quiet);
  EXPECT_TRUE(quiet.empty());
  // A negative base with a fractional exponent gives not-a-number and no message, while exponent 0
  // gives 1. Such entries can therefore reach sorting, which has to cope with them.
  EXPECT_TRUE(std::isnan(e.order[0].second));
  EXPECT_EQ(e.order[1].second, 1.0);

  ConstHeuristic shorter(1.0, 2);
  {
    Messages m;
    b.zip_in_place(&shorter, '+', m);
    EXPECT_EQ(heur::text_of(m), "Fail: Arithmetic Operation on Heuristics of Different Dimensions");
  }
  // A length mismatch leaves the left operand untouched, including the positions both lists share.
  EXPECT_EQ(scores(b), (std::vector<double>{2.0, 0.0, 0.0}));
}

TEST(HeuristicBase, SortKeepsTiesInOrderAndNanLast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Library sorts often handle short ranges by insertion, which happens to keep ties in order; a
  // longer list makes an unstable sort show itself.
  const int n = 300;
  ConstHeuristic h(0.0, n);
  h.sort(0);
  EXPECT_EQ(heur::ids(h), heur::ids(ConstHeuristic(0.0, n)));

  // Three score classes and some not-a-number entries, interleaved.
  for (int i = 0; i < n; ++i) h.order[i].second = (i % 7 == 0) ? nan : i % 3;
  // Copied before h is sorted, so that both directions start from the same interleaved list.
  ConstHeuristic asc = h;
  h.sort(0);
  asc.sortAscending(0);
  // Builds the expected order class by class with identifiers ascending inside each class, then
  // appends the multiples of 7, which hold the not-a-number entries. These go last in both
  // directions, so reversing one sort does not give the other.
  auto expect_grouped = [&](const Heuristic& s, const std::vector<int>& classes) {
    std::vector<int> want;
    for (int c : classes)
      for (int i = 0; i < n; ++i)
        if (i % 7 != 0 && i % 3 == c) want.push_back(i);
    for (int i = 0; i < n; i += 7) want.push_back(i);
    EXPECT_EQ(heur::ids(s), want);
  };
  expect_grouped(h, {2, 1, 0});
  expect_grouped(asc, {0, 1, 2});

  // Positions before `from` stay.
  ConstHeuristic p(0.0, 4);
  const double v[] = {1, 3, 2, 5};
  for (int i = 0; i < 4; ++i) p.order[i].second = v[i];
  // Sorting from position 1 leaves the leading 1 in place although it is the lowest score, and
  // orders 3, 2, 5 as 5, 3, 2.
  p.sort(1);
  EXPECT_EQ(scores(p), (std::vector<double>{1, 5, 3, 2}));
}

TEST(HeuristicBase, ExtremesIncludeZero) {
  ConstHeuristic h(3.0, 2);
  h.order[1].second = 5.0;
  // The extremes start from 0, so scores {3, 5} report a minimum of 0, and {-3, -5} below report a
  // maximum of 0. An empty heuristic gives 0 for both.
  EXPECT_EQ(h.get_min_val(), 0.0);
  EXPECT_EQ(h.get_max_val(), 5.0);
  ConstHeuristic g(-3.0, 2);
  g.order[1].second = -5.0;
  EXPECT_EQ(g.get_min_val(), -5.0);
  EXPECT_EQ(g.get_max_val(), 0.0);
  ConstHeuristic e(1.0, 0);
  EXPECT_EQ(e.get_min_val(), 0.0);
  EXPECT_EQ(e.get_max_val(), 0.0);
  EXPECT_TRUE(e.isEmpty());
}

TEST(HeuristicBase, Listings) {
  Framework f = heur::load("heur_chain3.apx");
  auto p = parse(f, "+ outdeg * 0.5 indeg");
  ASSERT_TRUE(p.h);
  p.h->sort(0);
  {
    // The scores are outdeg + 0.5 * indeg, that is a = 1, b = 1.5 and c = 0.5. This listing uses
    // argument names from the framework, whereas the stream operator below prints bare identifiers
    // and no header.
    EXPECT_EQ(p.h->printOrder(f.aaf), "heuristic order \nfirst , second \nb , 1.5\na , 1\nc , 0.5\n");
  }
  {
    std::ostringstream out;
    out << *p.h;
    EXPECT_EQ(out.str(), "1 : 1.5\n0 : 1\n2 : 0.5\n");
  }
  {
    // An empty order still prints the header, followed by one extra newline that a filled listing
    // does not have.
    EXPECT_EQ(ConstHeuristic(1.0, 0).printOrder(f.aaf), "heuristic order \nfirst , second \n\n");
  }
  {
    // Default floating-point format: six significant digits.
    ConstHeuristic third(1.0 / 3.0, 1);
    EXPECT_EQ(third.printOrder(f.aaf), "heuristic order \nfirst , second \na , 0.333333\n");
  }
}
