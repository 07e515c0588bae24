// The driver: one process answers one task. main reads like the list of run
// steps; each step is a small function below. Answers go to stdout, failures
// ("Fail: ..."), the diagnostic line and timings to stderr; the exit status
// is 0 on every path.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/AAF.h"
#include "model/Pred.h"
#include "model/messages.h"
#include "heuristics/heuristic.h"
#include "heuristics/heuristic_mlPred.h"
#include "io/parser.h"
#include "search/solver.h"
#include "sat/sat_solver.h"
#include "app/test.h"

namespace {

// Times one lap per stop; printing a line counts towards the next lap.
class Clock {
 public:
  Clock() : start(std::chrono::steady_clock::now()) {}
  void stop(const std::string& info) {
    const auto now = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    std::cerr << "runtime " << info << ":\t" << ms << "ms\n";
    start = now;
  }

 private:
  std::chrono::steady_clock::time_point start;
};

// stderr is unit-buffered and tied to stdout, so stdout is flushed before
// every failure line and the two streams interleave in step order.
void fail(const std::string& msg) { std::cerr << "Fail: " << msg << '\n'; }

// Writes what a unit below had to say, in its order, and forgets it.
void print_messages(Messages& messages) {
  for (const Message& m : messages.list) (m.to_err ? std::cerr : std::cout) << m.text;
  messages.clear();
}

const char* const STABLE_DEFAULT = "+ * scc 1000 + / + outdeg 1 + indeg 1 /  +  outpath inpath 1000";
const char* const GENERAL_DEFAULT = "+ * scc 1000 * -1 * outpath inpath";

struct Options {
  std::string task, semantics, path, format, item, param_heuristic, param_debug_options,
      pred_path, threshold_str, pred_heuristic, engine;
  float threshold = 0.35f;
};

// Semantics that only the SAT engine computes.
bool sat_only_semantics(const std::string& semantics) {
  return semantics == "SST" || semantics == "STG" || semantics == "ID";
}

// "PP-SS", or "PP-SSS" for the three-letter semantics; byte 3 is not examined.
bool split_task(const std::string& value, Options& o) {
  if (value.size() == 6 && (value.substr(3) == "SST" || value.substr(3) == "STG")) {
    o.task = value.substr(0, 2);
    o.semantics = value.substr(3);
    return true;
  }
  if (value.size() != 5) return false;
  o.task = value.substr(0, 2);
  o.semantics = value.substr(3, 2);
  return true;
}

// Scans option/value pairs; false when the run must end (message written).
bool scan_options(int argcnt, char** args, Options& o) {
  std::string task_value;
  const struct {
    const char* name;
    std::string* value;
  } table[] = {{"-p", &task_value},
               {"-f", &o.path},
               {"-fo", &o.format},
               {"-a", &o.item},
               {"-H", &o.param_heuristic},
               {"-d", &o.param_debug_options},
               {"-pred", &o.pred_path},
               {"-t", &o.threshold_str},
               {"-predH", &o.pred_heuristic},
               {"--engine", &o.engine}};
  // Arguments come in pairs; a final one without a partner is ignored.
  for (int i = 1; i < argcnt - 1; i += 2) {
    const std::string name = args[i];
    for (const auto& opt : table) {
      if (name != opt.name) continue;
      *opt.value = args[i + 1];
      if (opt.value == &task_value) {
        if (!split_task(task_value, o)) {
          fail("Unknown task: " + task_value);
          return false;
        }
      }
    }
  }
  if (!o.pred_path.empty() && o.pred_heuristic.empty()) o.pred_heuristic = "MLPred";
  // No number in the text gives 0.
  if (!o.threshold_str.empty()) o.threshold = std::strtof(o.threshold_str.c_str(), nullptr);
  if (o.format.empty() && o.path.size() > 4) {
    const std::string ext = o.path.substr(o.path.size() - 4);
    if (ext == ".apx") o.format = "apx";
    else if (ext == ".tgf") o.format = "tgf";
  }
  if (o.task.empty() || o.semantics.empty() || o.path.empty() || o.format.empty()) {
    fail("Obligatory params missing");
    return false;
  }
  return true;
}

// A directory opens as a stream on Linux but reads nothing: refuse it too.
bool open_input(const std::string& path, std::ifstream& in) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  in.open(path, std::ios::in | std::ios::binary);
  return in.is_open();
}

void fail_open(const std::string& path) { fail("Could not open file \"" + path + "\""); }

bool read_framework(const Options& o, AAF& aaf) {
  std::ifstream file;
  if (!open_input(o.path, file)) {
    fail_open(o.path);
    return false;
  }
  const auto bad = o.format == "apx" ? parseAPX(aaf, file) : parseTGF(aaf, file);
  if (bad) {
    fail("Attack names an undeclared argument \"" + *bad + "\"");
    return false;
  }
  return true;
}

bool read_predictions(const Options& o, Pred& pred) {
  std::ifstream file;
  if (!open_input(o.pred_path, file)) {
    fail_open(o.pred_path);
    return false;
  }
  parsePred(pred, file);
  return true;
}

// The engine when --engine is absent; more rules go here.
std::string default_engine(const Options& o) {
  if (sat_only_semantics(o.semantics)) return "sat";
  if (!o.param_heuristic.empty() || !o.pred_path.empty()) return "search";
  if (o.format == "i23") return "sat";
  return "search";
}

// "sat" or "search"; empty when the run must end (message written). The
// ordering and prediction options belong to the labelling search.
std::string choose_engine(const Options& o) {
  const std::string engine = o.engine.empty() ? default_engine(o) : o.engine;
  if (engine != "sat" && engine != "search") {
    fail("Unknown engine \"" + engine + "\" (use sat or search)");
    return "";
  }
  if (engine == "search" && sat_only_semantics(o.semantics)) {
    fail("Semantics " + o.semantics + " needs --engine sat");
    return "";
  }
  if (engine == "sat") {
    const struct {
      const char* name;
      const std::string& value;
    } search_only[] = {{"-H", o.param_heuristic},
                       {"-pred", o.pred_path},
                       {"-predH", o.pred_heuristic},
                       {"-t", o.threshold_str}};
    for (const auto& opt : search_only)
      if (!opt.value.empty()) {
        fail(std::string("Option ") + opt.name + " has no meaning with " +
             (o.engine.empty() ? "semantics " + o.semantics : std::string("--engine sat")));
        return "";
      }
  }
  return engine;
}

bool uses_grounded_solver(const Options& o) {
  return o.semantics == "GR" || (o.semantics == "CO" && (o.task == "DS" || o.task == "SE"));
}

Heuristic* parse_expression(AAF& aaf, AttackRelation& ar, const std::string& text) {
  std::stringstream in(text);
  return parseHeuristic(aaf, ar, in);
}

// Whichever of "-H", the built-in defaults and the prediction orderings
// applies; nullptr when none can be built.
Heuristic* choose_heuristic(const Options& o, AAF& aaf, AttackRelation& ar, Pred& pred,
                            const std::string& predicted_label, const extension_t& grounded) {
  const std::string default_expr = o.semantics == "ST" ? STABLE_DEFAULT : GENERAL_DEFAULT;
  auto parse_default = [&] { return parse_expression(aaf, ar, default_expr); };
  if (!o.param_heuristic.empty()) return parse_expression(aaf, ar, o.param_heuristic);
  if (o.pred_path.empty()) return parse_default();
  if (o.task != "DC") return nullptr;

  auto pred_yes = [&]() -> Heuristic* {
    Heuristic* h = new MLPredHeuristic(aaf, pred, o.item, o.threshold);
    if (!h->isEmpty()) return h;
    delete h;
    return parse_default();
  };
  auto pred_no = [&]() -> Heuristic* {
    if (grounded.empty()) return parse_default();
    return new MLPredOrder(aaf, pred);
  };
  if (o.pred_heuristic == "MLPredYES") return pred_yes();
  if (o.pred_heuristic == "MLPredNO") return pred_no();
  if (o.pred_heuristic == "MLPred") return predicted_label == "YES" ? pred_yes() : pred_no();
  return new MLPredOrder(aaf, pred);
}

void sort_heuristic(const Options& o, Heuristic& h, const std::string& predicted_label,
                    const extension_t& grounded) {
  const bool ascending =
      !grounded.empty() && ((o.pred_heuristic == "MLPred" && predicted_label != "YES") ||
                            o.pred_heuristic == "MLPredNO");
  if (ascending)
    h.sortAscending(0);
  else
    h.sort(0);
}

// The labelling search's solver with its heuristic (listed on stdout);
// nullptr when the run must end (message written).
Solver* make_search_solver(const Options& o, AAF& aaf, AttackRelation& ar, Pred& pred,
                           const std::string& predicted_label,
                           std::unique_ptr<Heuristic>& heuristic) {
  const extension_t grounded = GroundedSolver().find_ext(ar);

  if (!uses_grounded_solver(o)) {
    heuristic.reset(choose_heuristic(o, aaf, ar, pred, predicted_label, grounded));
    if (!heuristic) {
      fail("heuristic could not be parsed");
      return nullptr;
    }
    if (o.param_debug_options == "2")
      std::cerr << *heuristic << '\n'
                << '[' << heuristic->get_min_val() << ", " << heuristic->get_max_val() << "]\n";
    sort_heuristic(o, *heuristic, predicted_label, grounded);
    heuristic->printOrder(aaf);
  }

  if (uses_grounded_solver(o)) return new GroundedSolver();
  if (o.semantics == "ST") return new StableSolver(*heuristic);
  if (o.semantics == "CO") return new CompleteSolver(*heuristic);
  if (o.semantics == "PR") return new PreferredSolver(*heuristic);
  fail("Semantics " + o.semantics + " not supported");
  return nullptr;
}

// Whether the answer shows a witness extension; today's output has none.
bool prints_witness(const Options&) { return false; }

// The SAT engine's solver; GR, SE-CO and DS-CO keep the grounded computation.
// nullptr when the run must end (message written).
Solver* make_sat_solver(const Options& o, bool debug) {
  if (uses_grounded_solver(o)) return new GroundedSolver();
  SatSolver::Config cfg;
  cfg.statistics = debug;
  cfg.witnesses = prints_witness(o);
  if (o.semantics == "ST") return new SatSolver(SatSolver::Semantics::ST, cfg);
  if (o.semantics == "CO") return new SatSolver(SatSolver::Semantics::CO, cfg);
  if (o.semantics == "PR") return new SatSolver(SatSolver::Semantics::PR, cfg);
  if (o.semantics == "SST") return new SatSolver(SatSolver::Semantics::SST, cfg);
  if (o.semantics == "STG") return new SatSolver(SatSolver::Semantics::STG, cfg);
  if (o.semantics == "ID") return new SatSolver(SatSolver::Semantics::ID, cfg);
  fail("Semantics " + o.semantics + " not supported");
  return nullptr;
}

void print_extensions(const AAF& aaf, const std::vector<extension_t>& exts) {
  std::ostream& out = std::cout;
  out << '[';
  for (size_t i = 0; i < exts.size(); ++i) {
    if (i) out << ',';
    aaf.print(exts[i], out);
  }
  out << "]\n";
}

void print_banner() {
  std::cout << "tarvind 0.2\n"
               "The tarvind project\n"
               "Report problems through the tarvind issue tracker\n";
}

void run_task(int argcnt, char** args) {
  Options o;
  if (!scan_options(argcnt, args, o)) return;
  const std::string engine = choose_engine(o);
  if (engine.empty()) return;

  Clock clock;
  AAF aaf;
  if (!read_framework(o, aaf)) return;
  const int itemIndex = aaf.getId(o.item);
  std::string predicted_label;
  Pred pred;
  if (!o.pred_path.empty()) {
    if (!read_predictions(o, pred)) return;
    if (itemIndex >= 0 && static_cast<size_t>(itemIndex) < pred.predictLabel.size())
      predicted_label = pred.predictLabel[itemIndex];
  }
  const bool debug = !o.param_debug_options.empty();
  if (debug)
    std::cerr << o.format << " ; " << o.task << "-" << o.semantics << " ; " << o.param_heuristic
              << " ; |A| = " << aaf.args.size() << " ; |R| = " << aaf.atts.size() << '\n';
  AttackRelation ar(aaf);
  clock.stop("parsing");

  std::unique_ptr<Heuristic> heuristic;
  std::unique_ptr<Solver> solver(engine == "sat" ? make_sat_solver(o, debug)
                                                 : make_search_solver(o, aaf, ar, pred,
                                                                      predicted_label, heuristic));
  if (!solver) return;
  clock.stop("heuristic");

  if (o.task == "EE" || o.task == "SE") {
    const auto exts = solver->enum_exts(ar, pred, o.task == "EE" ? 0 : 1);
    print_messages(solver->notes);
    if (o.task == "EE") {
      print_extensions(aaf, exts);
    } else if (exts.empty()) {
      std::cout << "NO\n";
    } else {
      aaf.print(exts.front(), std::cout);
      std::cout << '\n';
    }
  } else if (o.task == "DS" || o.task == "DC") {
    if (o.item.empty()) {
      fail("Params missing");
      return;
    }
    if (itemIndex < 0) {
      fail("Argument \"" + o.item + "\" not found");
      return;
    }
    const bool yes = solver->justify(aaf, ar, itemIndex, o.task == "DS", pred);
    print_messages(solver->notes);
    std::cout << (yes ? "YES" : "NO") << '\n';
  } else {
    fail("Unknown task " + o.task);
    return;
  }
  clock.stop("algorithm");
  if (debug) clock.stop("algorithm");
}

}  // namespace

int main(int argcnt, char** args) {
  std::ios::sync_with_stdio(false);
  try {
    if (argcnt <= 1) {
      print_banner();
    } else {
      const std::string first = args[1];
      if (first == "--formats")
        std::cout << "[apx,tgf]\n";
      else if (first == "--problems")
        std::cout << "[EE-ST,EE-CO,EE-PR,SE-ST,SE-CO,SE-PR,SE-GR,DC-ST,DC-CO,DC-PR,DC-GR,DS-ST,"
                     "DS-CO,DS-PR,EE-GR,DS-GR,EE-SST,SE-SST,DC-SST,DS-SST,EE-STG,SE-STG,DC-STG,"
                     "DS-STG,EE-ID,SE-ID,DC-ID,DS-ID]\n";
      else if (first == "--test")
        test();
      else
        run_task(argcnt, args);
    }
  } catch (const std::bad_alloc&) {
    fail("out of memory");
  } catch (const std::exception& e) {
    fail(e.what());
  }
  std::cout.flush();
  return 0;
}
