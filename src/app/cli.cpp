#include "app/cli.h"

#include <cstdlib>

namespace tarvind {

float leading_decimal(const std::string& text) {
  const char* const s = text.c_str();
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  while (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\v' || s[i] == '\f' || s[i] == '\r') ++i;
  const size_t start = i;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t digits = 0;
  while (digit(s[i])) ++i, ++digits;
  if (s[i] == '.') {
    ++i;
    while (digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0f;
  size_t end = i;
  if (s[i] == 'e' || s[i] == 'E') {
    size_t j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (digit(s[j])) {
      while (digit(s[j])) ++j;
      end = j;
    }
  }
  // strtof on the cut text alone, so it cannot read on into hex or "inf".
  return std::strtof(text.substr(start, end - start).c_str(), nullptr);
}

}  // namespace tarvind
