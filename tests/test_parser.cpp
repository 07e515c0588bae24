/*
 * Runs parseAPX, parseTGF and parsePred on in-memory text and checks what they store and report.
 * Tables of small inputs pin down the accepted language through one shared checker, which reduces
 * a framework to its names and index pairs. Seeded random APX texts go to both parseAPX and
 * apx_reference::read, which must agree on names, attacks and the undeclared name. Finally, long
 * lines, NUL bytes and random bytes go through all three readers, and the attack indices and list
 * sizes must stay consistent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "apx_reference.h"
#include "io/input.h"
#include "io/parser.h"

using namespace tarvind;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Attacks are pairs of indices into names. Both lists are compared even when undeclared is set, so
// such a case states what was stored before the reader stopped: for arg(a), att(a,b), arg(b) the
// only name is a, there is no attack, and b is reported.
struct FrameworkCase {
  const char* what;
  std::string input;
  std::vector<std::string> names;
  Pairs attacks;
  const char* undeclared;  // nullptr: reads through
};

Pairs attack_ids(const AAF& aaf) {
  Pairs p;
  for (const Attack& t : aaf.atts) p.emplace_back(t.active, t.passive);
  return p;
}

std::vector<std::string> names_of(const AAF& aaf) {
  std::vector<std::string> n;
  for (int i = 0; i < aaf.arg_count(); ++i) n.push_back(std::string(aaf.name(i)));
  return n;
}

// The reader fills an empty framework and returns an optional with the undeclared name, empty when
// the text was read through. A failed ASSERT leaves this function, so later cases are not run; a
// failed EXPECT lets them go on.
template <typename Reader>
void check_cases(const std::vector<FrameworkCase>& cases, Reader read) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AAF aaf;
    std::istringstream in(c.input);
    const auto bad = read(aaf, in);
    EXPECT_EQ(names_of(aaf), c.names);
    EXPECT_EQ(attack_ids(aaf), c.attacks);
    if (c.undeclared) {
      ASSERT_TRUE(bad.has_value());
      EXPECT_EQ(*bad, c.undeclared);
    } else {
      // The streamed *bad is evaluated only when the expectation fails, which is just when bad
      // holds a value.
      EXPECT_FALSE(bad.has_value()) << *bad;
    }
  }
}

}  // namespace

TEST(ParseApx, AcceptedLanguage) {
  const std::vector<FrameworkCase> cases = {
      {"plain", "arg(a).\narg(b).\natt(a,b).\n", {"a", "b"}, {{0, 1}}, nullptr},
      {"no final dot, trailing comment", "arg(a)\narg(b). % note\natt(a,b)", {"a", "b"}, {{0, 1}}, nullptr},
      {"leading blank and blank before ( are skipped", " arg(a).\narg (b).\narg(c).", {"c"}, {}, nullptr},
      {"only the first statement of a line", "arg(a).arg(b).\n", {"a"}, {}, nullptr},
      {"self-attack and repeated attack kept", "arg(a).\narg(b).\natt(a,a).\natt(a,b).\natt(a,b).",
       {"a", "b"}, {{0, 0}, {0, 1}, {0, 1}}, nullptr},
      {"empty name", "arg().\natt(,).\n", {""}, {{0, 0}}, nullptr},
      {"name declared twice: attacks use the later one", "arg(a).\narg(a).\narg(b).\natt(a,b).\n",
       {"a", "a", "b"}, {{1, 2}}, nullptr},
      {"CRLF line ends", "arg(a).\r\narg(b).\r\natt(a,b).\r\n", {"a", "b"}, {{0, 1}}, nullptr},
      {"name without ) runs to the line end", "arg(a b\n", {"a b"}, {}, nullptr},
      {"blank after the comma is trimmed on lookup", "arg(a).\narg(b).\natt(a, b).\n", {"a", "b"},
       {{0, 1}}, nullptr},
      {"blanks kept in names", "arg(x y).\narg(z).\natt(x y,z).\n", {"x y", "z"}, {{0, 1}}, nullptr},
      {"unknown statements and comments skipped", "% c\n\nfoo(a).\nARG(a).\narg(a).\n", {"a"}, {},
       nullptr},
      {"attack before its declaration", "arg(a).\natt(a,b).\narg(b).\n", {"a"}, {}, "b"},
      {"both unknown: the first is named", "att(x , y).\n", {}, {}, "x "},
      {"empty input", "", {}, {}, nullptr},
  };
  check_cases(cases, [](AAF& a, std::istream& in) { return parseAPX(a, in); });
}

namespace {

// APX-like text: declarations, attacks and everything near them (names of
// every length around the table's inline limit and the scanner's word
// size, blanks, carriage returns, NUL bytes, missing or misplaced ")" and
// ",", comments, junk, late declarations, repeats, undeclared names).
std::string random_apx(std::mt19937& rng, int lines, bool mostly_clean) {
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<std::string> pool = {"", "a", "b1", "x y", std::string("n\0l", 3), "a,b", "p(q", "%c"};
  for (int len : {6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 23, 40}) {
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>('a' + pick(3));
    pool.push_back(s);
  }
  std::vector<std::string> declared;
  const char* blanks[] = {"", " ", "\t", "\r", "  ", " \r"};
  const auto blank = [&] { return std::string(blanks[pick(6)]); };
  // Clean texts name an undeclared argument rarely and a comma-holding
  // one never, so that most of them are read to the end.
  const auto name = [&] {
    // Drawing from the whole pool may name something undeclared. It happens about once in 20000
    // names for clean texts, once in 40 otherwise, and every time while nothing is declared yet.
    if (declared.empty() || pick(mostly_clean ? 20000 : 40) == 0)
      return pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))];
    // Clean texts redraw a name that holds a comma, since it could be taken for the separator. The
    // ninth draw (tries == 8) is accepted as it is, so the loop ends even when every declared name
    // has a comma.
    for (int tries = 0;; ++tries) {
      const std::string& d = declared[static_cast<size_t>(pick(static_cast<int>(declared.size())))];
      if (!mostly_clean || tries == 8 || d.find(',') == std::string::npos) return d;
    }
  };
  const char* ends[] = {".\n", ".\r\n", "\n", ").\n", ". % c\n", ".x\n", ")\n", ""};  // the last joins lines
  std::string out;
  for (int l = 0; l < lines; ++l) {
    // k chooses the kind of line: below 4 a declaration, 4 to 7 junk, the rest an attack. A range
    // of 100 gives 4, 4 and 92 percent, a range of 20 gives 20, 20 and 60, apart from the
    // declarations forced at the top.
    const int k = pick(mostly_clean ? 100 : 20);
    const char* end = mostly_clean ? ends[pick(10) != 0 ? 0 : pick(7)] : ends[pick(8)];
    // The first eighth of the lines are declarations, so that attacks have names to pick from:
    // 5000 of 40000 lines, but none are forced in a text of fewer than 8.
    if (k < 4 || l < lines / 8) {
      std::string n = pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))];
      if (pick(3) == 0) n += std::to_string(pick(1000));
      // One declaration in fifteen loses its closing bracket. Its name then runs on into the line
      // ending, so n is not recorded as declared.
      const bool closed = pick(15) != 0;
      if (closed) declared.push_back(n);
      out += "arg(" + n + (closed ? ")" : "") + end;
    } else if (k < 8) {
      // The last four may name an undeclared argument.
      const char* junk[] = {"% comment\n", "\n", " arg(a).\n", "arg (a).\n", "ARG(a).\n", "arg(\n", "at(a,b).\n",
                            "attack(a,b).\n", "att(a)b,c).\n", "att(", "att(a\n", "att(,).\n"};
      out += junk[pick(mostly_clean ? 8 : 12)];
    } else {
      const bool clean = mostly_clean || pick(4) != 0;
      out += "att(" + (clean ? "" : blank()) + name() + (clean ? "" : blank()) + "," + (clean ? "" : blank()) +
             name() + (clean ? "" : blank()) + (mostly_clean || pick(30) ? ")" : "") + end;
    }
  }
  if (pick(3) == 0 && !out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The optionals are compared whole, so both readers must read through, or both must stop at the
// same name. A failed assertion leaves only this helper; the caller's loop goes on to the next
// text.
void expect_reads_as_reference(const std::string& text, bool through_input_layer) {
  const apx_reference::Result want = apx_reference::read(text);
  AAF aaf;
  std::optional<std::string> bad;
  if (through_input_layer) {
    const auto buf = open_bytes(text);
    std::istream in(buf.get());
    bad = parseAPX(aaf, in);
  } else {
    std::istringstream in(text);
    bad = parseAPX(aaf, in);
  }
  ASSERT_EQ(names_of(aaf), want.names);
  ASSERT_EQ(attack_ids(aaf), want.attacks);
  ASSERT_EQ(bad, want.undeclared);
}

}  // namespace

// The block reader against the line-at-a-time reference: many small texts
// of every kind of line, and large ones whose lines cross the reader's
// blocks, some longer than a block.
TEST(ParseApx, ReadsAsTheReference) {
  std::mt19937 rng(11);
  for (int k = 0; k < 3000; ++k) {
    SCOPED_TRACE(k);
    // Even k gives clean text and multiples of 3 go through open_bytes, so any six rounds in a row
    // cover all four combinations.
    expect_reads_as_reference(random_apx(rng, 1 + static_cast<int>(rng() % 60), k % 2 == 0), k % 3 == 0);
  }
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    std::string text = random_apx(rng, 40000, true);
    if (k >= 3) {
      // A declaration and a comment longer than a block in the middle.
      const size_t at = text.find('\n', text.size() / 2) + 1;
      text.insert(at, "arg(" + std::string(300000, 'z') + ").\n% " + std::string(200000, 'c') + "\n");
      text += "att(" + std::string(300000, 'z') + ",a).\n";
    }
    expect_reads_as_reference(text, k % 2 == 0);
  }
}

// Names run up to the token with a #, and the tokens after it are taken in pairs. In "a a b # a b"
// the names get ids 0, 1 and 2, and a resolves to its later id, which gives the attack 1 to 2.
TEST(ParseTgf, AcceptedLanguage) {
  const std::vector<FrameworkCase> cases = {
      {"any whitespace", "a b\tc\n#\na b\r\nb\nc\n", {"a", "b", "c"}, {{0, 1}, {1, 2}}, nullptr},
      {"token holding # ends the section", "a b #comment a b", {"a", "b"}, {{0, 1}}, nullptr},
      {"no # at all", "a b c\n", {"a", "b", "c"}, {}, nullptr},
      {"lone leftover token ignored", "a b # a b c", {"a", "b"}, {{0, 1}}, nullptr},
      {"declared twice", "a a b # a b", {"a", "a", "b"}, {{1, 2}}, nullptr},
      {"unlisted token", "a b # a z", {"a", "b"}, {}, "z"},
      {"empty input", "", {}, {}, nullptr},
      {"no final line end", "a\nb\n#\nb a", {"a", "b"}, {{1, 0}}, nullptr},
  };
  check_cases(cases, [](AAF& a, std::istream& in) { return parseTGF(a, in); });
}

// Ids count only the rows that are kept: h stands on the ninth line but gets id 3. A repeated name
// becomes a separate entry, so a appears under ids 0 and 4.
TEST(ParsePred, AcceptedLines) {
  std::istringstream in(
      "name,label,prob;\n"          // header: no number, skipped
      "a,YES,0.9;\n"
      "\n"
      "b,, 0.25xyz;rest\r\n"        // empty label, space and trailing text
      "c,NO,0.5\n"                  // no semicolon: skipped
      "d e,yes,1e-2;\n"
      "f,NO,\n"                     // ends after the second comma
      "g,NO,abc;\n"                 // no number: skipped
      "h,N,0.7,x;\n"                // text after the number is ignored
      "a,YES,1e60;\n"               // out of float range: infinity
      "z,NO,0.1;");                 // no final line end
  Pred p;
  parsePred(p, in);
  const std::vector<std::string> names{"a", "b", "d e", "h", "a", "z"};
  const std::vector<std::string> labels{"YES", "", "yes", "N", "YES", "NO"};
  // The sizes are asserted first because the checks below index all three lists by the same
  // position.
  ASSERT_EQ(p.args.size(), names.size());
  ASSERT_EQ(p.predictLabel.size(), names.size());
  ASSERT_EQ(p.predProp.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(p.args[i].id, static_cast<int>(i));
    EXPECT_EQ(p.args[i].label, names[i]);
    EXPECT_EQ(p.predictLabel[i], labels[i]);
  }
  EXPECT_FLOAT_EQ(p.predProp[0], 0.9f);
  EXPECT_FLOAT_EQ(p.predProp[1], 0.25f);
  EXPECT_FLOAT_EQ(p.predProp[2], 0.01f);
  EXPECT_FLOAT_EQ(p.predProp[3], 0.7f);
  EXPECT_TRUE(std::isinf(p.predProp[4]));
  EXPECT_FLOAT_EQ(p.predProp[5], 0.1f);
}

// Whatever the bytes, the readers end, stay in bounds and keep the
// identifiers dense.
TEST(Readers, SurviveHostileBytes) {
  std::mt19937 rng(7);
  std::vector<std::string> inputs = {
      std::string(1 << 20, 'x'),                                  // one very long line
      "arg(" + std::string(100000, 'a') + ").\n",
      std::string("arg(a\0b).\narg(c).\natt(a\0b,c).\n", 27),     // NUL bytes
      std::string("a\0 b # a\0 b", 11),
      "arg(a).\r\natt(a,a).\r",
      "((((,,,,))))\n)(\n,(\natt(\narg(\natt)\n",
  };
  for (int k = 0; k < 50; ++k) {
    std::string s(rng() % 4000, '\0');
    for (char& ch : s) ch = static_cast<char>(rng() % 256);
    inputs.push_back(s);
  }
  for (const auto& s : inputs) {
    // Each reader gets a fresh stream and fresh results. The result a reader does not fill stays
    // empty and passes the checks below trivially.
    for (int reader = 0; reader < 3; ++reader) {
      std::istringstream in(s);
      AAF aaf;
      Pred pred;
      if (reader == 0) parseAPX(aaf, in);
      if (reader == 1) parseTGF(aaf, in);
      if (reader == 2) parsePred(pred, in);
      for (const Attack& t : aaf.atts) {
        // The cast turns a negative index into a huge one, so a single comparison checks both ends
        // of the range.
        ASSERT_LT(static_cast<size_t>(t.active), static_cast<size_t>(aaf.arg_count()));
        ASSERT_LT(static_cast<size_t>(t.passive), static_cast<size_t>(aaf.arg_count()));
      }
      ASSERT_EQ(pred.args.size(), pred.predProp.size());
    }
  }
  // The NUL-bearing name is read whole.
  std::istringstream in(inputs[2]);
  AAF aaf;
  // The length of 27 given for this text carries it past the NULs and ends it right after the c of
  // the attack, before the closing bracket. The attack must still be counted.
  EXPECT_FALSE(parseAPX(aaf, in).has_value());
  ASSERT_EQ(aaf.arg_count(), 2);
  EXPECT_EQ(aaf.name(0), std::string("a\0b", 3));
  EXPECT_EQ(aaf.atts.size(), 1u);
}
