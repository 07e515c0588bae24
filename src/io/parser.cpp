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

// The APX reader's lines: blocks of the input cut after their last line end,
// each attack line resolved AHEAD lines after its table slots were fetched,
// so that the cache misses overlap instead of following each other.
class ApxReader {
 public:
  explicit ApxReader(AAF& aaf) : names(aaf) {}

  // False with `bad` set at the first attack naming an undeclared argument.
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
    Pending& p = ring[(head + count++) % RING];
    p.declaration = arg;
    if (arg) {
      // In line order with the attacks around it, which may precede it.
      p.from = between(b + 4, q);
    } else {
      const char* c = static_cast<const char*>(std::memchr(b, ',', n));
      p.from = between(b + 4, c);
      p.to = c ? between(c + 1, q) : std::string_view();
      p.hf = NameTable::hash(p.from);
      p.ht = NameTable::hash(p.to);
      names.prefetch(p.hf);
      names.prefetch(p.ht);
    }
    // Each line is resolved AHEAD lines after its slots were asked for.
    return count < AHEAD || resolve(1);
  }

  // Resolves every waiting line, in line order; their names must still be
  // in place.
  bool flush() { return resolve(count); }

  std::optional<std::string> bad;

 private:
  bool resolve(size_t k) {
    for (; k > 0; --k) {
      const Pending& p = ring[head];
      head = (head + 1) % RING;
      --count;
      if (p.declaration) {
        names.declare(p.from);
      } else if (auto unknown = names.attack(p.from, p.hf, p.to, p.ht)) {
        bad = std::move(unknown);
        count = 0;
        return false;
      }
    }
    return true;
  }

  struct Pending {
    bool declaration;
    std::string_view from, to;
    uint64_t hf, ht;
  };
  static constexpr size_t AHEAD = 24, RING = 32;
  NameTable names;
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
  std::vector<char> buf(BLOCK);
  std::string long_line;
  size_t kept = 0;
  while (sb) {
    const std::streamsize got = sb->sgetn(buf.data() + kept, static_cast<std::streamsize>(BLOCK - kept));
    if (got <= 0) break;
    const char* p = buf.data();
    const char* const end = p + kept + got;
    const char* last_nl = end;
    while (last_nl > p && last_nl[-1] != '\n') --last_nl;
    if (last_nl == p) {
      kept = static_cast<size_t>(end - p);
      if (kept == BLOCK) {
        long_line.append(p, end);
        kept = 0;
      }
      continue;
    }
    if (!long_line.empty()) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      long_line.append(p, nl);
      if (!r.line(long_line.data(), long_line.data() + long_line.size()) || !r.flush()) return r.bad;
      long_line.clear();
      p = nl + 1;
    }
    while (p < last_nl) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(last_nl - p)));
      if (!r.line(p, nl)) return r.bad;
      p = nl + 1;
    }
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
