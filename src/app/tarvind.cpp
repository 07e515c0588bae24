// The driver: one process answers one task. main reads like the list of run
// steps; each step lives in a room of its own (options, engine, ordering,
// answer_writer). Answers go to stdout, failures ("Fail: ..."), the
// diagnostic line and timings to stderr. A run that stops on a failure exits
// with status 1, and so does one whose answer could not be written; every
// other run exits with 0.
#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "app/answer_writer.h"
#include "app/approx_run.h"
#include "app/cli.h"
#include "app/engine.h"
#include "app/options.h"
#include "app/output.h"
#include "app/test.h"
#include "certify/certify.h"
#include "core/answer.h"
#include "core/grounded.h"
#include "core/solver.h"
#include "core/task.h"
#include "io/dot.h"
#include "io/aba.h"
#include "io/i23.h"
#include "io/input.h"
#include "io/parser.h"
#include "model/AAF.h"
#include "model/Pred.h"
#include "model/aba.h"
#include "aba/aba_solver.h"
#include "tarvind/build_info.h"
#include "tarvind/version.h"

namespace tarvind {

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

void fail_open(const std::string& path) { fail("Could not open file " + quoted_name(path)); }

// Readers see the end of the input only where it ends: a read error throws
// from the buffer, and an allocation failure inside a reader throws through
// the stream, and both end the run with a failure line.
template <class Read>
bool read_input(const std::string& path, Read read) {
  std::unique_ptr<std::streambuf> buf;
  try {
    buf = open_input(path);
  } catch (const FileSystemError& e) {
    if (!e.opening) throw;
    fail_open(path);
    return false;
  }
  std::istream file(buf.get());
  file.exceptions(std::ios::badbit);
  return read(file);
}

bool parse_framework(const Options& o, AAF& aaf, std::istream& file) {
  if (o.iccma23()) {
    if (const auto fault = parseI23(aaf, file)) {
      fail(*fault);
      return false;
    }
    return true;
  }
  const auto bad = o.format == Format::APX ? parseAPX(aaf, file) : parseTGF(aaf, file);
  if (bad) {
    fail("Attack names an undeclared argument " + quoted_name(*bad));
    return false;
  }
  return true;
}

bool read_framework(const Options& o, AAF& aaf) {
  return read_input(o.path, [&](std::istream& file) { return parse_framework(o, aaf, file); });
}

bool read_predictions(const Options& o, Pred& pred) {
  return read_input(o.pred_path, [&](std::istream& file) {
    parsePred(pred, file);
    return true;
  });
}

// The search's counts keep their lines on standard output for APX and TGF
// input, where stored scripts read them; with -d every engine's statistics
// go to standard error under their names.
void print_stats(const Options& o, Engine engine, const Statistics& stats) {
  if (engine == Engine::SEARCH && !o.iccma23()) std::cout << count_lines(stats);
  if (o.debug()) std::cerr << stat_lines(stats);
}

// Everything one task run builds. It outlives run_task: on large frameworks
// releasing it costs a fifth of the wall time, so outside the sanitizer
// builds the process ends without releasing it once the answer is out.
struct Run {
  Options o;
  AAF aaf;
  Pred pred;
  std::unique_ptr<AttackRelation> ar;
  std::unique_ptr<Heuristic> heuristic;
  std::unique_ptr<Solver> solver;
  ABAF aba;
  std::unique_ptr<AbaSolver> aba_solver;
};

// The framework with the answer's extension (or the solver's witness) and
// the grounded extension marked, in place of the answer.
void print_dot(const AAF& aaf, const extension_t* extension, const extension_t& grounded) {
  std::cout << to_dot(aaf, extension, grounded);
}

// -a '*': "NAME YES" or "NAME NO" per argument in declaration order, from
// one solver: the SAT engine on one instance with its set-at-a-time loops,
// the search one question per argument, the grounded tasks one labelling.
void answer_all(const Options& o, Run& run) {
  const AllAnswers all = run.solver->accepted(*run.ar, o.is(Problem::DS));
  if (o.debug()) std::cerr << stat_lines(all.stats);
  std::string out;
  for (int a = 0; a < run.ar->arg_cnt; ++a) {
    out += run.aaf.name(a);
    out += all.yes[a] ? " YES\n" : " NO\n";
  }
  std::cout << out;
}

// The atom a -a value names: its number 1..N written plainly, as the
// answers write it.
std::optional<atom_t> atom_named(const std::string& text, int atom_cnt) {
  if (text.empty() || text.size() > 10 || text[0] == '0') return std::nullopt;
  long long v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > atom_cnt) return std::nullopt;
  return static_cast<atom_t>(v - 1);
}

// One task on a flat ABA framework: read, check the query, answer in the
// ICCMA style.
bool run_aba_task(const Options& o, Run& run) {
  Clock clock;
  const bool read = read_input(o.path, [&](std::istream& file) {
    const auto fault = parseABA(run.aba, file);
    if (fault) fail(*fault);
    return !fault;
  });
  if (!read) return false;
  const ABAF& aba = run.aba;
  if (o.debug())
    std::cerr << o.format_text << " ; " << o.problem_text << "-" << o.semantics_text
              << " ; |atoms| = " << aba.declared_cnt() << " ; |assumptions| = " << aba.assumptions().size()
              << " ; |rules| = " << aba.rule_cnt() << '\n';
  clock.stop("parsing");
  if (!task_known(o)) return false;
  const Problem problem = *o.problem;
  std::optional<atom_t> query;
  if (is_query(problem)) {
    if (o.item.empty()) {
      fail("Params missing");
      return false;
    }
    query = atom_named(o.item, aba.declared_cnt());
    if (!query) {
      fail("Atom " + quoted_name(o.item) + " not found (" +
           (aba.declared_cnt() == 0 ? std::string("there are no atoms")
                                    : "atoms are 1.." + std::to_string(aba.declared_cnt())) +
           ")");
      return false;
    }
    // An atom beyond those held is in no line, like the last one held.
    if (*query >= aba.atom_cnt()) query = aba.atom_cnt() - 1;
  }
  // A folder that cannot take the certificate fails before solving.
  CertificateFolder certificate;
  if (!o.certify_dir.empty())
    if (const auto bad = certificate.open(o.certify_dir)) {
      fail(*bad);
      return false;
    }
  AbaSolver::Config cfg;
  cfg.statistics = o.debug();
  run.aba_solver = std::make_unique<AbaSolver>(aba, *o.semantics, cfg);
  AbaWriter writer;
  const Answer answer = query ? run.aba_solver->acceptance(*query, problem == Problem::DS)
                              : run.aba_solver->extensions(problem == Problem::EE ? 0 : 1);
  if (o.debug()) std::cerr << stat_lines(answer.stats);
  if (!query) writer.extensions(answer.extensions);
  else if (!writer.query(problem, answer)) return false;
  std::cout << writer.text();
  clock.stop("algorithm");
  if (!o.certify_dir.empty()) {
    std::cout.flush();
    if (const auto fault = certify_aba(Task{problem, *o.semantics}, aba, query ? *query : -1, answer, writer.text(),
                                       certificate)) {
      fail(*fault);
      return false;
    }
    clock.stop("certificate");
  }
  return true;
}

// One task; false when it stopped on a failure.
bool run_task(int argcnt, char** args, bool dot, Run& run) {
  Options& o = run.o;
  o.dot = dot;
  if (!scan_options(argcnt, args, o) || !run_options_fit(o)) return false;
  // The deadline and the feature table choose their own engines.
  const bool own_engines = o.approx() || o.features();
  const std::optional<Engine> engine = own_engines ? std::optional<Engine>(Engine::SAT) : choose_engine(o);
  if (!engine) return false;
  if (o.aba()) return run_aba_task(o, run);
  // A folder that cannot take the certificate fails before solving.
  CertificateFolder certificate;
  if (!o.certify_dir.empty())
    if (const auto bad = certificate.open(o.certify_dir)) {
      fail(*bad);
      return false;
    }

  Clock clock;
  AAF& aaf = run.aaf;
  if (!read_framework(o, aaf)) return false;
  const int item_index = aaf.getId(o.item);
  std::string predicted_label;
  if (!o.pred_path.empty()) {
    if (!read_predictions(o, run.pred)) return false;
    if (item_index >= 0 && static_cast<size_t>(item_index) < run.pred.predictLabel.size())
      predicted_label = run.pred.predictLabel[item_index];
  }
  if (o.debug())
    std::cerr << o.format_text << " ; " << o.problem_text << "-" << o.semantics_text << " ; "
              << o.heuristic << " ; |A| = " << aaf.arg_count() << " ; |R| = " << aaf.atts.size()
              << '\n';
  run.ar = std::make_unique<AttackRelation>(aaf);
  const AttackRelation& ar = *run.ar;
  clock.stop("parsing");
  if (o.features()) return print_features(o, aaf, ar);
  if (o.approx()) {
    const bool answered = run_approx(o, aaf, ar, item_index);
    clock.stop("algorithm");
    return answered;
  }

  // The search starts from it and the picture marks it.
  const extension_t grounded =
      *engine == Engine::SEARCH || o.dot ? GroundedSolver().find_ext(ar) : extension_t();
  run.solver = make_solver(*engine, o, aaf, *run.ar, run.pred, predicted_label, grounded,
                           run.heuristic);
  if (!run.solver) return false;
  clock.stop("heuristic");

  if (!o.problem) {
    fail("Unknown task " + o.problem_text);
    return false;
  }
  const Problem problem = *o.problem;
  const std::unique_ptr<AnswerWriter> writer = make_writer(o.iccma23(), aaf);
  Answer answer;
  if (!is_query(problem)) {
    answer = run.solver->extensions(ar, problem == Problem::EE ? 0 : 1);
    if (o.dot) {
      const bool one = problem == Problem::SE && !answer.extensions.empty();
      print_dot(aaf, one ? &answer.extensions.front() : nullptr, grounded);
      return true;
    }
    print_stats(o, *engine, answer.stats);
    writer->extensions(problem, answer.extensions);
  } else {
    if (o.item.empty()) {
      fail("Params missing");
      return false;
    }
    if (o.all_arguments() && !o.dot) {
      answer_all(o, run);
      clock.stop("algorithm");
      return true;
    }
    if (item_index < 0) {
      fail("Argument " + quoted_name(o.item) + " not found");
      return false;
    }
    answer = run.solver->acceptance(ar, item_index, problem == Problem::DS);
    if (o.dot) {
      print_dot(aaf, answer.witness ? &*answer.witness : nullptr, grounded);
      return true;
    }
    print_stats(o, *engine, answer.stats);
    if (!writer->query(problem, answer)) return false;
  }
  std::cout << writer->text();
  if (!o.certify_dir.empty()) {
    std::cout.flush();
    clock.stop("algorithm");
    const Task task{problem, *o.semantics};
    if (const auto fault = certify(task, o.iccma23(), aaf, ar, is_query(problem) ? item_index : -1,
                                   answer, writer->text(), certificate)) {
      fail(*fault);
      return false;
    }
    clock.stop("certificate");
    return true;
  }
  clock.stop("algorithm");
  if (o.debug()) clock.stop("algorithm");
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

const char* const VERSION = "tarvind " TARVIND_VERSION_SHORT;

void print_banner() {
  std::cout << VERSION << "\n"
                          "The tarvind project\n"
                          "Report problems through the tarvind issue tracker\n";
}

// `text` broken at blanks into lines of at most 72 bytes, every line after
// the first indented like the option texts.
std::string wrapped(const std::string& text) {
  const size_t width = 72;
  const std::string indent(16, ' ');
  std::string out, line;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i + 1);
    if (j == std::string::npos) j = text.size();
    const std::string word = text.substr(i, j - i);  // with its leading blank
    if (line.size() + word.size() > width) {
      out += line + '\n';
      line = indent + word.substr(1);
    } else {
      line += word;
    }
    i = j;
  }
  return out + line + '\n';
}

// The -p line lists the table's problems and semantics.
std::string task_option_text() {
  std::string problems;
  for (const ProblemRow& r : PROBLEMS) problems += (problems.empty() ? "" : ", ") + std::string(r.name);
  return wrapped("  -p TASK       problem (" + problems + ") and semantics (" + semantics_names() +
                 "), e.g. DC-PR (see --problems)");
}

void print_usage() {
  std::cout
      << "usage: tarvind -p TASK -f FILE [-fo FORMAT] [-a ARGUMENT] [options]\n"
         "       tarvind --help | --version | --formats | --problems [aba] | --test\n"
         "       tarvind --build-info   (commit, compiler and build type)\n"
      << task_option_text()
      << "  -f FILE       the framework; '-' reads standard input (needs -fo);\n"
         "                a name ending in .gz, .xz or .bz2 is decompressed\n"
         "  -fo FORMAT    apx, tgf, i23 or aba; without it the file name decides\n"
         "                (.apx, .tgf, .af or .i23, .aba)\n"
         "  -a ARGUMENT   the queried argument of DC and DS; '*': every argument,\n"
         "                one \"NAME YES\" or \"NAME NO\" line each\n"
         "  --engine E    sat or search; without it: sat for SST, STG, ID, AD and\n"
         "                with --certify; else search with -H or -pred; else sat\n"
         "                on i23 input and with -a '*'; else search\n"
         "  -H EXPR       heuristic expression ordering the labelling search\n"
         "  -d LEVEL      diagnostics on stderr (2 also dumps the heuristic)\n"
         "  --certify DIR write a certificate of the answer into DIR (SAT engine;\n"
         "                EE, SE, DC, DS under AD, CO, PR, ST, GR); tarvind-check checks it\n"
         "  --approx S    DC and DS under CO, PR, ST, SST, STG, ID, GR: YES or NO within\n"
         "                S seconds after reading, the answer line alone: exact when\n"
         "                the engine finishes, else guessed (-d says which, and from\n"
         "                what); --approx-engine off: the guess alone\n"
         "  --threads N   race N differently configured solvers on the question\n"
         "                (default 1); a witness may differ from one thread's, and\n"
         "                the search's count lines show only when it answered\n"
         "  -pred FILE    prediction file; -t THRESHOLD (default 0.35),\n"
         "                -predH MODE (MLPred, MLPredYES, MLPredNO)\n"
         "  --dot         print the framework in Graphviz dot instead of the answer:\n"
         "                the answer's extension filled, the grounded one\n"
         "                double-bordered (a flag, anywhere on the line)\n"
         "--test prints the SCC numbers and scores of a fixed six-argument\n"
         "framework (a demonstration; it compares nothing).\n"
         "On i23 input the answer follows the ICCMA 2023 rules and stdout holds\n"
         "nothing else. A run that stops on a \"Fail: \" line exits with status 1.\n"
         "Flat ABA input (aba, the SAT engine): EE, SE, DC and DS under AD, CO, PR,\n"
         "ST and GR (--problems aba); -a names an atom by its number: an assumption,\n"
         "or an atom the extensions derive. Answers in the ICCMA style.\n";
}

// The informational forms, answered when they come first; false when the
// first argument is none of them. "--problems aba" lists the tasks on ABA
// input, as "--problems" alone lists those on abstract frameworks.
bool informational(int argcnt, char** args) {
  const std::string first = args[1];
  if (first == "--problems" && argcnt > 2 && std::string(args[2]) == "aba") {
    std::cout << aba_task_listing() << '\n';
    return true;
  }
  const struct {
    const char* name;
    void (*answer)();
  } forms[] = {
      {"--formats", [] { std::cout << format_listing() << '\n'; }},
      {"--problems", [] { std::cout << task_listing() << '\n'; }},
      {"--help", print_usage},
      {"--version", [] { std::cout << VERSION << '\n'; }},
      {"--build-info", [] {
         std::cout << "commit " TARVIND_BUILD_COMMIT "\ncompiler " TARVIND_BUILD_COMPILER
                      "\nbuild type " TARVIND_BUILD_TYPE "\n";
       }},
      {"--test", test},
  };
  for (const auto& f : forms)
    if (first == f.name) {
      f.answer();
      return true;
    }
  return false;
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

}  // namespace tarvind

int main(int argcnt, char** args) {
  using namespace tarvind;
  std::ios::sync_with_stdio(false);
  const AnswerChannel channel;
  int status = 0;
  auto run = std::make_unique<Run>();
  try {
    const bool dot = take_flag(argcnt, args, "--dot");
    if (argcnt <= 1)
      print_banner();
    else if (!informational(argcnt, args) && !run_task(argcnt, args, dot, *run))
      status = 1;
  } catch (const std::bad_alloc&) {
    fail("out of memory");
    status = 1;
  } catch (const std::exception& e) {
    fail(e.what());
    status = 1;
  }
  const int written = finish_output();
#ifndef TARVIND_FULL_RELEASE
  (void)run.release();  // the process ends now; the system takes the memory back
#endif
  return status != 0 ? status : written;
}
