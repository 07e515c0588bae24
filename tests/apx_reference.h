// The APX reader's language written the plain way, one line at a time with
// a map of names, for comparing the block reader against it (the tests and
// the fuzz target). Slow and obvious on purpose.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace apx_reference {

struct Result {
  std::vector<std::string> names;
  std::vector<std::pair<int, int>> attacks;
  std::optional<std::string> undeclared;
};

// A line is a statement when it starts with "arg(" or "att("; the name of
// "arg(" runs to the first ")" or the line end; "att(" splits at the first
// "," and ends at the first ")" (none when it comes before the comma). A
// name is looked up exactly, then without surrounding blanks, tabs and
// carriage returns; the latest declaration so far wins.
inline Result read(const std::string& text) {
  Result r;
  std::map<std::string, int> id;
  const auto find = [&](const std::string& s) {
    auto it = id.find(s);
    if (it != id.end()) return it->second;
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return -1;
    const size_t e = s.find_last_not_of(" \t\r");
    it = id.find(s.substr(b, e - b + 1));
    return it == id.end() ? -1 : it->second;
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    const std::string s = text.substr(at, nl - at);
    at = nl + 1;
    if (s.size() < 4 || s.compare(0, 1, "a") != 0 || s[3] != '(') continue;
    const bool arg = s.compare(1, 2, "rg") == 0, att = s.compare(1, 2, "tt") == 0;
    if (!arg && !att) continue;
    const size_t q = s.find(')');
    if (arg) {
      const std::string name = s.substr(4, q == std::string::npos ? std::string::npos : q - 4);
      id[name] = static_cast<int>(r.names.size());
      r.names.push_back(name);
      continue;
    }
    const size_t c = s.find(',');
    const std::string from = s.substr(4, c == std::string::npos ? std::string::npos : c - 4);
    std::string to;
    if (c != std::string::npos) {
      if (q == std::string::npos) to = s.substr(c + 1);
      else if (q > c + 1) to = s.substr(c + 1, q - c - 1);
    }
    const int x = find(from);
    if (x < 0) {
      r.undeclared = from;
      return r;
    }
    const int y = find(to);
    if (y < 0) {
      r.undeclared = to;
      return r;
    }
    r.attacks.emplace_back(x, y);
  }
  return r;
}

}  // namespace apx_reference
