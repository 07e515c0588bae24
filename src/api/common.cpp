#include "api/common.h"

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "io/format.h"
#include "io/i23.h"
#include "io/parser.h"

namespace tarvind {

namespace {

struct SemRow {
  Sem sem;
  const char* code;
  Semantics engine;
};

constexpr SemRow SEMS[] = {
    {Sem::AD, "AD", Semantics::AD},   {Sem::CO, "CO", Semantics::CO},
    {Sem::PR, "PR", Semantics::PR},   {Sem::ST, "ST", Semantics::ST},
    {Sem::GR, "GR", Semantics::GR},   {Sem::SST, "SST", Semantics::SST},
    {Sem::STG, "STG", Semantics::STG}, {Sem::ID, "ID", Semantics::ID},
};

const SemRow& row(Sem s) {
  for (const SemRow& r : SEMS)
    if (r.sem == s) return r;
  throw Error("unknown semantics");
}

// The library reads frameworks only: io's ABA row has no FileFormat.
std::optional<FileFormat> file_format(Format f) {
  switch (f) {
    case Format::APX: return FileFormat::APX;
    case Format::TGF: return FileFormat::TGF;
    case Format::I23: return FileFormat::I23;
    case Format::ABA: break;
  }
  return std::nullopt;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Semantics engine_semantics(Sem sem) { return row(sem).engine; }

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

const char* code_of(Sem sem) { return row(sem).code; }

Sem sem_named(const std::string& code) {
  for (const SemRow& r : SEMS)
    if (code == r.code) return r.sem;
  throw Error("unknown semantics " + in_quotes(code) + " (use AD, CO, PR, ST, GR, SST, STG or ID)");
}

// A format goes by its -fo name or by one of its endings without the dot
// ("af"), so that the names come from the one table.
FileFormat file_format_named(const std::string& name) {
  const std::string want = lower(name);
  std::vector<std::string> names;
  for (const FormatRow& r : FORMATS) {
    const auto f = file_format(r.format);
    if (!f) continue;
    if (want == r.name) return *f;
    for (const char* ending : r.endings)
      if (ending && want == ending + 1) return *f;
    names.emplace_back(r.name);
  }
  std::string use;
  for (std::size_t i = 0; i < names.size(); ++i)
    use += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  throw Error("unknown format " + in_quotes(name) + " (use " + use + ")");
}

FileFormat file_format_of(const std::string& path) {
  if (const auto known = format_of_name(path))
    if (const auto f = file_format(*known)) return *f;
  throw Error("cannot tell the format of " + in_quotes(path) + " from its name");
}

AAF read_framework_text(const std::string& text, FileFormat format) {
  if (format == FileFormat::AUTO) throw Error("from_text needs a format");
  std::istringstream in(text);
  AAF aaf;
  if (format == FileFormat::I23) {
    if (const auto fault = parseI23(aaf, in)) throw Error(*fault);
  } else {
    const auto bad = format == FileFormat::APX ? parseAPX(aaf, in) : parseTGF(aaf, in);
    if (bad) throw Error("attack names an undeclared argument " + in_quotes(*bad));
  }
  return aaf;
}

AAF read_framework_file(const std::string& path, FileFormat format) {
  if (format == FileFormat::AUTO) format = file_format_of(path);
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in) throw Error("could not open " + in_quotes(path));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Error("could not read " + in_quotes(path));
  try {
    return read_framework_text(text.str(), format);
  } catch (const Error& e) {
    throw Error(path + ": " + e.what());
  }
}

}  // namespace tarvind
