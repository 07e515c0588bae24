// The strict ABA reader: what it accepts and the first fault of each kind,
// with its line.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "io/aba.h"

using namespace tarvind;

namespace {

// Parses the text from memory and hands back what parseABA returns: nullopt for a clean read,
// otherwise the message of the first fault. The framework comes back through f.
std::optional<std::string> read(const std::string& text, ABAF& f) {
  std::istringstream in(text);
  return parseABA(f, in);
}

// Two reads into the same ABAF: the first must fail on its last rule, the second must succeed, and
// all the content checks look at the second.
TEST(AbaReader, ReadsTheFormat) {
  ABAF f;
  const std::string text =
      "# a comment first\n"
      "p aba 5\n"
      "a 1\n"
      "\n"
      "a 2\r\n"
      "c 1 3\n"
      "c 2 2\n"  // its own contrary
      "r 3 4\tr\n"
      "\t# indented comment\n";
  // "r" as a body atom is junk: the reader must not skip it.
  EXPECT_EQ(read(text, f), std::optional<std::string>("line 8: \"r\" is not a decimal integer"));
  // This text has no final newline, so the last rule must be read up to the end of input.
  ASSERT_EQ(read("p aba 5\na 1\na 2\nc 1 3\nc 2 2\nr 3 4 4 5\nr 3 4 4 5\nr 4\nr 5 3", f), std::nullopt);
  EXPECT_EQ(f.atom_cnt(), 5);
  // Atoms are 1-based in the text and 0-based in the framework: "a 1" and "a 2" become 0 and 1,
  // and "c 1 3" becomes contrary(0) == 2.
  EXPECT_EQ(f.assumptions(), (std::vector<atom_t>{0, 1}));
  EXPECT_EQ(f.contrary(0), 2);
  EXPECT_EQ(f.contrary(1), 1);
  ASSERT_EQ(f.rule_cnt(), 4);  // the repeated rule stays
  // The body "4 4 5" holds atom 4 twice but is stored as {3, 4}: repeats within a body collapse,
  // while repeated rules do not.
  EXPECT_EQ(std::vector<atom_t>(f.body_begin(0), f.body_end(0)), (std::vector<atom_t>{3, 4}));
  EXPECT_EQ(f.body_size(2), 0);  // a fact
  EXPECT_EQ(f.head(3), 4);
  // Nothing but the header; an assumption without contrary; a rule whose
  // head is declared nowhere else.
  for (const char* ok : {"p aba 0\n", "p aba 0", "p  aba\t2\n# end", "p aba 3\na 1\nr 2 1\nr 3 3\n"})
    EXPECT_EQ(read(ok, f), std::nullopt) << ok;
}

TEST(AbaReader, FirstFaultEndsTheRead) {
  // Longer than the 200 characters a message quotes, so the last case sees the token cut and "..."
  // added.
  const std::string long_token(300, 'x');
  // Each text is paired with its whole message. Order matters to the reader: a contrary before its
  // "a" line fails at once, even when that line follows, while an assumption that already heads a
  // rule fails at the "a" line and names the earlier rule.
  const struct {
    std::string text, fault;
  } cases[] = {
      {"", "line 1: no \"p aba N\" line"},
      {"# only\n\n", "line 2: no \"p aba N\" line"},
      {"a 1\np aba 2\n", "line 1: \"p aba N\" expected before anything else"},
      {"p aba 2\np aba 2\n", "line 2: second \"p\" line"},
      {"p af 2\n", "line 1: \"p af\" is an abstract framework; expected \"p aba N\""},
      {"p aba\n", "line 1: expected \"p aba N\""},
      {"p aba 2 3\n", "line 1: trailing text after \"p aba N\""},
      {"p aba -1\n", "line 1: negative atom count \"-1\""},
      {"p aba 2x\n", "line 1: \"2x\" is not a decimal integer"},
      {"p aba 99999999999\n", "line 1: atom count \"99999999999\" too large"},
      {"p aba 2\na 3\n", "line 2: atom \"3\" out of range 1..2"},
      {"p aba 2\na 0\n", "line 2: atom \"0\" out of range 1..2"},
      {"p aba 0\na 1\n", "line 2: atom \"1\" out of range: there are no atoms"},
      {"p aba 2\na\n", "line 2: \"a x\" needs an atom"},
      {"p aba 2\na 1 2\n", "line 2: trailing text after \"a x\""},
      {"p aba 2\na 1\na 1\n", "line 3: atom \"1\" is declared an assumption twice"},
      {"p aba 2\nc 1 2\na 1\n", "line 2: contrary of atom \"1\", which no earlier \"a\" line declares an assumption"},
      {"p aba 2\na 1\nc 1\n", "line 3: \"c x y\" needs an assumption and an atom"},
      {"p aba 2\na 1\nc 1 2 2\n", "line 3: trailing text after \"c x y\""},
      {"p aba 2\na 1\nc 1 2\nc 1 2\n", "line 4: second contrary of assumption \"1\" (the first on line 3)"},
      {"p aba 2\na 1\nc 1 3\n", "line 3: atom \"3\" out of range 1..2"},
      {"p aba 2\na 1\nr 1 2\n", "line 3: the head \"1\" of a rule is an assumption"},
      {"p aba 2\nr 1 2\n# later\na 1\n", "line 4: atom \"1\" heads the rule on line 2, so it cannot be an assumption"},
      {"p aba 2\nr\n", "line 2: \"r h b1 ... bk\" needs a head"},
      {"p aba 2\nr 2 1 x\n", "line 2: \"x\" is not a decimal integer"},
      {"p aba 2\nr 2 3\n", "line 2: atom \"3\" out of range 1..2"},
      {"p aba 2\nx 1\n", "line 2: unknown line \"x\" (expected a, c, r or #)"},
      {"p aba 2\n1 2\n", "line 2: unknown line \"1\" (expected a, c, r or #)"},
      {"p aba 2\na 1 \x01\n", "line 2: trailing text after \"a x\""},
      {"p aba 2\nr 2 " + long_token + "\n", "line 2: \"" + long_token.substr(0, 200) + "...\" is not a decimal integer"},
  };
  // Every case gets a fresh ABAF, so nothing left by one failed read can affect the next.
  for (const auto& c : cases) {
    ABAF f;
    EXPECT_EQ(read(c.text, f), std::optional<std::string>(c.fault)) << c.text;
  }
}

}  // namespace
