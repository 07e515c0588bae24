// The certificate reader on arbitrary files: whatever the answer, index,
// witness, CNF and proof files hold, tarvind-check's entry point returns a
// verdict or a failure and never crashes. The input:
//   TASK STYLE [ARGUMENT]        e.g. "DC-PR i23 a" (STYLE: i23 or apx)
//   @@ framework                 an APX framework of at most 12 arguments
//   ...
//   @@ NAME                      a file of the certificate, NAME in [A-Za-z0-9_.-]
//   ...
// The files are written into one temporary folder, emptied before each input.
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check/certificate.h"
#include "fuzz_support.h"
#include "io/input.h"
#include "io/parser.h"

namespace {

constexpr int MAX_ARGS = 12;

// One folder per process, removed with what is in it when the process ends.
struct Folder {
  Folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_certificate-XXXXXX";
    if (mkdtemp(t.data())) path = t;
  }
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

const std::string& folder() {
  static const Folder dir;
  return dir.path;
}

bool plain_name(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = folder();
  FUZZ_CHECK(!dir.empty());
  const std::string text = fuzz::text_of(data, size);
  // The parts: the head line, then "@@ NAME" sections.
  std::string head, framework;
  std::vector<std::pair<std::string, std::string>> files;
  std::string* into = &head;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    j = j == std::string::npos ? text.size() : j + 1;
    const std::string line = text.substr(i, j - i);
    i = j;
    if (line.rfind("@@ ", 0) == 0) {
      std::string name = line.substr(3);
      if (!name.empty() && name.back() == '\n') name.pop_back();
      if (name == "framework") {
        into = &framework;
      } else if (plain_name(name)) {
        files.emplace_back(name, "");
        into = &files.back().second;
      } else {
        return 0;
      }
      continue;
    }
    *into += line;
  }
  std::istringstream words(head);
  std::string task, style, query;
  words >> task >> style >> query;
  const auto problem = problem_named(task.substr(0, 2));
  const auto semantics = task.size() > 3 && task[2] == '-' ? semantics_named(task.substr(3)) : std::nullopt;
  if (!problem || !semantics ||
      !(*semantics == Semantics::CO || *semantics == Semantics::PR || *semantics == Semantics::ST ||
        *semantics == Semantics::GR))
    return 0;

  AAF aaf;
  std::istringstream in(framework);
  if (parseAPX(aaf, in) || aaf.arg_count() > MAX_ARGS) return 0;
  const AttackRelation ar(aaf);
  CheckRequest req;
  req.task = {*problem, *semantics};
  req.iccma23 = style == "i23";
  req.dir = dir;
  if (is_query(*problem)) {
    const std::vector<std::string> names = argument_names(aaf);
    for (size_t k = 0; k < names.size() && req.query < 0; ++k)
      if (names[k] == query) req.query = static_cast<int>(k);
    if (req.query < 0) return 0;
  }

  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
  for (const auto& f : files) std::ofstream(dir + "/" + f.first, std::ios::binary) << f.second;
  try {
    const CheckResult r = check_certificate(aaf, ar, req);
    FUZZ_CHECK(r.kind == CheckResult::Kind::VERIFIED || !r.message.empty());
  } catch (const ReadError&) {
    // A read that failed, as a folder named like a file would make it.
  }
  return 0;
}
