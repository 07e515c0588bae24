// The i23 reader: the language it accepts, and the first fault of every kind
// of input it refuses, named with its line.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/i23.h"

using namespace tarvind;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Keeps the order of aaf.atts and its repeats, so comparing against a Pairs list also checks that
// attacks are stored in input order and that a repeated attack is stored twice.
Pairs attack_ids(const AAF& aaf) {
  Pairs p;
  for (const Attack& t : aaf.atts) p.emplace_back(t.active, t.passive);
  return p;
}

}  // namespace

TEST(ParseI23, AcceptedLanguage) {
  const struct {
    const char* what;
    std::string input;
    int n;
    // Zero-based ids, one less than the numbers in the text: the line "2 1" is expected as {1, 0}.
    Pairs attacks;
  } cases[] = {
      {"plain", "p af 3\n1 2\n2 3\n", 3, {{0, 1}, {1, 2}}},
      {"no final line end", "p af 2\n2 1", 2, {{1, 0}}},
      {"comments and blanks anywhere, also first", "# head\n\np af 2\n# mid\n1 2\n\n#\n", 2, {{0, 1}}},
      {"comment after leading whitespace", "p af 1\n  # note\n", 1, {}},
      {"blanks, tabs and a final CR are whitespace", " \tp \taf\t 3 \r\n\t3  1 \r\n \r\n", 3, {{2, 0}}},
      {"CRLF throughout", "p af 2\r\n1 2\r\n2 1\r\n", 2, {{0, 1}, {1, 0}}},
      {"self-attack, repeated attack, isolated argument", "p af 3\n1 1\n1 2\n1 2\n", 3,
       {{0, 0}, {0, 1}, {0, 1}}},
      {"no arguments", "p af 0\n", 0, {}},
      {"leading zeros and a plus sign are decimal", "p af 010\n+1 007\n", 10, {{0, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AAF aaf;
    std::istringstream in(c.input);
    const auto fault = parseI23(aaf, in);
    // gtest evaluates the streamed message only when the check fails, so the optional is
    // dereferenced only when it holds a fault.
    EXPECT_FALSE(fault.has_value()) << *fault;
    // A wrong count must end the test here, because the loop below asks for the name of every id
    // below c.n.
    ASSERT_EQ(aaf.arg_count(), c.n);
    // Names are the plain decimal of id + 1, however the input spelled the index: "007" gives id
    // 6, whose name is "7".
    for (int i = 0; i < c.n; ++i) EXPECT_EQ(aaf.name(i), std::to_string(i + 1));
    EXPECT_EQ(attack_ids(aaf), c.attacks);
  }
}

TEST(ParseI23, EveryFaultNamesItsLine) {
  const struct {
    const char* what;
    std::string input;
    // The whole message, compared for equality, so a change to the wording or the line number in
    // the reader has to be made here too.
    const char* fault;
  } cases[] = {
      {"empty input", "", "line 1: no \"p af N\" line"},
      {"comments only", "# a\n\n# b\n", "line 3: no \"p af N\" line"},
      {"attack before the p line", "# c\n1 2\np af 2\n", "line 2: \"p af N\" expected before anything else"},
      {"other text before the p line", "af 2\n", "line 1: \"p af N\" expected before anything else"},
      {"second p line", "p af 2\n1 2\np af 2\n", "line 3: second \"p af N\" line"},
      {"p without af", "p 2\n", "line 1: expected \"p af N\""},
      {"p with another word", "p xx 2\n", "line 1: expected \"p af N\""},
      {"p af without count", "p af\n", "line 1: expected \"p af N\""},
      {"text after the count", "p af 2 3\n", "line 1: trailing text after \"p af N\""},
      {"count not an integer", "p af two\n", "line 1: \"two\" is not a decimal integer"},
      {"count with a unit", "p af 3x\n", "line 1: \"3x\" is not a decimal integer"},
      {"negative count", "p af -1\n", "line 1: negative argument count \"-1\""},
      {"count beyond identifiers", "p af 99999999999999999999\n",
       "line 1: argument count \"99999999999999999999\" too large"},
      {"one index", "p af 2\n\n1\n", "line 3: an attack needs two arguments \"i j\""},
      {"three indices", "p af 3\n1 2 3\n", "line 2: trailing text after the attack"},
      {"comment after an attack", "p af 2\n1 2 # x\n", "line 2: trailing text after the attack"},
      {"index zero", "p af 2\n0 1\n", "line 2: argument \"0\" out of range 1..2"},
      {"index above N", "p af 2\n1 2\n2 3\n", "line 3: argument \"3\" out of range 1..2"},
      {"negative index", "p af 2\n-1 2\n", "line 2: argument \"-1\" out of range 1..2"},
      {"huge index", "p af 2\n1 123456789012345678901234567890\n",
       "line 2: argument \"123456789012345678901234567890\" out of range 1..2"},
      {"any index without arguments", "p af 0\n1 1\n",
       "line 2: argument \"1\" out of range: there are no arguments"},
      {"name instead of index", "p af 2\na 1\n", "line 2: \"a\" is not a decimal integer"},
      {"sign alone", "p af 2\n1 -\n", "line 2: \"-\" is not a decimal integer"},
      {"comma separated", "p af 2\n1,2\n", "line 2: an attack needs two arguments \"i j\""},
      {"carriage return inside a line", "p af 2\n1\r2\n", "line 2: an attack needs two arguments \"i j\""},
      {"NUL inside a token", std::string("p af 2\n1 2\0\n", 12), "line 2: \"2\\0\" is not a decimal integer"},
      {"form feed is no whitespace", "p af 2\n1 2\f\n", "line 2: \"2\f\" is not a decimal integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AAF aaf;
    std::istringstream in(c.input);
    const auto fault = parseI23(aaf, in);
    // Must stop the test on an accepted input, since the fault is dereferenced below.
    ASSERT_TRUE(fault.has_value());
    std::string want = c.fault;
    // The NUL case: the expected text spells the byte as "\0".
    const size_t nul = want.find("\\0");
    // Swaps the two characters backslash and zero for one real NUL byte. The string is built by
    // count because a plain "\0" literal passed as a C string would end at once and insert
    // nothing.
    if (nul != std::string::npos) want.replace(nul, 2, std::string(1, '\0'));
    EXPECT_EQ(*fault, want);
  }
}

// Lines longer than a read block and blocks that end inside a line.
TEST(ParseI23, LinesAcrossReadBlocks) {
  std::string input = "# " + std::string(200000, 'c') + "\np af 100000\n";
  Pairs want;
  for (int i = 1; i <= 100000; ++i) {
    // Every third line ends in CRLF, so the line ends vary in length as well. For i = 3 the text
    // is "3 99998" and the expected pair is {2, 99997}.
    input += std::to_string(i) + " " + std::to_string(100001 - i) + (i % 3 ? "\n" : "\r\n");
    want.emplace_back(i - 1, 100000 - i);
  }
  input += std::string(100000, ' ') + "1" + std::string(100000, '\t') + "1";
  want.emplace_back(0, 0);
  AAF aaf;
  std::istringstream in(input);
  const auto fault = parseI23(aaf, in);
  EXPECT_FALSE(fault.has_value()) << *fault;
  EXPECT_EQ(aaf.arg_count(), 100000);
  EXPECT_EQ(attack_ids(aaf), want);

  // A fault far down still names the right line.
  AAF bad;
  std::istringstream in2(input + "\n1 0\n");
  const auto f = parseI23(bad, in2);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(*f, "line 100004: argument \"0\" out of range 1..100000");
}

// Whatever the bytes, the reader ends with a framework whose attacks stay in
// bounds, or with a fault.
TEST(ParseI23, SurvivesHostileBytes) {
  // The fixed seed gives the same inputs on every run, so a failure can be repeated.
  std::mt19937 rng(23);
  const char alphabet[] = "p af 0123456789#\n\r\t -+x";
  for (int k = 0; k < 300; ++k) {
    // Odd rounds start with a valid header for 0 to 19 arguments, so that the random bytes get as
    // far as the attack lines; even rounds leave the header to chance.
    std::string s = k % 2 ? "p af " + std::to_string(rng() % 20) + "\n" : "";
    const size_t len = rng() % 300;
    // Rounds divisible by 3 draw from all 256 byte values, the others from the alphabet, where the
    // - 1 leaves out the literal's closing NUL. Round 3 is thus a header and raw bytes, round 4
    // alphabet text without a header.
    for (size_t i = 0; i < len; ++i)
      s += k % 3 ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng() % 256);
    AAF aaf;
    std::istringstream in(s);
    const auto fault = parseI23(aaf, in);
    // Both outcomes are fine, but a fault has to begin with its line; rfind with position 0
    // matches only at the start.
    if (fault) {
      EXPECT_EQ(fault->rfind("line ", 0), 0u) << *fault;
    }
    // Runs after a fault too: attacks stored before the reader gave up must also be in bounds.
    for (const Attack& t : aaf.atts) {
      // The cast turns a negative id into a huge value, so one comparison catches both ends of the
      // range.
      ASSERT_LT(static_cast<size_t>(t.active), static_cast<size_t>(aaf.arg_count()));
      ASSERT_LT(static_cast<size_t>(t.passive), static_cast<size_t>(aaf.arg_count()));
    }
  }
}

// A line ending just before, at or just after a read block's end, or one
// filling whole blocks, moves the next line to a block of its own; neither
// may lose or double a byte, and the lines after it keep their numbers.
TEST(ParseI23, LineEndsAtBlockEdges) {
  for (const size_t block : {size_t{1} << 16, size_t{1} << 17, size_t{1} << 18}) {
    for (const long delta : {-2L, -1L, 0L, 1L, 2L}) {
      SCOPED_TRACE(std::to_string(block) + " " + std::to_string(delta));
      const size_t first = block + delta - 7;  // line 2 ends at block + delta
      std::string input = "p af 3\n# " + std::string(first - 3, 'c') + "\n";
      input += "1 2\n2  3\n3 1\r\n";
      AAF aaf;
      std::istringstream in(input);
      const auto fault = parseI23(aaf, in);
      EXPECT_FALSE(fault.has_value()) << *fault;
      EXPECT_EQ(attack_ids(aaf), (Pairs{{0, 1}, {1, 2}, {2, 0}}));

      AAF bad;
      std::istringstream in2(input + "3 4\n");
      const auto f = parseI23(bad, in2);
      ASSERT_TRUE(f.has_value());
      EXPECT_EQ(*f, "line 6: argument \"4\" out of range 1..3");
    }
  }
}

namespace {

// Hands out its text and refuses to seek, like a pipe.
class PipeBuf : public std::streambuf {
 public:
  // The whole text is the get area, and the base class supplies the rest: its underflow reports
  // the end of input and its seeks fail. The pointers lead into this object's own text, so a copy
  // would still read from the original.
  explicit PipeBuf(std::string s) : text(std::move(s)) {
    setg(&text[0], &text[0], &text[0] + text.size());
  }

 private:
  std::string text;
};

}  // namespace

// The reader starts where the stream stands, seekable or not.
TEST(ParseI23, ReadsFromTheStreamPosition) {
  // The first line is consumed before the reader starts; a reader that went back to the beginning
  // would meet "junk" before the header and report a fault.
  std::istringstream seekable("junk\np af 2\n2 1\n");
  std::string skipped;
  std::getline(seekable, skipped);
  AAF a;
  EXPECT_FALSE(parseI23(a, seekable).has_value());
  EXPECT_EQ(attack_ids(a), (Pairs{{1, 0}}));

  // The stream does not own its buffer, so the buffer is declared first and outlives it.
  PipeBuf pipe("p af 2\n1 2\n2 2\n");
  std::istream piped(&pipe);
  AAF b;
  EXPECT_FALSE(parseI23(b, piped).has_value());
  EXPECT_EQ(b.arg_count(), 2);
  EXPECT_EQ(attack_ids(b), (Pairs{{0, 1}, {1, 1}}));
}
