#include "io/parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <new>
#include <functional>
#include <string_view>
#include <vector>

#include "io/names.h"

namespace tarvind {

namespace {

constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;

// The high bit of each byte of w that equals c. Exact up to the first such
// byte (a borrow may mark bytes above it), which is all the scanner asks.
inline uint64_t bytes_equal(uint64_t w, unsigned char c) {
  const uint64_t x = w ^ (ONES * c);
  return (x - ONES) & ~x & HIGHS;
}

// The bytes from s before the first ")" or line end (and "," with COMMA),
// eight a step. A byte below "-" marks where to look: names are mostly
// letters, digits and "_", above it, so one test a word finds the end; a
// blank or another low byte inside a name makes the exact test take over.
// The caller guarantees a line end ahead and 16 readable bytes past it.
template <bool COMMA>
inline size_t name_length(const char* s) {
  for (size_t i = 0;; i += 8) {
    const uint64_t w = load_le(s + i);
    const uint64_t low = (w - ONES * '-') & ~w & HIGHS;  // exact up to the first byte below "-"
    if (!low) continue;
    const size_t k = i + (static_cast<size_t>(__builtin_ctzll(low)) >> 3);
    const char c = s[k];
    if (c == ')' || c == '\n' || (COMMA && c == ',')) return k;
    for (;; i += 8) {
      const uint64_t v = load_le(s + i);
      uint64_t m = bytes_equal(v, ')') | bytes_equal(v, '\n');
      if (COMMA) m |= bytes_equal(v, ',');
      if (m) return i + (static_cast<size_t>(__builtin_ctzll(m)) >> 3);
    }
  }
}

// The APX reader's lines. A block's lines of the common shapes, "arg(x)"
// and "att(x,y)" with ")" and "," where the general rule finds them, are
// scanned a word at a time with their keys built from the same words; any
// other line goes through line(), which applies the rule itself. Attacks
// are resolved AHEAD lines after their table slots were fetched, so that
// the cache misses overlap instead of following each other.
class ApxReader {
 public:
  // Bytes the block must hold past its last line end for the scanner.
  static constexpr size_t PAD = 32;

  explicit ApxReader(AAF& target) : aaf(target), names(target) {}

  // Every line of [p, stop), each ending in a line end, PAD readable bytes
  // after stop. False with `bad` set at the first attack naming an
  // undeclared argument.
  bool lines(const char* p, const char* const stop) {
    while (p < stop) {
      uint32_t keyword;
      std::memcpy(&keyword, p, 4);
      if (keyword == word("att(")) {
        const char* f = p + 4;
        const size_t lf = name_length<true>(f);
        if (f[lf] == ',') {
          const char* t = f + lf + 1;
          const size_t lt = name_length<false>(t);
          if (t[lt] == ')') {
            Pending& q = next();
            q.from = std::string_view(f, lf);
            q.to = std::string_view(t, lt);
            scanned_key(f, lf, q.kf, q.hf);
            scanned_key(t, lt, q.kt, q.ht);
            if (!queued(q)) return false;
            p = line_end(t + lt + 1, stop) + 1;
            continue;
          }
        }
      } else if (keyword == word("arg(")) {
        const char* a = p + 4;
        const size_t la = name_length<false>(a);
        if (a[la] == ')') {
          if (!declare(std::string_view(a, la))) return false;
          p = line_end(a + la + 1, stop) + 1;
          continue;
        }
      }
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
      if (!line(p, nl)) return false;
      p = nl + 1;
    }
    return true;
  }

  // One line [b, e) without its line end, by the general rule.
  bool line(const char* b, const char* e) {
    const size_t n = static_cast<size_t>(e - b);
    // A statement is "arg(" or "att(" at the line's start: any other line
    // has its first "(" elsewhere or a keyword other than these.
    if (n < 4 || b[3] != '(' || b[0] != 'a') return true;
    const bool arg = b[1] == 'r' && b[2] == 'g', att = b[1] == 't' && b[2] == 't';
    if (!arg && !att) return true;
    const char* q = static_cast<const char*>(std::memchr(b, ')', n));
    // A ")" before the "(" still ends the name where it stands; an empty
    // range is the empty name.
    const auto between = [&](const char* from, const char* to) {
      if (!to) to = e;
      return to > from ? std::string_view(from, static_cast<size_t>(to - from)) : std::string_view();
    };
    // In line order with the attacks around it, which may precede it.
    if (arg) return declare(between(b + 4, q));
    const char* c = static_cast<const char*>(std::memchr(b, ',', n));
    Pending& p = next();
    p.from = between(b + 4, c);
    p.to = c ? between(c + 1, q) : std::string_view();
    p.hf = NameTable::hash(p.from);
    p.ht = NameTable::hash(p.to);
    p.kf = NameTable::key_of(p.from, p.hf);
    p.kt = NameTable::key_of(p.to, p.ht);
    return queued(p);
  }

  // Resolves every waiting line, in line order; their names must still be
  // in place.
  bool flush() { return resolve(count); }

  std::optional<std::string> bad;

 private:
  struct Pending {
    std::string_view from, to;
    NameTable::Key kf, kt;
    uint64_t hf, ht;
  };

  static constexpr uint32_t word(const char (&s)[5]) {
    // The four bytes as memcpy loads them on this host.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
#else
    return uint32_t(uint8_t(s[3])) << 24 | uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[1])) << 8 | uint8_t(s[0]);
#endif
  }

  // The line end at or after r; most lines end in ".\n" right there.
  static const char* line_end(const char* r, const char* stop) {
    if (r[0] == '.' && r[1] == '\n') return r + 1;
    return static_cast<const char*>(std::memchr(r, '\n', static_cast<size_t>(stop - r)));
  }

  // A scanned name's key and hash: the words it was scanned in, the
  // 16 bytes from its start (a long name is hashed whole).
  static void scanned_key(const char* s, size_t len, NameTable::Key& k, uint64_t& h) {
    if (len <= NameTable::INLINE) {
      k = NameTable::short_key(load_le(s), load_le(s + 8), len);
      h = NameTable::mix(k);
    } else {
      h = NameTable::long_hash(std::string_view(s, len));
      k = NameTable::long_key(h);
    }
  }

  bool declare(std::string_view name) {
    // The waiting attacks were read before it: they must not see it.
    if (count > 0 && !flush()) return false;
    names.declare(name);
    settled = false;
    return true;
  }

  Pending& next() { return ring[(head + count) % RING]; }

  // Takes the line next() handed out: its slots are fetched now, and the
  // line AHEAD before it is resolved.
  bool queued(const Pending& p) {
    if (!settled) {
      names.settle();
      settled = true;
    }
    names.prefetch(p.hf);
    names.prefetch(p.ht);
    return ++count < AHEAD || resolve_first();
  }

  bool resolve(size_t k) {
    for (; k > 0; --k)
      if (!resolve_first()) return false;
    return true;
  }

  // Once per attack line: inline, not a call.
  __attribute__((always_inline)) bool resolve_first() {
    const Pending& p = ring[head];
    head = (head + 1) % RING;
    --count;
    const arg_t x = names.find_settled(p.from, p.kf, p.hf);
    const arg_t y = x < 0 ? -1 : names.find_settled(p.to, p.kt, p.ht);
    if (y < 0) return unknown(x < 0 ? p.from : p.to);
    aaf.atts.push_back(Attack{x, y});
    return true;
  }

  __attribute__((noinline, cold)) bool unknown(std::string_view name) {
    bad = std::string(name);
    count = 0;
    return false;
  }

  static constexpr size_t AHEAD = 24, RING = 32;
  AAF& aaf;
  NameTable names;
  bool settled = true;  // no declaration since the table's last settle()
  Pending ring[RING];
  size_t head = 0, count = 0;  // waiting lines: ring[head], ... count of them
};

}  // namespace

std::optional<std::string> parseAPX(AAF& aaf, std::istream& in) {
  ApxReader r(aaf);
  std::streambuf* sb = in.rdbuf();
  reserve_attacks_for_rest(aaf, sb, 7);  // an attack line takes at least 7 bytes
  // One fixed buffer: each read is cut after its last line end, and what
  // follows moves to the front for the next read. Only a line longer than
  // the buffer is gathered apart, in `long_line` (the input layer bounds it).
  static constexpr size_t BLOCK = 1 << 17;
  std::vector<char> buf(BLOCK + ApxReader::PAD);
  std::string long_line;
  size_t kept = 0;
  while (sb) {
    const std::streamsize got = sb->sgetn(buf.data() + kept, static_cast<std::streamsize>(BLOCK - kept));
    if (got <= 0) break;
    const char* p = buf.data();
    const char* const end = p + kept + got;
    const void* nl_at = memrchr(p, '\n', static_cast<size_t>(end - p));
    if (!nl_at) {
      kept = static_cast<size_t>(end - p);
      if (kept == BLOCK) {
        long_line.append(p, end);
        kept = 0;
      }
      continue;
    }
    const char* const last_nl = static_cast<const char*>(nl_at) + 1;
    if (!long_line.empty()) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      long_line.append(p, nl);
      if (!r.line(long_line.data(), long_line.data() + long_line.size()) || !r.flush()) return r.bad;
      long_line.clear();
      p = nl + 1;
    }
    if (!r.lines(p, last_nl)) return r.bad;
    // The batch points into the buffer, which the next read overwrites.
    if (!r.flush()) return r.bad;
    kept = static_cast<size_t>(end - last_nl);
    std::memmove(buf.data(), last_nl, kept);
  }
  long_line.append(buf.data(), kept);
  if (!long_line.empty() && (!r.line(long_line.data(), long_line.data() + long_line.size()) || !r.flush()))
    return r.bad;
  if (!r.flush()) return r.bad;
  return std::nullopt;
}

std::optional<std::string> parseTGF(AAF& aaf, std::istream& in) {
  NameTable names(aaf);
  std::string tok;
  while (in >> tok) {
    if (tok.find('#') != std::string::npos) break;
    names.declare(tok);
  }
  std::string from, to;
  while (in >> from && in >> to)
    if (auto bad = names.attack(from, to)) return bad;
  return std::nullopt;
}

void parsePred(Pred& pred, std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    const size_t c1 = line.find(',');
    if (c1 == std::string::npos) continue;
    const size_t c2 = line.find(',', c1 + 1);
    if (c2 == std::string::npos) continue;
    const size_t s = line.find(';', c2);
    if (s == std::string::npos) continue;
    // strtof never throws: out-of-range values become infinity or underflow.
    const std::string field = line.substr(c2 + 1, s - c2 - 1);
    char* end = nullptr;
    const float prob = std::strtof(field.c_str(), &end);
    if (end == field.c_str()) continue;  // no number: skipped like a header
    const int id = static_cast<int>(pred.args.size());
    pred.args.push_back(Argument{id, line.substr(0, c1)});
    pred.predictLabel.push_back(line.substr(c1 + 1, c2 - c1 - 1));
    pred.predProp.push_back(prob);
  }
}

}  // namespace tarvind
