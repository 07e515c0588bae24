/*
 * Translates between the library's public enums, their text names and the engine's own types, and
 * reads frameworks through the io layer. Semantics go through one table, searched by value or by
 * code. File formats come from io's FORMATS table, narrowed to those that describe a plain
 * framework. Both readers settle the format first, open a buffer, hand it to one shared parsing
 * step and turn the io layer's exceptions into the library's Error or FileError.
 */
#include "api/common.h"

#include <cctype>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <vector>

#include "io/format.h"
#include "io/i23.h"
#include "io/input.h"
#include "io/parser.h"

namespace tarvind {

namespace {

struct SemRow {
  Sem sem;
  const char* code;
  Semantics engine;
};

// A semantics missing here is unknown to engine_semantics, code_of and sem_named alike. The
// message in sem_named spells the codes out by hand and must be kept in step.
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
  // std::tolower is undefined for negative values other than EOF, which a plain char above 127 may
  // be, hence the cast to unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Semantics engine_semantics(Sem sem) { return row(sem).engine; }

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

const char* code_of(Sem sem) { return row(sem).code; }

Sem sem_named(const std::string& code) {
  // The comparison is exact, so "ad" is refused although "AD" is known; format names, in contrast,
  // ignore case.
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
    // Entries may be null and are skipped. Adding 1 steps over the dot, so an ending ".af" matches
    // the name "af".
    for (const char* ending : r.endings)
      if (ending && want == ending + 1) return *f;
    names.emplace_back(r.name);
  }
  std::string use;
  // Joins the names as a sentence would: a, b and c give "a, b or c". The test for i == 0 comes
  // first, so a single name gets no "or".
  for (std::size_t i = 0; i < names.size(); ++i)
    use += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  throw Error("unknown format " + in_quotes(name) + " (use " + use + ")");
}

FileError::FileError(const std::string& message, int code, std::string path)
    : Error(message), code_(code), path_(std::move(path)) {}

FileFormat file_format_of(const std::string& path) {
  // The compression ending is taken off first, so that the ending beneath it decides the format.
  const std::string name = without_compression(path);
  if (const auto known = format_of_name(name)) {
    // A known ending can still have no FileFormat, which is the ABA case; it gets its own message
    // pointing to the right class.
    if (const auto f = file_format(*known)) return *f;
    throw Error("cannot tell the format of " + in_quotes(path) +
                " from its name: an ABA framework (read it with AbaFramework)");
  }
  std::string endings;
  for (const FormatRow& r : FORMATS)
    if (file_format(r.format))
      for (const char* ending : r.endings)
        if (ending) endings += std::string(endings.empty() ? "" : ", ") + ending;
  throw Error("cannot tell the format of " + in_quotes(path) + " from its name: it ends in none of " +
              endings + " (name the format: apx, tgf or i23)");
}

namespace {

// The format's reader over the input layer; `where` prefixes a reader's
// fault ("" for text).
AAF read_framework(std::streambuf& buf, FileFormat format, const std::string& where) {
  std::istream in(&buf);
  // Lets an exception from the buffer, such as a failed read, pass through the parser to the
  // caller's catch instead of ending as a silent stream state.
  in.exceptions(std::ios::badbit);
  AAF aaf;
  if (format == FileFormat::I23) {
    // This reader returns a complete message, while the two below return just the name of the
    // undeclared argument, so the text is added there.
    if (const auto fault = parseI23(aaf, in)) throw Error(where + *fault);
  } else {
    const auto bad = format == FileFormat::APX ? parseAPX(aaf, in) : parseTGF(aaf, in);
    if (bad) throw Error(where + "attack names an undeclared argument " + in_quotes(*bad));
  }
  return aaf;
}

}  // namespace

AAF read_framework_text(const std::string& text, FileFormat format) {
  // Text has no file name from which AUTO could be settled.
  if (format == FileFormat::AUTO) throw Error("from_text needs a format");
  try {
    const std::unique_ptr<std::streambuf> buf = open_bytes(text);
    return read_framework(*buf, format, "");
  } catch (const ReadError& e) {
    throw Error(e.what());
  }
}

AAF read_framework_file(const std::string& path, FileFormat format) {
  // Done before the file is opened, so an unrecognised name is reported even when the file does
  // not exist.
  if (format == FileFormat::AUTO) format = file_format_of(path);
  try {
    const std::unique_ptr<std::streambuf> buf = open_input(path);
    return read_framework(*buf, format, path + ": ");
  } catch (const FileSystemError& e) {
    const std::string why = std::strerror(e.code);
    throw FileError((e.opening ? "could not open " : "could not read ") + in_quotes(path) + ": " + why,
                    e.code, path);
  } catch (const ReadError& e) {
    throw Error(e.what());
  }
}

}  // namespace tarvind
