// Tokens of the strict line formats (i23, ABA): blanks, decimal integers,
// and a token quoted for a failure line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvind {

// Only blanks and tabs separate tokens; a carriage return counts as
// whitespace only right before the line end.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Value of a decimal integer token (optional sign, then digits), saturated
// far beyond any count a file may declare; false when the token is not one.
inline bool decimal(std::string_view t, int64_t& value) {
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

// Cut after 200 bytes like every name in a failure line; the driver escapes
// control bytes when it prints the line.
inline std::string quoted(std::string_view t) {
  if (t.size() <= 200) return "\"" + std::string(t) + "\"";
  return "\"" + std::string(t.substr(0, 200)) + "...\"";
}

}  // namespace tarvind
