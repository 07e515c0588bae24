#include "io/i23.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <istream>
#include <string>
#include <string_view>

namespace {

// Only blanks and tabs separate tokens; a carriage return counts as
// whitespace only right before the line end.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Value of a decimal integer token (optional sign, then digits), saturated
// far beyond any argument count; false when the token is not one.
bool decimal(std::string_view t, int64_t& value) {
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) i = 1;
  if (i == t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    const unsigned d = static_cast<unsigned char>(t[i]) - '0';
    if (d > 9) return false;
    if (v < (int64_t{1} << 40)) v = v * 10 + d;
  }
  value = negative ? -v : v;
  return true;
}

std::string quoted(std::string_view t) { return "\"" + std::string(t) + "\""; }

class Reader {
 public:
  explicit Reader(AAF& target) : aaf(target) {}

  // One line without its line end; false with `fault` set on a fault.
  bool line(std::string_view s) {
    ++line_no;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    // At most three tokens matter; the count says whether there were more.
    std::string_view tok[3];
    int cnt = 0;
    for (size_t i = 0; i < s.size();) {
      if (is_blank(s[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < s.size() && !is_blank(s[j])) ++j;
      if (cnt < 3) tok[cnt] = s.substr(i, j - i);
      ++cnt;
      if (cnt == 1 && tok[0][0] == '#') return true;  // comment
      i = j;
    }
    if (cnt == 0) return true;  // blank
    if (tok[0] == "p") return header(tok, cnt);
    if (n < 0) return fail("\"p af N\" expected before anything else");
    if (cnt < 2) return fail("an attack needs two arguments \"i j\"");
    if (cnt > 2) return fail("trailing text after the attack");
    const int from = index(tok[0]), to = from < 0 ? -1 : index(tok[1]);
    if (to < 0) return false;
    aaf.atts.push_back(Attack{argument(from, tok[0]), argument(to, tok[1])});
    return true;
  }

  // Faults that only the end of the input shows.
  bool finish() {
    if (n >= 0) return true;
    if (line_no == 0) line_no = 1;
    return fail("no \"p af N\" line");
  }

  std::string fault;

 private:
  bool fail(const std::string& what) {
    fault = "line " + std::to_string(line_no) + ": " + what;
    return false;
  }

  bool header(const std::string_view* tok, int cnt) {
    if (n >= 0) return fail("second \"p af N\" line");
    if (cnt < 3 || tok[1] != "af") return fail("expected \"p af N\"");
    if (cnt > 3) return fail("trailing text after \"p af N\"");
    int64_t v = 0;
    if (!decimal(tok[2], v)) return fail(quoted(tok[2]) + " is not a decimal integer");
    if (v < 0) return fail("negative argument count " + quoted(tok[2]));
    if (v > INT_MAX - 1) return fail("argument count " + quoted(tok[2]) + " too large");
    n = static_cast<int>(v);
    aaf.args.reserve(aaf.args.size() + n);
    for (int i = 0; i < n; ++i) aaf.args.push_back(Argument{i, std::to_string(i + 1)});
    return true;
  }

  // Identifier of an index token; -1 with the fault set.
  int index(std::string_view t) {
    int64_t v = 0;
    if (!decimal(t, v)) {
      fail(quoted(t) + " is not a decimal integer");
      return -1;
    }
    if (v < 1 || v > n) {
      fail("argument " + quoted(t) + (n == 0 ? " out of range: there are no arguments"
                                              : " out of range 1.." + std::to_string(n)));
      return -1;
    }
    return static_cast<int>(v - 1);
  }

  // The argument with identifier id, named by its valid index token t. The
  // name is made from the token rather than copied from aaf.args: on large
  // frameworks that lookup is a cache miss per attack and most of the read.
  Argument argument(int id, std::string_view t) const {
    if (t[0] >= '1' && t[0] <= '9') return Argument{id, std::string(t)};
    return Argument{id, std::to_string(id + 1)};  // sign or leading zeros
  }

  AAF& aaf;
  int n = -1;  // argument count, -1 before the "p" line
  long long line_no = 0;
};

}  // namespace

std::optional<std::string> parseI23(AAF& aaf, std::istream& in) {
  Reader r(aaf);
  // Blocks of raw bytes, cut at line ends by hand: the stream's own line
  // reading costs more than the rest of the read.
  static constexpr size_t BLOCK = 1 << 16;
  std::string buf;
  std::string carry;  // a line begun in an earlier block
  buf.resize(BLOCK);
  std::streambuf* sb = in.rdbuf();
  for (;;) {
    const std::streamsize got = sb ? sb->sgetn(&buf[0], BLOCK) : 0;
    if (got <= 0) break;
    const char* p = buf.data();
    const char* const end = p + got;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!nl) {
        carry.append(p, end);
        break;
      }
      bool ok;
      if (carry.empty()) {
        ok = r.line(std::string_view(p, nl - p));
      } else {
        carry.append(p, nl);
        ok = r.line(carry);
        carry.clear();
      }
      if (!ok) return r.fault;
      p = nl + 1;
    }
  }
  if (!carry.empty() && !r.line(carry)) return r.fault;
  if (!r.finish()) return r.fault;
  return std::nullopt;
}
