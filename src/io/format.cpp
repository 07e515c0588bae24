/*
 * Answers each question by scanning the FORMATS table in order, so a new row there reaches the
 * listing and both lookups.
 */
#include "io/format.h"

#include <cctype>

namespace tarvind {

std::string format_listing() {
  std::string out = "[";
  for (const FormatRow& f : FORMATS) {
    if (out.size() > 1) out += ',';
    out += f.name;
  }
  return out + "]";
}

std::optional<Format> format_named(const std::string& value) {
  std::string lower;
  // The unsigned char cast keeps tolower defined for bytes above 127.
  for (const char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const FormatRow& f : FORMATS)
    if (lower == f.name) return f.format;
  return std::nullopt;
}

std::optional<Format> format_of_name(const std::string& path) {
  for (const FormatRow& f : FORMATS)
    for (const char* ending : f.endings) {
      // Null fills an unused slot and must not reach the std::string constructor.
      if (!ending) continue;
      const std::string tail = ending;
      if (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
        return f.format;
    }
  return std::nullopt;
}

}  // namespace tarvind
