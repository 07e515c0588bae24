// The command line of a task run, scanned once into typed values. Names that
// no table row has stay as text, so that the failure naming them comes at
// the step that needs them, as it always has.
#pragma once

#include <optional>
#include <string>

#include "core/task.h"
#include "io/format.h"

namespace tarvind {

// How the prediction orderings are chosen (-predH).
enum class PredMode {
  NONE,         // no -predH and no -pred
  ML_PRED,      // "MLPred", the default with -pred
  ML_PRED_YES,  // "MLPredYES"
  ML_PRED_NO,   // "MLPredNO"
  ORDER,        // any other text: the prediction order itself
};

struct Options {
  std::string problem_text, semantics_text;  // the two halves of -p
  std::optional<Problem> problem;
  std::optional<Semantics> semantics;
  std::string path, format_text, item, heuristic, debug_text, pred_path, threshold_text,
      pred_mode_text, engine_text;
  std::string certify_dir;       // --certify: the certificate's folder
  // --approx SECONDS (an answer by then), --approx-engine off (the guess
  // alone), --approx-features yes (the guesser's table), --threads N.
  std::string approx_text, approx_engine_text, features_text, threads_text;
  double approx_seconds = 0;
  bool approx_engine = true;
  int threads = 1;
  std::optional<Format> format;  // from -fo, else from the file name
  PredMode pred_mode = PredMode::NONE;
  float threshold = 0.35f;
  bool dot = false;  // the framework in dot instead of the answer

  // Answers as the 2023 competition rules write them: on i23 input only.
  bool iccma23() const { return format == Format::I23; }
  // A flat ABA framework, answered by the SAT engine's ABA solver alone.
  bool aba() const { return format == Format::ABA; }
  bool debug() const { return !debug_text.empty(); }
  bool approx() const { return !approx_text.empty(); }
  bool features() const { return !features_text.empty(); }
  bool is(Problem p) const { return problem == p; }
  bool is(Semantics s) const { return semantics == s; }
  // -a '*': every argument's answer, one line each.
  bool all_arguments() const { return item == "*"; }
  // GR, SE-CO and DS-CO: the grounded computation answers, in both engines
  // (core's rule, on the task -p names).
  bool on_grounded_solver() const;
};

// Scans option/value pairs; false when the run must end (message written).
bool scan_options(int argcnt, char** args, Options& o);

// Whether -p named a known task and semantics; else the failure line that
// says which, and false.
bool task_known(const Options& o);

}  // namespace tarvind
