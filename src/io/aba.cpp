/*
 * Reads the input in blocks, cuts it into lines and feeds each to one reader object, which splits
 * it into tokens and dispatches on the first. The header line sets the atom count that later lines
 * are checked against; until it comes, other lines apart from comments and blank ones are refused.
 * Handlers write straight into the caller's ABAF, which grows along with two line-number tables as
 * higher atoms turn up. A handler that returns false has set the fault text, and the first false
 * ends the read. After the last line, finish() settles the final atom count or reports a missing
 * header.
 */
#include "io/aba.h"

#include <climits>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "io/token.h"

namespace tarvind {

namespace {

class Reader {
 public:
  explicit Reader(ABAF& target) : aba(target) {}

  bool line(std::string_view s) {
    ++line_no;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    tok.clear();
    for (size_t i = 0; i < s.size();) {
      if (is_blank(s[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < s.size() && !is_blank(s[j])) ++j;
      tok.push_back(s.substr(i, j - i));
      // A '#' makes a comment only at the start of the first token; in a later token it is
      // ordinary text for the handler to judge.
      if (tok.size() == 1 && tok[0][0] == '#') return true;  // comment
      i = j;
    }
    if (tok.empty()) return true;
    const std::string_view kind = tok[0];
    if (kind == "p") return header();
    if (n < 0) return fail("\"p aba N\" expected before anything else");
    if (kind == "a") return assumption();
    if (kind == "c") return contrary();
    if (kind == "r") return rule();
    return fail("unknown line " + quoted(kind) + " (expected a, c, r or #)");
  }

  bool finish() {
    if (n >= 0) {
      // All declared atoms, unless a million or more are in no line: then the
      // lines' atoms and one more, which stands for every such atom.
      const int held = aba.atom_cnt();
      // With 5000000 atoms declared and 10 held, the gap exceeds 1048576 and the count becomes 11;
      // with 1000 declared it becomes 1000.
      aba.grow(n - held > (1 << 20) ? held + 1 : n);
      return true;
    }
    if (line_no == 0) line_no = 1;
    return fail("no \"p aba N\" line");
  }

  std::string fault;

 private:
  bool fail(const std::string& what) {
    fault = "line " + std::to_string(line_no) + ": " + what;
    return false;
  }

  bool header() {
    if (n >= 0) return fail("second \"p\" line");
    if (tok.size() >= 2 && tok[1] == "af") return fail("\"p af\" is an abstract framework; expected \"p aba N\"");
    if (tok.size() < 3 || tok[1] != "aba") return fail("expected \"p aba N\"");
    if (tok.size() > 3) return fail("trailing text after \"p aba N\"");
    int64_t v = 0;
    if (!decimal(tok[2], v)) return fail(quoted(tok[2]) + " is not a decimal integer");
    if (v < 0) return fail("negative atom count " + quoted(tok[2]));
    if (v > INT_MAX - 1) return fail("atom count " + quoted(tok[2]) + " too large");
    n = static_cast<int>(v);
    // Atoms are made as lines name them: a header far beyond the lines costs
    // nothing (see finish()).
    aba.reset(0);
    aba.set_declared(n);
    return true;
  }

  // The per-atom tables up to atom a.
  void hold(atom_t a) {
    // Both tables are resized only here, in step with aba, so its atom count tells their length
    // too. If atom 7 is named first, a is 6 and each table gets 7 entries.
    if (a < aba.atom_cnt()) return;
    aba.grow(a + 1);
    head_line.resize(a + 1, 0);
    contrary_line.resize(a + 1, 0);
  }

  bool assumption() {
    if (tok.size() != 2) return fail(tok.size() < 2 ? "\"a x\" needs an atom" : "trailing text after \"a x\"");
    const atom_t a = atom(tok[1]);
    if (a < 0) return false;
    if (aba.is_assumption(a)) return fail("atom " + quoted(tok[1]) + " is declared an assumption twice");
    if (head_line[a])
      return fail("atom " + quoted(tok[1]) + " heads the rule on line " + std::to_string(head_line[a]) +
                  ", so it cannot be an assumption");
    aba.add_assumption(a);
    return true;
  }

  bool contrary() {
    if (tok.size() != 3)
      return fail(tok.size() < 3 ? "\"c x y\" needs an assumption and an atom" : "trailing text after \"c x y\"");
    const atom_t a = atom(tok[1]);
    if (a < 0) return false;
    const atom_t c = atom(tok[2]);
    if (c < 0) return false;
    // Both atoms are range-checked before this, so a bad number is reported ahead of a missing
    // declaration. The contrary may be any atom in range, the assumption itself included.
    if (!aba.is_assumption(a))
      return fail("contrary of atom " + quoted(tok[1]) + ", which no earlier \"a\" line declares an assumption");
    if (contrary_line[a])
      return fail("second contrary of assumption " + quoted(tok[1]) + " (the first on line " +
                  std::to_string(contrary_line[a]) + ")");
    contrary_line[a] = line_no;
    aba.set_contrary(a, c);
    return true;
  }

  bool rule() {
    if (tok.size() < 2) return fail("\"r h b1 ... bk\" needs a head");
    const atom_t h = atom(tok[1]);
    if (h < 0) return false;
    if (aba.is_assumption(h)) return fail("the head " + quoted(tok[1]) + " of a rule is an assumption");
    body.clear();
    for (size_t i = 2; i < tok.size(); ++i) {
      const atom_t b = atom(tok[i]);
      if (b < 0) return false;
      body.push_back(b);
    }
    // Keeps the earliest rule line for the message in assumption(). Lines count from 1, which
    // leaves 0 free to mean no rule.
    if (!head_line[h]) head_line[h] = line_no;
    aba.add_rule(h, body.data(), static_cast<int>(body.size()));
    return true;
  }

  // Identifier of an atom token; -1 with the fault set.
  atom_t atom(std::string_view t) {
    int64_t v = 0;
    if (!decimal(t, v)) {
      fail(quoted(t) + " is not a decimal integer");
      return -1;
    }
    // With n = 3, "1" to "3" become 0 to 2, while "0" and "4" are faults.
    if (v < 1 || v > n) {
      fail("atom " + quoted(t) +
           (n == 0 ? " out of range: there are no atoms" : " out of range 1.." + std::to_string(n)));
      return -1;
    }
    hold(static_cast<atom_t>(v - 1));
    return static_cast<atom_t>(v - 1);
  }

  ABAF& aba;
  int n = -1;  // atom count, -1 before the "p" line
  long long line_no = 0;
  // Views into the text passed to line(), valid only during that call; the buffer behind them is
  // reused afterwards.
  std::vector<std::string_view> tok;
  std::vector<atom_t> body;
  std::vector<long long> head_line;      // first rule line with the atom as head, 0 if none
  std::vector<long long> contrary_line;  // line of the assumption's contrary, 0 if none
};

}  // namespace

std::optional<std::string> parseABA(ABAF& aba, std::istream& in) {
  Reader r(aba);
  // Blocks of the input, each cut after its last line end; the rest of a
  // block waits for the next one.
  static constexpr size_t BLOCK = 1 << 17;
  std::vector<char> buf(BLOCK);
  std::string pending;
  std::streambuf* sb = in.rdbuf();
  while (sb) {
    const std::streamsize got = sb->sgetn(buf.data(), static_cast<std::streamsize>(BLOCK));
    if (got <= 0) break;
    const char* p = buf.data();
    const char* const end = p + got;
    for (const char* q = p; q != end; ++q) {
      if (*q != '\n') continue;
      if (pending.empty()) {
        if (!r.line(std::string_view(p, q - p))) return r.fault;
      } else {
        // The line began in an earlier block, so its tail is joined on before parsing. A line
        // lying wholly in one block is parsed in place, without a copy.
        pending.append(p, q);
        if (!r.line(pending)) return r.fault;
        pending.clear();
      }
      p = q + 1;
    }
    pending.append(p, end);
  }
  // The last line may lack a line end, in which case it is still waiting here.
  if (!pending.empty() && !r.line(pending)) return r.fault;
  if (!r.finish()) return r.fault;
  return std::nullopt;
}

}  // namespace tarvind
