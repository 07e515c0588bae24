#include "io/parser.h"

#include <cstdint>
#include <cstdlib>
#include <istream>
#include <functional>
#include <string_view>
#include <vector>

namespace tarvind {

namespace {

// Name table of one read: label -> id of its most recent declaration. Open
// addressing over a flat array of (hash, id) slots; the labels themselves
// stay in the framework's name pool, and the table goes when the read ends.
class NameTable {
 public:
  explicit NameTable(AAF& target) : aaf(target), slots(1024) {}

  void declare(const std::string& label) {
    const arg_t id = aaf.add_arg(label);
    if (2 * (used + 1) > slots.size()) grow();
    const size_t h = hash(label);
    Slot& s = probe(label, h);
    if (s.id < 0) ++used;
    s = Slot{static_cast<uint32_t>(h), id};
  }

  // Exact name first; failing that, the name without surrounding blanks, tabs
  // and carriage returns, so "att(a, b)." means what its writer meant.
  arg_t find(const std::string& label) const {
    arg_t id = lookup(label);
    if (id < 0) {
      const size_t b = label.find_first_not_of(" \t\r");
      if (b == std::string::npos) return -1;
      const size_t e = label.find_last_not_of(" \t\r");
      if (b == 0 && e + 1 == label.size()) return -1;
      id = lookup(std::string_view(label).substr(b, e - b + 1));
    }
    return id;
  }

  // Appends the attack; on an unknown name returns it (the first one) instead.
  std::optional<std::string> attack(const std::string& from, const std::string& to) {
    const arg_t x = find(from);
    if (x < 0) return from;
    const arg_t y = find(to);
    if (y < 0) return to;
    aaf.atts.push_back(Attack{x, y});
    return std::nullopt;
  }

 private:
  struct Slot {
    uint32_t hash = 0;  // low bits of the full hash, to skip most label compares
    arg_t id = -1;      // -1: empty
  };

  static size_t hash(std::string_view label) { return std::hash<std::string_view>()(label); }

  // The slot holding `label`, or the empty slot where it belongs.
  Slot& probe(std::string_view label, size_t h) {
    const size_t mask = slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots[i];
      if (s.id < 0 || (s.hash == static_cast<uint32_t>(h) && aaf.name(s.id) == label))
        return s;
    }
  }

  arg_t lookup(std::string_view label) const {
    const size_t h = hash(label);
    const size_t mask = slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (s.id < 0) return -1;
      if (s.hash == static_cast<uint32_t>(h) && aaf.name(s.id) == label) return s.id;
    }
  }

  void grow() {
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& s : old) {
      if (s.id < 0) continue;
      size_t i = s.hash & mask;  // tables stay below 2^32 slots
      while (slots[i].id >= 0) i = (i + 1) & mask;
      slots[i] = s;
    }
  }

  AAF& aaf;
  std::vector<Slot> slots;  // power-of-two size, at most half full
  size_t used = 0;
};

}  // namespace

std::optional<std::string> parseAPX(AAF& aaf, std::istream& in) {
  NameTable names(aaf);
  std::string line;
  while (std::getline(in, line)) {
    const size_t p = line.find('(');
    if (p == std::string::npos) continue;  // keyword is the whole line: matches nothing
    const size_t q = line.find(')');
    // A ")" before the "(" still ends the name where it stands; an empty range
    // is the empty name.
    auto between = [&](size_t from, size_t to) {
      if (to == std::string::npos) to = line.size();
      return to > from ? line.substr(from, to - from) : std::string();
    };
    if (line.compare(0, p, "arg") == 0 && p == 3) {
      names.declare(between(p + 1, q));
    } else if (line.compare(0, p, "att") == 0 && p == 3) {
      const size_t c = line.find(',');
      const std::string from = between(p + 1, c);
      const std::string to = c == std::string::npos ? std::string() : between(c + 1, q);
      if (auto bad = names.attack(from, to)) return bad;
    }
  }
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
