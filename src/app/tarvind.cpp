// The driver: one process answers one task. main reads like the list of run
// steps; each step is a small function below. Answers go to stdout, failures
// ("Fail: ..."), the diagnostic line and timings to stderr. A run that stops
// on a failure exits with status 1, and so does one whose answer could not
// be written; every other run exits with 0.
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
#include "heuristics/expression.h"
#include "heuristics/heuristic.h"
#include "heuristics/heuristic_mlPred.h"
#include "io/dot.h"
#include "io/i23.h"
#include "io/parser.h"
#include "search/solver.h"
#include "app/cli.h"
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
// every failure line and the two streams interleave in step order. Control
// bytes from the input never reach the terminal.
void fail(const std::string& msg) { std::cerr << "Fail: " << printable(msg) << '\n'; }

// Writes what a unit below had to say, in its order, and forgets it. With
// `quiet_out`, stdout holds the answer alone: lines meant for it go to stderr
// when `debug`, else nowhere.
void print_messages(Messages& messages, bool quiet_out = false, bool debug = false) {
  for (const Message& m : messages.list) {
    if (m.to_err || (quiet_out && debug))
      std::cerr << m.text;
    else if (!quiet_out)
      std::cout << m.text;
  }
  messages.clear();
}

const char* const STABLE_DEFAULT = "+ * scc 1000 + / + outdeg 1 + indeg 1 /  +  outpath inpath 1000";
const char* const GENERAL_DEFAULT = "+ * scc 1000 * -1 * outpath inpath";

struct Options {
  std::string task, semantics, path, format, item, param_heuristic, param_debug_options,
      pred_path, threshold_str, pred_heuristic, engine;
  std::string reader;  // "apx", "tgf" or "i23": from "-fo", else from the file name
  float threshold = 0.35f;
  bool dot = false;  // print the framework in dot instead of the answer
  // Answers as the 2023 competition rules write them: on i23 input only.
  bool iccma23() const { return reader == "i23"; }
  bool debug() const { return !param_debug_options.empty(); }
};

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The format a file name implies (exact, case-sensitive endings); empty when
// none. A bare ending with no name before it implies nothing.
std::string format_of_name(const std::string& path) {
  if (ends_with(path, ".apx")) return "apx";
  if (ends_with(path, ".tgf")) return "tgf";
  if (ends_with(path, ".af") || ends_with(path, ".i23")) return "i23";
  return "";
}

// The reader named by "-fo" (any letter case), else by the exact file-name
// ending; false when "-fo" names no known format (message written). A typo
// must not read the file with the wrong reader.
bool choose_reader(Options& o) {
  if (!o.format.empty()) {
    const char* reader = reader_for_format(o.format);
    if (!reader) {
      fail("Unknown format " + quoted_name(o.format));
      return false;
    }
    o.reader = reader;
  } else {
    o.reader = format_of_name(o.path);
    o.format = o.reader;
  }
  return true;
}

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
  if (!o.threshold_str.empty()) o.threshold = leading_decimal(o.threshold_str);
  if (!choose_reader(o)) return false;
  if (o.task.empty() || o.semantics.empty() || o.path.empty() || o.reader.empty()) {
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

void fail_open(const std::string& path) { fail("Could not open file " + quoted_name(path)); }

bool read_framework(const Options& o, AAF& aaf) {
  std::ifstream file;
  if (!open_input(o.path, file)) {
    fail_open(o.path);
    return false;
  }
  if (o.iccma23()) {
    if (const auto fault = parseI23(aaf, file)) {
      fail(*fault);
      return false;
    }
    return true;
  }
  const auto bad = o.reader == "apx" ? parseAPX(aaf, file) : parseTGF(aaf, file);
  if (bad) {
    fail("Attack names an undeclared argument " + quoted_name(*bad));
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
  if (o.iccma23()) return "sat";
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

std::unique_ptr<Heuristic> parse_expression(AAF& aaf, AttackRelation& ar, const std::string& text,
                                            Messages& messages) {
  std::stringstream in(text);
  return parseHeuristic(aaf, ar, in, messages);
}

// Whichever of "-H", the built-in defaults and the prediction orderings
// applies; nullptr when none can be built. What building said goes to
// `messages`.
std::unique_ptr<Heuristic> choose_heuristic(const Options& o, AAF& aaf, AttackRelation& ar,
                                            Pred& pred, const std::string& predicted_label,
                                            const extension_t& grounded, Messages& messages) {
  using HeuristicPtr = std::unique_ptr<Heuristic>;
  const std::string default_expr = o.semantics == "ST" ? STABLE_DEFAULT : GENERAL_DEFAULT;
  auto parse_default = [&] { return parse_expression(aaf, ar, default_expr, messages); };
  if (!o.param_heuristic.empty()) return parse_expression(aaf, ar, o.param_heuristic, messages);
  if (o.pred_path.empty()) return parse_default();
  if (o.task != "DC") return nullptr;

  auto built = [&](HeuristicPtr h) {
    messages.append(h->notes);
    return h;
  };
  auto pred_yes = [&]() -> HeuristicPtr {
    HeuristicPtr h = built(std::make_unique<MLPredHeuristic>(aaf, pred, o.item, o.threshold));
    if (!h->isEmpty()) return h;
    return parse_default();
  };
  auto pred_no = [&]() -> HeuristicPtr {
    if (grounded.empty()) return parse_default();
    return built(std::make_unique<MLPredOrder>(aaf, pred));
  };
  if (o.pred_heuristic == "MLPredYES") return pred_yes();
  if (o.pred_heuristic == "MLPredNO") return pred_no();
  if (o.pred_heuristic == "MLPred") return predicted_label == "YES" ? pred_yes() : pred_no();
  return built(std::make_unique<MLPredOrder>(aaf, pred));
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

void print_extensions(const AAF& aaf, const std::vector<extension_t>& exts) {
  std::string out = "[";
  for (size_t i = 0; i < exts.size(); ++i) {
    if (i) out += ',';
    aaf.print(exts[i], out);
  }
  out += "]\n";
  std::cout << out;
}

// A 2023 extension line: "w" and the arguments, each after one blank.
void print_w_line(const AAF& aaf, const extension_t& ext) {
  std::ostream& out = std::cout;
  out << 'w';
  for (int a : ext) out << ' ' << aaf.name(a);
  out << '\n';
}

// EE and SE answers in the style of the input format.
void print_enum_answer(const Options& o, const AAF& aaf, const std::vector<extension_t>& exts) {
  if (exts.empty() && (o.task == "SE" || o.iccma23())) {
    std::cout << "NO\n";
  } else if (o.iccma23()) {
    for (const extension_t& e : exts) print_w_line(aaf, e);
  } else if (o.task == "EE") {
    print_extensions(aaf, exts);
  } else {
    std::string out;
    aaf.print(exts.front(), out);
    std::cout << out << '\n';
  }
}

// DC and DS answers; on i23 input a credulous YES and a sceptical NO carry
// the solver's witness. False (message written) when it kept none.
bool print_query_answer(const Options& o, const AAF& aaf, bool yes, const Solver& solver) {
  const bool shown = o.iccma23() && yes == (o.task == "DC");
  if (shown && !solver.has_witness) {
    fail("the solver kept no witness for its answer");
    return false;
  }
  std::cout << (yes ? "YES" : "NO") << '\n';
  if (shown) print_w_line(aaf, solver.witness);
  return true;
}

// Removes every `flag` from the command line, so that the option/value pairs
// around it keep their pairing; true when there was one.
bool take_flag(int& argcnt, char** args, const std::string& flag) {
  int kept = 1;
  for (int i = 1; i < argcnt; ++i)
    if (args[i] != flag) args[kept++] = args[i];
  const bool found = kept != argcnt;
  argcnt = kept;
  return found;
}

// The framework with the answer's extension (or the solver's witness) and
// the grounded extension marked, in place of the answer.
void print_dot(const AAF& aaf, const extension_t* extension, const extension_t& grounded) {
  std::cout << to_dot(aaf, extension, grounded);
}

const char* const VERSION = "tarvind 0.2";

void print_banner() {
  std::cout << VERSION << "\n"
                          "The tarvind project\n"
                          "Report problems through the tarvind issue tracker\n";
}

void print_version() { std::cout << VERSION << '\n'; }

void print_usage() {
  std::cout
      << "usage: tarvind -p TASK -f FILE [-fo FORMAT] [-a ARGUMENT] [options]\n"
         "       tarvind --help | --version | --formats | --problems | --test\n"
         "  -p TASK       problem (EE, SE, DC, DS) and semantics (CO, PR, ST, GR,\n"
         "                SST, STG, ID), e.g. DC-PR (see --problems)\n"
         "  -f FILE       the framework\n"
         "  -fo FORMAT    apx, tgf or i23; without it the file name decides\n"
         "                (.apx, .tgf, .af or .i23)\n"
         "  -a ARGUMENT   the queried argument of DC and DS\n"
         "  --engine E    sat or search; without it: sat on i23 input and for SST,\n"
         "                STG and ID, else the labelling search\n"
         "  -H EXPR       heuristic expression ordering the labelling search\n"
         "  -d LEVEL      diagnostics on stderr (2 also dumps the heuristic)\n"
         "  -pred FILE    prediction file; -t THRESHOLD (default 0.35),\n"
         "                -predH MODE (MLPred, MLPredYES, MLPredNO)\n"
         "On i23 input the answer follows the ICCMA 2023 rules and stdout holds\n"
         "nothing else. A run that stops on a \"Fail: \" line exits with status 1.\n";
}

// Builds, sorts and lists the heuristic; nullptr (message written) when none
// can be built. On i23 input the listing goes to stderr, and only with -d.
std::unique_ptr<Heuristic> build_heuristic(const Options& o, AAF& aaf, AttackRelation& ar,
                                           Pred& pred, const std::string& predicted_label,
                                           const extension_t& grounded) {
  Messages messages;
  std::unique_ptr<Heuristic> h =
      choose_heuristic(o, aaf, ar, pred, predicted_label, grounded, messages);
  // On i23 input standard output holds only the answer, so the building
  // warnings go to standard error there.
  print_messages(messages, o.iccma23(), true);
  if (!h) {
    fail("heuristic could not be parsed");
    return nullptr;
  }
  if (o.param_debug_options == "2")
    std::cerr << *h << '\n' << '[' << h->get_min_val() << ", " << h->get_max_val() << "]\n";
  sort_heuristic(o, *h, predicted_label, grounded);
  // One flush for the whole listing, so it precedes later stderr lines when
  // both streams go to one file.
  if (o.dot)
    return h;  // the picture stands alone
  if (!o.iccma23())
    std::cout << h->printOrder(aaf) << std::flush;
  else if (o.debug())
    std::cerr << h->printOrder(aaf);
  return h;
}

// The labelling search's solver with its heuristic (listed on stdout);
// nullptr when the run must end (message written).
std::unique_ptr<Solver> make_search_solver(const Options& o, AAF& aaf, AttackRelation& ar,
                                           Pred& pred, const std::string& predicted_label,
                                           const extension_t& grounded,
                                           std::unique_ptr<Heuristic>& heuristic) {
  if (uses_grounded_solver(o)) return std::make_unique<GroundedSolver>();
  heuristic = build_heuristic(o, aaf, ar, pred, predicted_label, grounded);
  if (!heuristic) return nullptr;
  if (o.semantics == "ST") return std::make_unique<StableSolver>(*heuristic);
  if (o.semantics == "CO") return std::make_unique<CompleteSolver>(*heuristic);
  if (o.semantics == "PR") return std::make_unique<PreferredSolver>(*heuristic);
  fail("Semantics " + o.semantics + " not supported");
  return nullptr;
}

// Whether the answer shows a witness extension: the 2023 answers and the
// picture do.
bool prints_witness(const Options& o) { return o.iccma23() || o.dot; }

// The SAT engine's solver; GR, SE-CO and DS-CO keep the grounded computation.
// nullptr when the run must end (message written).
std::unique_ptr<Solver> make_sat_solver(const Options& o, bool debug) {
  if (uses_grounded_solver(o)) return std::make_unique<GroundedSolver>();
  SatSolver::Config cfg;
  cfg.statistics = debug;
  cfg.witnesses = prints_witness(o);
  const struct {
    const char* name;
    SatSolver::Semantics semantics;
  } table[] = {{"ST", SatSolver::Semantics::ST},   {"CO", SatSolver::Semantics::CO},
               {"PR", SatSolver::Semantics::PR},   {"SST", SatSolver::Semantics::SST},
               {"STG", SatSolver::Semantics::STG}, {"ID", SatSolver::Semantics::ID}};
  for (const auto& t : table)
    if (o.semantics == t.name) return std::make_unique<SatSolver>(t.semantics, cfg);
  fail("Semantics " + o.semantics + " not supported");
  return nullptr;
}

// One task; false when it stopped on a failure.
bool run_task(int argcnt, char** args, bool dot) {
  Options o;
  o.dot = dot;
  if (!scan_options(argcnt, args, o)) return false;
  const std::string engine = choose_engine(o);
  if (engine.empty()) return false;

  Clock clock;
  AAF aaf;
  if (!read_framework(o, aaf)) return false;
  const int itemIndex = aaf.getId(o.item);
  std::string predicted_label;
  Pred pred;
  if (!o.pred_path.empty()) {
    if (!read_predictions(o, pred)) return false;
    if (itemIndex >= 0 && static_cast<size_t>(itemIndex) < pred.predictLabel.size())
      predicted_label = pred.predictLabel[itemIndex];
  }
  const bool debug = o.debug();
  if (debug)
    std::cerr << o.format << " ; " << o.task << "-" << o.semantics << " ; " << o.param_heuristic
              << " ; |A| = " << aaf.arg_count() << " ; |R| = " << aaf.atts.size() << '\n';
  AttackRelation ar(aaf);
  clock.stop("parsing");

  std::unique_ptr<Heuristic> heuristic;
  // The search starts from it and the picture marks it.
  const extension_t grounded =
      engine == "search" || o.dot ? GroundedSolver().find_ext(ar) : extension_t();
  std::unique_ptr<Solver> solver =
      engine == "sat" ? make_sat_solver(o, debug)
                      : make_search_solver(o, aaf, ar, pred, predicted_label, grounded, heuristic);
  if (!solver) return false;
  clock.stop("heuristic");

  if (o.task == "EE" || o.task == "SE") {
    const auto exts = solver->enum_exts(ar, pred, o.task == "EE" ? 0 : 1);
    if (o.dot) {
      print_dot(aaf, o.task == "SE" && !exts.empty() ? &exts.front() : nullptr, grounded);
      return true;
    }
    print_messages(solver->notes, o.iccma23(), debug);
    print_enum_answer(o, aaf, exts);
  } else if (o.task == "DS" || o.task == "DC") {
    if (o.item.empty()) {
      fail("Params missing");
      return false;
    }
    if (itemIndex < 0) {
      fail("Argument " + quoted_name(o.item) + " not found");
      return false;
    }
    const bool yes = solver->justify(aaf, ar, itemIndex, o.task == "DS", pred);
    if (o.dot) {
      print_dot(aaf, solver->has_witness ? &solver->witness : nullptr, grounded);
      return true;
    }
    print_messages(solver->notes, o.iccma23(), debug);
    if (!print_query_answer(o, aaf, yes, *solver)) return false;
  } else {
    fail("Unknown task " + o.task);
    return false;
  }
  clock.stop("algorithm");
  if (debug) clock.stop("algorithm");
  return true;
}

// A lost answer must not pass for success: flush both streams and report
// when standard output could not take everything. Returns the exit status.
int finish_output() {
  std::cout.flush();
  std::cerr.flush();
  if (std::cout) return 0;
  std::cerr << "Fail: could not write the answer\n" << std::flush;
  return 1;
}

}  // namespace

int main(int argcnt, char** args) {
  std::ios::sync_with_stdio(false);
  int status = 0;
  try {
    const bool dot = take_flag(argcnt, args, "--dot");
    if (argcnt <= 1) {
      print_banner();
    } else {
      const std::string first = args[1];
      if (first == "--formats")
        std::cout << "[apx,tgf,i23]\n";
      else if (first == "--problems")
        std::cout << "[EE-ST,EE-CO,EE-PR,SE-ST,SE-CO,SE-PR,SE-GR,DC-ST,DC-CO,DC-PR,DC-GR,DS-ST,"
                     "DS-CO,DS-PR,EE-GR,DS-GR,EE-SST,SE-SST,DC-SST,DS-SST,EE-STG,SE-STG,DC-STG,"
                     "DS-STG,EE-ID,SE-ID,DC-ID,DS-ID]\n";
      else if (first == "--help")
        print_usage();
      else if (first == "--version")
        print_version();
      else if (first == "--test")
        test();
      else if (!run_task(argcnt, args, dot))
        status = 1;
    }
  } catch (const std::bad_alloc&) {
    fail("out of memory");
    status = 1;
  } catch (const std::exception& e) {
    fail(e.what());
    status = 1;
  }
  const int written = finish_output();
  return status != 0 ? status : written;
}
