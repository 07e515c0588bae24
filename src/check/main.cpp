// tarvind-check -p TASK -f FILE [-fo FMT] [-a ARG] DIR: checks the
// certificate in DIR of a tarvind answer to TASK on FILE. Prints VERIFIED
// (status 0), or REJECTED and the first check that failed (status 1);
// unreadable input, a failed read or running out of memory ends with a
// "Fail: " line on standard error (status 1), never with a verdict.
#include <exception>
#include <new>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "check/certificate.h"
#include "io/aba.h"
#include "io/format.h"
#include "io/i23.h"
#include "io/input.h"
#include "io/parser.h"
#include "tarvind/version.h"

namespace tarvind {

namespace {

// Returns the exit status 1, so that a caller can write "return fail(...)"; the message stays off
// standard output, where a script looks for the verdict.
int fail(const std::string& why) {
  std::cerr << "Fail: " << why << '\n';
  return 1;
}

// The verdict's line and the exit status.
int report(const CheckResult& r) {
  if (r.kind == CheckResult::Kind::UNREADABLE) return fail(r.message);
  if (r.kind == CheckResult::Kind::REJECTED) {
    std::cout << "REJECTED " << r.message << '\n';
    return 1;
  }
  std::cout << "VERIFIED\n";
  return 0;
}

// The ABA branch: read the framework, name the atom, check.
int check_aba(Problem problem, Semantics semantics, const std::string& file, const std::string& query,
              const std::string& dir) {
  ABAF aba;
  const std::unique_ptr<std::streambuf> buf = open_input(file);
  if (!buf) return fail("could not open " + file);
  std::istream in(buf.get());
  // With badbit throwing, a read error raises an exception instead of looking like the end of the
  // file, and the catch below turns it into a failure.
  in.exceptions(std::ios::badbit);
  std::optional<std::string> fault;
  try {
    fault = parseABA(aba, in);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (fault) return fail(file + ": " + *fault);
  CheckRequest req;
  req.task = {problem, semantics};
  req.iccma23 = true;
  req.dir = dir;
  if (is_query(problem)) {
    if (query.empty()) return fail("-a is needed for " + std::string(name_of(problem)));
    // Atoms count from 1 on the command line and from 0 inside, so "-a 3" selects p = 2. The
    // comparison is of text, so "03" matches no atom. The loop relies on req.query starting
    // negative and stops at the match.
    for (int p = 0; p < aba.atom_cnt() && req.query < 0; ++p)
      if (std::to_string(p + 1) == query) req.query = p;
    if (req.query < 0) return fail("no atom is numbered \"" + query + "\"");
  }
  return report(check_aba_certificate(aba, req));
}

const char* const USAGE = "usage: tarvind-check -p TASK -f FILE [-fo apx|tgf|i23|aba] [-a ARGUMENT] DIR";

void print_help() {
  std::cout << USAGE << "\n"
            << "       tarvind-check --help | --version\n"
               "Checks the certificate that tarvind --certify DIR wrote for its answer to\n"
               "TASK (EE, SE, DC or DS under AD, CO, PR, ST or GR) on the framework FILE:\n"
               "  -p TASK       the task the certificate answers\n"
               "  -f FILE       the framework, as tarvind read it\n"
               "  -fo FORMAT    apx, tgf, i23 or aba; without it the file name decides\n"
               "  -a ARGUMENT   the queried argument of DC and DS\n"
               "Prints VERIFIED (status 0), or REJECTED and the first check that failed\n"
               "(status 1). Unreadable input, a failed read or running out of memory ends\n"
               "with a \"Fail: \" line on standard error (status 1).\n";
}

// Settles the whole command line before opening a file; the queried argument is looked up only
// after parsing, since its index depends on the framework. The result is the exit status.
int run(int argc, char** argv) {
  // Recognised only as the sole argument; beside others it reaches the loop below, which refuses
  // it for its leading dash unless a flag takes it as a value.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    print_help();
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "tarvind-check " TARVIND_VERSION_SHORT "\n";
    return 0;
  }
  std::string task, file, format, query, dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = arg == "-p" ? &task : arg == "-f" ? &file : arg == "-fo" ? &format : arg == "-a" ? &query : nullptr;
    // A flag takes the next word whatever it looks like, and a repeated flag overwrites the
    // earlier value. A flag in last place has no word to take and ends in the error branch, as do
    // a second folder, an empty word and an unknown option.
    if (value && i + 1 < argc) {
      *value = argv[++i];
    } else if (!value && dir.empty() && !arg.empty() && arg[0] != '-') {
      dir = arg;
    } else {
      std::cerr << USAGE << '\n';
      return fail("bad command line at \"" + arg + "\"");
    }
  }
  if (task.empty() || file.empty() || dir.empty()) {
    std::cerr << USAGE << '\n';
    return fail("-p, -f and the certificate's folder are needed");
  }
  // For "DC-CO" this takes "DC" and the next line "CO". The size test leaves "DC-" without a
  // semantics and keeps substr(3) within the string.
  const auto problem = problem_named(task.substr(0, 2));
  const auto semantics = task.size() > 3 && task[2] == '-' ? semantics_named(task.substr(3)) : std::nullopt;
  if (!problem || !semantics ||
      !(*semantics == Semantics::AD || *semantics == Semantics::CO || *semantics == Semantics::PR ||
        *semantics == Semantics::ST || *semantics == Semantics::GR))
    return fail("task " + task + ": certificates are of EE, SE, DC and DS under AD, CO, PR, ST and GR");
  // An explicit -fo wins over the file name, and an unknown one is an error rather than a reason
  // to fall back on the name.
  const std::optional<Format> fmt =
      format.empty() ? format_of_name(without_compression(file)) : format_named(format);
  if (!fmt) return fail("unknown format of " + file);
  // ABA has its own framework type and parser, so it leaves here; the formats below are read into
  // an AAF.
  if (*fmt == Format::ABA) return check_aba(*problem, *semantics, file, query, dir);

  AAF aaf;
  // Declared ahead of the stream, which uses the buffer without owning it, so that the buffer is
  // destroyed after the stream.
  std::unique_ptr<std::streambuf> buf;
  try {
    buf = open_input(file);
  } catch (const FileSystemError& e) {
    return fail(e.opening ? "could not open " + file : std::string(e.what()));
  }
  std::istream in(buf.get());
  in.exceptions(std::ios::badbit);
  std::optional<std::string> fault;
  try {
    fault = *fmt == Format::I23 ? parseI23(aaf, in) : *fmt == Format::APX ? parseAPX(aaf, in) : parseTGF(aaf, in);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, so that the message can name the file being
    // read.
    return fail("out of memory reading " + file);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (fault) return fail(file + ": " + *fault);
  // Built from the parsed framework, so it has to wait until parsing has succeeded.
  const AttackRelation ar(aaf);

  CheckRequest req;
  req.task = {*problem, *semantics};
  req.iccma23 = *fmt == Format::I23;
  req.dir = dir;
  // A task that is no query ignores -a without complaint.
  if (is_query(*problem)) {
    if (query.empty()) return fail("-a is needed for " + task);
    // The position in this list becomes the argument's number in the request; the first equal name
    // wins.
    const std::vector<std::string> names = argument_names(aaf);
    for (size_t i = 0; i < names.size() && req.query < 0; ++i)
      if (names[i] == query) req.query = static_cast<int>(i);
    if (req.query < 0) return fail("no argument is named \"" + query + "\"");
  }
  return report(check_certificate(aaf, ar, req));
}

}  // namespace

}  // namespace tarvind

int main(int argc, char** argv) {
  // A verdict is printed only on everything read; whatever ends a read
  // early ends the run with a failure.
  try {
    // Output may still sit in the stream's buffer when run returns, so a full disk can show up as
    // late as the flush; the status is held until then.
    const int status = tarvind::run(argc, argv);
    // A verdict that did not reach standard output is no success.
    if (!std::cout.flush()) return tarvind::fail("could not write to standard output");
    return status;
  } catch (const std::bad_alloc&) {
    return tarvind::fail("out of memory");
  } catch (const std::exception& e) {
    return tarvind::fail(e.what());
  }
}
