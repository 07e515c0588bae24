#include "app/answer_writer.h"

std::string count_lines(const Statistics& stats) {
  const struct {
    const char* name;
    const char* line;
  } lines[] = {{"backtracks", "Number of backtracks: "}, {"extensions", "Number of Extensions: "}};
  std::string out;
  for (const auto& c : stats.counts)
    for (const auto& l : lines)
      if (c.first == l.name) out += l.line + std::to_string(c.second) + '\n';
  return out;
}

std::string stat_lines(const Statistics& stats) {
  std::string out;
  if (!stats.solver.empty()) out += "stat solver " + stats.solver + '\n';
  for (const auto& c : stats.counts) out += "stat " + c.first + ' ' + std::to_string(c.second) + '\n';
  return out;
}
