#include "io/i23.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <istream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "io/names.h"
#include "io/token.h"

namespace tarvind {

namespace {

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
    aaf.atts.push_back(Attack{from, to});
    return true;
  }

  // Every line of [p, stop), each ending in a line end (stop[-1] is one).
  // Plain attack lines "i j" with both in range are taken on the spot; any
  // other line goes through line(), which has the last word on it, so the
  // shortcut changes no verdict. The line end stops every digit run, so the
  // shortcut needs no bounds checks.
  bool lines(const char* p, const char* const stop) {
    const uint64_t count = n < 0 ? 0 : static_cast<uint64_t>(n);
    while (p < stop) {
      const char* q = p;
      uint64_t x = 0, y = 0;
      if (digit(*q)) {
        do x = x * 10 + static_cast<unsigned>(*q++ - '0');
        while (digit(*q) && x <= count);
        if (*q == ' ' && digit(q[1])) {
          ++q;
          do y = y * 10 + static_cast<unsigned>(*q++ - '0');
          while (digit(*q) && y <= count);
          if (*q == '\r') ++q;
          if (*q == '\n' && x >= 1 && x <= count && y >= 1 && y <= count) {
            ++line_no;
            aaf.atts.push_back(Attack{static_cast<arg_t>(x - 1), static_cast<arg_t>(y - 1)});
            p = q + 1;
            continue;
          }
        }
      }
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', stop - p));
      if (!line(std::string_view(p, nl - p))) return false;
      p = nl + 1;
    }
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
    add_numbered_args();
    return true;
  }

  // Arguments "1" to "n", the names counted up in place as decimal text.
  void add_numbered_args() {
    size_t bytes = 0;
    for (int64_t low = 1, len = 1; low <= n; low *= 10, ++len)
      bytes += static_cast<size_t>((std::min<int64_t>(n, low * 10 - 1) - low + 1) * len);
    aaf.reserve_args(static_cast<size_t>(n), bytes);
    char text[16] = {'1'};
    size_t len = 1;
    for (int i = 0; i < n; ++i) {
      aaf.add_arg(std::string_view(text, len));
      size_t k = len;
      while (k > 0 && text[k - 1] == '9') text[--k] = '0';
      if (k > 0) {
        ++text[k - 1];
      } else {
        text[0] = '1';
        text[len++] = '0';
      }
    }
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

  static bool digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

  AAF& aaf;
  int n = -1;  // argument count, -1 before the "p" line
  long long line_no = 0;
};

}  // namespace

std::optional<std::string> parseI23(AAF& aaf, std::istream& in) {
  Reader r(aaf);
  std::streambuf* sb = in.rdbuf();
  reserve_attacks_for_rest(aaf, sb, 4);  // "i j" and its end at least
  // One fixed buffer: each read is cut after its last line end, and what
  // follows moves to the front for the next read. Only a line longer than
  // the buffer is gathered apart, in `long_line`.
  static constexpr size_t BLOCK = 1 << 17;
  std::vector<char> buf(BLOCK);
  std::string long_line;
  size_t kept = 0;  // bytes at the front of buf before the read
  while (sb) {
    const std::streamsize got = sb->sgetn(buf.data() + kept, static_cast<std::streamsize>(BLOCK - kept));
    if (got <= 0) break;
    const char* p = buf.data();
    const char* const end = p + kept + got;
    const char* last_nl = end;  // just past the last line end
    while (last_nl > p && last_nl[-1] != '\n') --last_nl;
    if (last_nl == p) {
      kept = end - p;
      if (kept == BLOCK) {
        long_line.append(p, end);
        kept = 0;
      }
      continue;
    }
    if (!long_line.empty()) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      long_line.append(p, nl);
      if (!r.line(long_line)) return r.fault;
      long_line.clear();
      p = nl + 1;
    }
    if (!r.lines(p, last_nl)) return r.fault;
    kept = end - last_nl;
    std::memmove(buf.data(), last_nl, kept);
  }
  long_line.append(buf.data(), kept);
  if (!long_line.empty() && !r.line(long_line)) return r.fault;
  if (!r.finish()) return r.fault;
  return std::nullopt;
}

}  // namespace tarvind
