#include "parser.h"

#include <cstdlib>
#include <istream>
#include <unordered_map>

namespace {

// Name table of one read: label -> id of its most recent declaration.
class NameTable {
 public:
  explicit NameTable(AAF& aaf) : aaf(aaf) {}

  void declare(const std::string& label) {
    const arg_t id = static_cast<arg_t>(aaf.args.size());
    aaf.args.push_back(Argument{id, label});
    ids[label] = id;
  }

  // Exact name first; failing that, the name without surrounding blanks, tabs
  // and carriage returns, so "att(a, b)." means what its writer meant.
  const Argument* find(const std::string& label) const {
    auto it = ids.find(label);
    if (it == ids.end()) {
      const size_t b = label.find_first_not_of(" \t\r");
      if (b == std::string::npos) return nullptr;
      const size_t e = label.find_last_not_of(" \t\r");
      if (b == 0 && e + 1 == label.size()) return nullptr;
      it = ids.find(label.substr(b, e - b + 1));
      if (it == ids.end()) return nullptr;
    }
    return &aaf.args[it->second];
  }

  // Appends the attack; on an unknown name returns it (the first one) instead.
  std::optional<std::string> attack(const std::string& from, const std::string& to) {
    const Argument* x = find(from);
    if (!x) return from;
    const Argument* y = find(to);
    if (!y) return to;
    aaf.atts.push_back(Attack{*x, *y});
    return std::nullopt;
  }

 private:
  AAF& aaf;
  std::unordered_map<std::string, arg_t> ids;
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
