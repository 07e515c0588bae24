// The answer writers, one per output style: the bracketed style of APX and
// TGF input, and the ICCMA 2023 style of i23 input. They build the answer's
// text, which the driver prints (and a certificate keeps); the statistics
// lines are made here too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/answer.h"
#include "core/task.h"
#include "model/AAF.h"

namespace tarvind {

class AnswerWriter {
 public:
  explicit AnswerWriter(const AAF& framework) : aaf(framework) {}
  virtual ~AnswerWriter() = default;
  // EE and SE.
  virtual void extensions(Problem problem, const std::vector<extension_t>& exts) = 0;
  // DC and DS; false (message written) when the style needs a witness the
  // solver did not keep.
  virtual bool query(Problem problem, const Answer& answer) = 0;
  // What the calls so far wrote, line ends included.
  const std::string& text() const { return out; }

 protected:
  const AAF& aaf;
  std::string out;
};

// "[[a,b],[c]]", "[a,b]", "YES"/"NO": no witness.
class BracketWriter : public AnswerWriter {
 public:
  using AnswerWriter::AnswerWriter;
  void extensions(Problem problem, const std::vector<extension_t>& exts) override;
  bool query(Problem problem, const Answer& answer) override;
};

// "w" lines, "YES"/"NO", and the witness of a DC YES or a DS NO.
class Iccma23Writer : public AnswerWriter {
 public:
  using AnswerWriter::AnswerWriter;
  void extensions(Problem problem, const std::vector<extension_t>& exts) override;
  bool query(Problem problem, const Answer& answer) override;
};

std::unique_ptr<AnswerWriter> make_writer(bool iccma23, const AAF& aaf);

// The ICCMA style on flat ABA input: "w" and the assumptions, each by its
// number in the file (identifier + 1).
class AbaWriter {
 public:
  void extensions(const std::vector<extension_t>& exts);
  bool query(Problem problem, const Answer& answer);
  const std::string& text() const { return out; }

 private:
  std::string out;
};

// The search's counts as the lines stored scripts read on standard output:
// "Number of backtracks: N", "Number of Extensions: N".
std::string count_lines(const Statistics& stats);
// "stat NAME VALUE" per statistic, for standard error with -d.
std::string stat_lines(const Statistics& stats);

}  // namespace tarvind
