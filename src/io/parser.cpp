#include "io/parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <functional>
#include <string_view>
#include <vector>

namespace tarvind {

namespace {

// Name table of one read: label -> id of its most recent declaration. Open
// addressing over a flat array of 16-byte slots that hold short names
// themselves, so that a lookup costs one cache line, not three (slot, name
// end, name bytes); longer names are compared in the framework's name pool.
// The table goes when the read ends.
class NameTable {
 public:
  explicit NameTable(AAF& target) : aaf(target), slots(1024) {}

  static uint64_t hash(std::string_view s) {
    // Eight bytes a step, each step mixed by one multiplication.
    const uint64_t K = 0x9e3779b97f4a7c15ull;
    uint64_t h = s.size() * K;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * K;
      h ^= h >> 29;
    }
    if (i < s.size()) {
      uint64_t w = 0;
      std::memcpy(&w, s.data() + i, s.size() - i);
      h = (h ^ w) * K;
      h ^= h >> 29;
    }
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
  }

  void prefetch(uint64_t h) const { __builtin_prefetch(&slots[h & (slots.size() - 1)]); }

  void declare(std::string_view label) { declare(label, hash(label)); }
  void declare(std::string_view label, uint64_t h) {
    const arg_t id = aaf.add_arg(label);
    if (2 * (used + 1) > slots.size()) grow();
    Slot& s = probe(label, h);
    if (s.id1 == 0) {
      ++used;
      fill(s, label, h);
    }
    s.id1 = static_cast<uint32_t>(id) + 1;
  }

  // Exact name first; failing that, the name without surrounding blanks, tabs
  // and carriage returns, so "att(a, b)." means what its writer meant.
  arg_t find(std::string_view label) const { return find(label, hash(label)); }
  arg_t find(std::string_view label, uint64_t h) const {
    arg_t id = lookup(label, h);
    if (id < 0) {
      const size_t b = label.find_first_not_of(" \t\r");
      if (b == std::string_view::npos) return -1;
      const size_t e = label.find_last_not_of(" \t\r");
      if (b == 0 && e + 1 == label.size()) return -1;
      const std::string_view t = label.substr(b, e - b + 1);
      id = lookup(t, hash(t));
    }
    return id;
  }

  // Appends the attack; on an unknown name returns it (the first one) instead.
  std::optional<std::string> attack(std::string_view from, std::string_view to) {
    return attack(from, hash(from), to, hash(to));
  }
  std::optional<std::string> attack(std::string_view from, uint64_t hf, std::string_view to, uint64_t ht) {
    const arg_t x = find(from, hf);
    if (x < 0) return std::string(from);
    const arg_t y = find(to, ht);
    if (y < 0) return std::string(to);
    aaf.atts.push_back(Attack{x, y});
    return std::nullopt;
  }

 private:
  static constexpr size_t INLINE = 11;
  struct Slot {
    uint32_t id1 = 0;  // id + 1; 0: empty
    uint8_t len = 0;   // the name's length when inline, else LONG
    char text[INLINE] = {};  // the name, or the low hash bits of a longer one
  };
  static constexpr uint8_t LONG = 0xff;
  static_assert(sizeof(Slot) == 16 && offsetof(Slot, text) == 5, "one slot: id, then 12 key bytes");

  static void fill(Slot& s, std::string_view label, uint64_t h) {
    const Key k = key_of(label, h);
    std::memcpy(&s.len, &k.a, 8);
    std::memcpy(reinterpret_cast<char*>(&s.len) + 8, &k.b, 4);
  }

  // A slot's bytes after the id: the length and the inline text, zero
  // padded, or LONG and the hash; equal keys are equal short names.
  struct Key {
    uint64_t a = 0;
    uint32_t b = 0;
  };
  static Key key_of(std::string_view label, uint64_t h) {
    char k[12] = {};
    if (label.size() <= INLINE) {
      k[0] = static_cast<char>(label.size());
      if (!label.empty()) std::memcpy(k + 1, label.data(), label.size());
    } else {
      k[0] = static_cast<char>(LONG);
      std::memcpy(k + 1, &h, sizeof h);
    }
    Key key;
    std::memcpy(&key.a, k, 8);
    std::memcpy(&key.b, k + 8, 4);
    return key;
  }
  static Key key_of(const Slot& s) {
    Key key;
    std::memcpy(&key.a, &s.len, 8);
    std::memcpy(&key.b, reinterpret_cast<const char*>(&s.len) + 8, 4);
    return key;
  }

  bool holds(const Slot& s, std::string_view label, const Key& k) const {
    const Key t = key_of(s);
    if (t.a != k.a || t.b != k.b) return false;
    return label.size() <= INLINE || aaf.name(s.id1 - 1) == label;
  }

  // The slot holding `label`, or the empty slot where it belongs.
  Slot& probe(std::string_view label, uint64_t h) {
    const Key k = key_of(label, h);
    const size_t mask = slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots[i];
      if (s.id1 == 0 || holds(s, label, k)) return s;
    }
  }

  arg_t lookup(std::string_view label, uint64_t h) const {
    const Key k = key_of(label, h);
    const size_t mask = slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (s.id1 == 0) return -1;
      if (holds(s, label, k)) return static_cast<arg_t>(s.id1 - 1);
    }
  }

  void grow() {
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& s : old) {
      if (s.id1 == 0) continue;
      // The slot alone gives the hash: the short name, or the long one's hash.
      uint64_t h;
      if (s.len == LONG) std::memcpy(&h, s.text, sizeof h);
      else h = hash(std::string_view(s.text, s.len));
      size_t i = h & mask;
      while (slots[i].id1 != 0) i = (i + 1) & mask;
      slots[i] = s;
    }
  }

  AAF& aaf;
  std::vector<Slot> slots;  // power-of-two size, at most half full
  size_t used = 0;
};

// The APX reader's lines: blocks of the input cut after their last line end,
// attack lines resolved in batches whose table slots are fetched ahead, so
// that the cache misses of a batch overlap instead of following each other.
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
    Pending& p = batch[count++];
    p.declaration = arg;
    if (arg) {
      p.from = between(b + 4, q);
      p.hf = NameTable::hash(p.from);
      names.prefetch(p.hf);
    } else {
      const char* c = static_cast<const char*>(std::memchr(b, ',', n));
      p.from = between(b + 4, c);
      p.to = c ? between(c + 1, q) : std::string_view();
      p.hf = NameTable::hash(p.from);
      p.ht = NameTable::hash(p.to);
      names.prefetch(p.hf);
      names.prefetch(p.ht);
    }
    return count < BATCH || flush();
  }

  // Resolves the batch in line order; its names must still be in place.
  bool flush() {
    const size_t k = count;
    count = 0;
    for (size_t i = 0; i < k; ++i) {
      const Pending& p = batch[i];
      if (p.declaration) {
        names.declare(p.from, p.hf);
      } else if (auto unknown = names.attack(p.from, p.hf, p.to, p.ht)) {
        bad = std::move(unknown);
        return false;
      }
    }
    return true;
  }

  std::optional<std::string> bad;

 private:
  struct Pending {
    bool declaration;
    std::string_view from, to;
    uint64_t hf, ht;
  };
  static constexpr size_t BATCH = 32;
  NameTable names;
  Pending batch[BATCH];
  size_t count = 0;
};

}  // namespace

std::optional<std::string> parseAPX(AAF& aaf, std::istream& in) {
  ApxReader r(aaf);
  std::streambuf* sb = in.rdbuf();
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
