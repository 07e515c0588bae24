/*
 * Turns a solver's answers into the text that the driver prints, for framework input in either
 * style and for flat ABA input. Each writer appends to its own string, so several calls add up in
 * call order. The two ICCMA-style writers share the line templates and differ in the naming
 * function they pass in, which maps an index to its printed name. The statistics lines are built
 * apart from the writers.
 */
#include "app/answer_writer.h"

#include "app/output.h"

namespace tarvind {

// Only EE lists the whole set, so no extensions gives "[]" there; any other problem prints the
// first extension alone, or NO when there is none.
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

namespace {

// The ICCMA style's lines, a member named by `name`: "w" and the members,
// each after one blank.
template <class Name>
void w_line(std::string& out, const extension_t& ext, Name name) {
  out += 'w';
  for (const int a : ext) {
    out += ' ';
    out += name(a);
  }
  out += '\n';
}

template <class Name>
void w_lines(std::string& out, const std::vector<extension_t>& exts, Name name) {
  // No extension at all gives NO, while one empty extension gives a bare "w" line.
  if (exts.empty()) out += "NO\n";
  for (const extension_t& e : exts) w_line(out, e, name);
}

// YES or NO, and the witness of a DC YES or a DS NO; false (message
// written) when the solver kept none.
template <class Name>
bool query_lines(std::string& out, Problem problem, const Answer& answer, Name name) {
  // For DS the right side is false, so only a NO matches it.
  const bool shown = answer.yes == (problem == Problem::DC);
  // Checked before anything is appended, so a false return leaves the text as it was.
  if (shown && !answer.witness) {
    fail("the solver kept no witness for its answer");
    return false;
  }
  out += answer.yes ? "YES\n" : "NO\n";
  if (shown) w_line(out, *answer.witness, name);
  return true;
}

}  // namespace

void Iccma23Writer::extensions(Problem, const std::vector<extension_t>& exts) {
  w_lines(out, exts, [this](int a) { return aaf.name(a); });
}

bool Iccma23Writer::query(Problem problem, const Answer& answer) {
  return query_lines(out, problem, answer, [this](int a) { return aaf.name(a); });
}

std::unique_ptr<AnswerWriter> make_writer(bool iccma23, const AAF& aaf) {
  if (iccma23) return std::make_unique<Iccma23Writer>(aaf);
  return std::make_unique<BracketWriter>(aaf);
}

// Assumptions by their atom numbers, 1 .. N.
void AbaWriter::extensions(const std::vector<extension_t>& exts) {
  w_lines(out, exts, [](int a) { return std::to_string(a + 1); });
}

bool AbaWriter::query(Problem problem, const Answer& answer) {
  return query_lines(out, problem, answer, [](int a) { return std::to_string(a + 1); });
}

std::string count_lines(const Statistics& stats) {
  const struct {
    const char* name;
    const char* line;
  } lines[] = {{"backtracks", "Number of backtracks: "}, {"extensions", "Number of Extensions: "}};
  std::string out;
  // Lines follow the order of the statistics, not of the table, and a count not marked as listed
  // is left out.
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
