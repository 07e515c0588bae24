#include "app/answer_writer.h"

#include "app/output.h"

namespace tarvind {

void BracketWriter::extensions(Problem problem, const std::vector<extension_t>& exts) {
  if (problem == Problem::EE) {
    out += "[";
    for (size_t i = 0; i < exts.size(); ++i) {
      if (i) out += ',';
      aaf.print(exts[i], out);
    }
    out += "]";
  } else if (exts.empty()) {
    out += "NO";
  } else {
    aaf.print(exts.front(), out);
  }
  out += '\n';
}

bool BracketWriter::query(Problem, const Answer& answer) {
  out += answer.yes ? "YES\n" : "NO\n";
  return true;
}

// "w" and the arguments, each after one blank.
void Iccma23Writer::w_line(const extension_t& ext) {
  out += 'w';
  for (arg_t a : ext) {
    out += ' ';
    out += aaf.name(a);
  }
  out += '\n';
}

void Iccma23Writer::extensions(Problem, const std::vector<extension_t>& exts) {
  if (exts.empty()) out += "NO\n";
  for (const extension_t& e : exts) w_line(e);
}

bool Iccma23Writer::query(Problem problem, const Answer& answer) {
  const bool shown = answer.yes == (problem == Problem::DC);
  if (shown && !answer.witness) {
    fail("the solver kept no witness for its answer");
    return false;
  }
  out += answer.yes ? "YES\n" : "NO\n";
  if (shown) w_line(*answer.witness);
  return true;
}

std::unique_ptr<AnswerWriter> make_writer(bool iccma23, const AAF& aaf) {
  if (iccma23) return std::make_unique<Iccma23Writer>(aaf);
  return std::make_unique<BracketWriter>(aaf);
}

void AbaWriter::w_line(const extension_t& ext) {
  out += 'w';
  for (const int a : ext) {
    out += ' ';
    out += std::to_string(a + 1);
  }
  out += '\n';
}

void AbaWriter::extensions(const std::vector<extension_t>& exts) {
  if (exts.empty()) out += "NO\n";
  for (const extension_t& e : exts) w_line(e);
}

bool AbaWriter::query(Problem problem, const Answer& answer) {
  const bool shown = answer.yes == (problem == Problem::DC);
  if (shown && !answer.witness) {
    fail("the solver kept no witness for its answer");
    return false;
  }
  out += answer.yes ? "YES\n" : "NO\n";
  if (shown) w_line(*answer.witness);
  return true;
}

std::string count_lines(const Statistics& stats) {
  const struct {
    const char* name;
    const char* line;
  } lines[] = {{"backtracks", "Number of backtracks: "}, {"extensions", "Number of Extensions: "}};
  std::string out;
  for (const Count& c : stats.counts)
    for (const auto& l : lines)
      if (c.listed && c.name == l.name) out += l.line + std::to_string(c.value) + '\n';
  return out;
}

std::string stat_lines(const Statistics& stats) {
  std::string out;
  if (!stats.solver.empty()) out += "stat solver " + stats.solver + '\n';
  for (const Count& c : stats.counts) out += "stat " + c.name + ' ' + std::to_string(c.value) + '\n';
  return out;
}

}  // namespace tarvind
