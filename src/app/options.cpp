#include "app/options.h"

#include <cstdlib>
#include <iterator>

#include "app/cli.h"
#include "app/output.h"
#include "io/input.h"

namespace tarvind {

bool Options::on_grounded_solver() const {
  // An unknown problem is refused only after the solver is made: EE stands
  // in, so that GR still gets the grounded solver (the SAT one refuses GR).
  return semantics && tarvind::on_grounded_solver(Task{problem.value_or(Problem::EE), *semantics});
}

namespace {

// "PP-SS", or "PP-SSS" for a semantics with a three-letter name; byte 3 is
// not examined.
bool split_task(const std::string& value, Options& o) {
  if (value.size() == 6) {
    const auto sem = semantics_named(value.substr(3));
    if (!sem) return false;
    o.semantics_text = value.substr(3);
  } else if (value.size() == 5) {
    o.semantics_text = value.substr(3, 2);
  } else {
    return false;
  }
  o.problem_text = value.substr(0, 2);
  o.problem = problem_named(o.problem_text);
  o.semantics = semantics_named(o.semantics_text);
  return true;
}

PredMode pred_mode_of(const std::string& text) {
  const struct {
    const char* name;
    PredMode mode;
  } modes[] = {{"MLPred", PredMode::ML_PRED},
               {"MLPredYES", PredMode::ML_PRED_YES},
               {"MLPredNO", PredMode::ML_PRED_NO}};
  if (text.empty()) return PredMode::NONE;
  for (const auto& m : modes)
    if (text == m.name) return m.mode;
  return PredMode::ORDER;
}

// "apx, tgf, i23 or aba": every format, for the failure lines.
std::string format_choice() {
  std::string out;
  const size_t n = std::size(FORMATS);
  for (size_t i = 0; i < n; ++i) out += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + FORMATS[i].name;
  return out;
}

// The reader named by "-fo" (any letter case), else by the exact file-name
// ending; false when "-fo" names no known format (message written). A typo
// must not read the file with the wrong reader.
bool choose_format(Options& o) {
  if (o.format_text.empty() && o.path == "-") {
    fail("Standard input needs -fo (the format: " + format_choice() + ")");
    return false;
  }
  if (o.format_text.empty()) {
    o.format = format_of_name(without_compression(o.path));
    for (const FormatRow& f : FORMATS)
      if (o.format == f.format) o.format_text = f.name;  // for the diagnostic line
    return true;
  }
  o.format = format_named(o.format_text);
  if (!o.format) {
    fail("Unknown format " + quoted_name(o.format_text));
    return false;
  }
  return true;
}

// --approx, --approx-engine, --approx-features and --threads.
bool scan_run_options(Options& o) {
  if (o.approx()) {
    char* end = nullptr;
    o.approx_seconds = std::strtod(o.approx_text.c_str(), &end);
    if (end == o.approx_text.c_str() || *end != '\0' || !(o.approx_seconds > 0) ||
        o.approx_seconds > 1e6) {
      fail("--approx needs a number of seconds above 0, not " + quoted_name(o.approx_text));
      return false;
    }
  }
  if (!o.approx_engine_text.empty()) {
    if (o.approx_engine_text != "on" && o.approx_engine_text != "off") {
      fail("--approx-engine is on or off, not " + quoted_name(o.approx_engine_text));
      return false;
    }
    o.approx_engine = o.approx_engine_text == "on";
  }
  if (!o.threads_text.empty()) {
    const std::string& t = o.threads_text;
    int v = 0;
    bool ok = !t.empty() && t.size() <= 4;
    for (const char c : t) {
      ok = ok && c >= '0' && c <= '9';
      v = v * 10 + (c - '0');
    }
    if (!ok || v < 1 || v > 256) {
      fail("--threads needs a count from 1 to 256, not " + quoted_name(t));
      return false;
    }
    o.threads = v;
  }
  return true;
}

}  // namespace

bool scan_options(int argcnt, char** args, Options& o) {
  std::string task_value;
  const struct {
    const char* name;
    std::string* value;
  } table[] = {{"-p", &task_value},
               {"-f", &o.path},
               {"-fo", &o.format_text},
               {"-a", &o.item},
               {"-H", &o.heuristic},
               {"-d", &o.debug_text},
               {"-pred", &o.pred_path},
               {"-t", &o.threshold_text},
               {"-predH", &o.pred_mode_text},
               {"--engine", &o.engine_text},
               {"--certify", &o.certify_dir},
               {"--approx", &o.approx_text},
               {"--approx-engine", &o.approx_engine_text},
               {"--approx-features", &o.features_text},
               {"--threads", &o.threads_text}};
  // Arguments come in pairs; a final one without a partner is ignored.
  for (int i = 1; i < argcnt - 1; i += 2) {
    const std::string name = args[i];
    for (const auto& opt : table) {
      if (name != opt.name) continue;
      *opt.value = args[i + 1];
      if (opt.value == &task_value && !split_task(task_value, o)) {
        fail("Unknown task: " + task_value);
        return false;
      }
    }
  }
  // A --certify without its folder must not vanish, nor take the next
  // option as its folder and shift the pairs after it.
  for (int i = 1; i < argcnt; i += 2) {
    if (std::string(args[i]) != "--certify") continue;
    const std::string dir = i + 1 < argcnt ? args[i + 1] : "";
    bool option = false;
    for (const auto& opt : table) option = option || dir == opt.name;
    if (dir.empty() || option) {
      fail("--certify needs a folder: --certify DIR");
      return false;
    }
  }
  if (!o.pred_path.empty() && o.pred_mode_text.empty()) o.pred_mode_text = "MLPred";
  o.pred_mode = pred_mode_of(o.pred_mode_text);
  // No number in the text gives 0.
  if (!o.threshold_text.empty()) o.threshold = leading_decimal(o.threshold_text);
  if (!choose_format(o)) return false;
  if (!scan_run_options(o)) return false;
  if (o.path == "-" && o.pred_path == "-") {
    fail("Standard input can feed only one of -f and -pred");
    return false;
  }
  if (o.problem_text.empty() || o.semantics_text.empty() || o.path.empty()) {
    fail("Obligatory params missing");
    return false;
  }
  if (!o.format) {
    std::string endings;
    for (const FormatRow& f : FORMATS)
      for (const char* ending : f.endings)
        if (ending) endings += std::string(endings.empty() ? "" : ", ") + ending;
    fail("unknown format of " + quoted_name(o.path) + ": its name ends in none of " + endings +
         " (name the format with -fo: " + format_choice() + ")");
    return false;
  }
  return true;
}

bool task_known(const Options& o) {
  if (!o.problem) {
    fail("Unknown task " + o.problem_text);
    return false;
  }
  if (!o.semantics) {
    fail("Semantics " + o.semantics_text + " not supported");
    return false;
  }
  return true;
}

}  // namespace tarvind
