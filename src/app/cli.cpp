#include "app/cli.h"

#include <cctype>
#include <cstdlib>

const char* reader_for_format(const std::string& value) {
  std::string lower;
  for (const char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "apx") return "apx";
  if (lower == "tgf") return "tgf";
  if (lower == "i23") return "i23";
  return nullptr;
}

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

std::string printable(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string quoted_name(const std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return '"' + printable(text) + '"';
  return '"' + printable(text.substr(0, max_bytes)) + "...\"";
}
