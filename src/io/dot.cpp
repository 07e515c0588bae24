/*
 * Builds the whole graph text in one string: a preamble, a line per argument, then a line per
 * attack. Edges refer to nodes by position, the same index the node lines use, so names matter
 * only in labels, where they pass through the quoting function.
 */
#include "io/dot.h"

namespace tarvind {

std::string dot_quote(std::string_view text) {
  std::string q;
  q.reserve(text.size() + 2);
  q += '"';
  for (const char c : text) {
    // The backslash goes in ahead of the character, so a"b comes out as a\"b.
    if (c == '"' || c == '\\') q += '\\';
    if (c == '\n') {
      q += "\\n";
      continue;
    }
    if (c == '\r') continue;  // a bare carriage return breaks nothing but shows as junk
    q += c;
  }
  q += '"';
  return q;
}

std::string to_dot(const AAF& aaf, const std::vector<arg_t>* extension,
                   const std::vector<arg_t>& grounded) {
  const size_t n = static_cast<size_t>(aaf.arg_count());
  // Flags by argument position. Entries outside 0..n-1 are skipped, and a repeated one just sets
  // its flag again.
  std::vector<unsigned char> in_ext(n, 0), in_gr(n, 0);
  if (extension)
    for (const arg_t a : *extension)
      if (a >= 0 && static_cast<size_t>(a) < n) in_ext[a] = 1;
  for (const arg_t a : grounded)
    if (a >= 0 && static_cast<size_t>(a) < n) in_gr[a] = 1;

  std::string s = "digraph AF {\n";
  s += "  // filled: in the answer's extension; double border: in the grounded extension\n";
  s += "  node [shape=ellipse];\n";
  for (size_t i = 0; i < n; ++i) {
    s += "  n" + std::to_string(i) + " [label=" + dot_quote(aaf.name(static_cast<arg_t>(i)));
    if (in_ext[i]) s += ", style=filled, fillcolor=\"#9be29b\"";
    if (in_gr[i]) s += ", peripheries=2";
    s += "];\n";
  }
  for (const Attack& t : aaf.atts)
    s += "  n" + std::to_string(t.active) + " -> n" + std::to_string(t.passive) + ";\n";
  s += "}\n";
  return s;
}

}  // namespace tarvind
