// tarvind-check -p TASK -f FILE [-fo FMT] [-a ARG] DIR: checks the
// certificate in DIR of a tarvind answer to TASK on FILE. Prints VERIFIED
// (status 0), or REJECTED and the first check that failed (status 1);
// unreadable input ends with a "Fail: " line on standard error (status 1).
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "check/certificate.h"
#include "io/format.h"
#include "io/i23.h"
#include "io/input.h"
#include "io/parser.h"

namespace tarvind {

namespace {

int fail(const std::string& why) {
  std::cerr << "Fail: " << why << '\n';
  return 1;
}

const char* const USAGE = "usage: tarvind-check -p TASK -f FILE [-fo apx|tgf|i23] [-a ARGUMENT] DIR";

}  // namespace

}  // namespace tarvind

int main(int argc, char** argv) {
  using namespace tarvind;
  std::string task, file, format, query, dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = arg == "-p" ? &task : arg == "-f" ? &file : arg == "-fo" ? &format : arg == "-a" ? &query : nullptr;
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
  const auto problem = problem_named(task.substr(0, 2));
  const auto semantics = task.size() > 3 && task[2] == '-' ? semantics_named(task.substr(3)) : std::nullopt;
  if (!problem || !semantics ||
      !(*semantics == Semantics::CO || *semantics == Semantics::PR || *semantics == Semantics::ST ||
        *semantics == Semantics::GR))
    return fail("task " + task + ": certificates are of EE, SE, DC and DS under CO, PR, ST and GR");
  const std::optional<Format> fmt =
      format.empty() ? format_of_name(without_compression(file)) : format_named(format);
  if (!fmt) return fail("unknown format of " + file);

  AAF aaf;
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
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (fault) return fail(file + ": " + *fault);
  const AttackRelation ar(aaf);

  CheckRequest req;
  req.task = {*problem, *semantics};
  req.iccma23 = *fmt == Format::I23;
  req.dir = dir;
  if (is_query(*problem)) {
    if (query.empty()) return fail("-a is needed for " + task);
    const std::vector<std::string> names = argument_names(aaf);
    for (size_t i = 0; i < names.size() && req.query < 0; ++i)
      if (names[i] == query) req.query = static_cast<int>(i);
    if (req.query < 0) return fail("no argument is named \"" + query + "\"");
  }
  const CheckResult r = check_certificate(aaf, ar, req);
  if (r.kind == CheckResult::Kind::UNREADABLE) return fail(r.message);
  if (r.kind == CheckResult::Kind::REJECTED) {
    std::cout << "REJECTED " << r.message << '\n';
    return 1;
  }
  std::cout << "VERIFIED\n";
  return 0;
}
