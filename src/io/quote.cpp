/*
 * Escapes control bytes one by one; quoting cuts the raw text first, then escapes what remains.
 */
#include "io/quote.h"

namespace tarvind {

std::string printable(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes.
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
  // The limit counts input bytes: 200 of 0x1b print as 800.
  return '"' + printable(text.substr(0, max_bytes)) + "...\"";
}

}  // namespace tarvind
