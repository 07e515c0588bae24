// tarvind as a C++ library: abstract argumentation frameworks built in code
// or read from a file, and the reasoning tasks on them (one extension, all
// extensions, credulous and sceptical acceptance) under admissible,
// complete, preferred, stable, grounded, semi-stable, stage and ideal
// semantics, all answered by the SAT engine.
//
// A Framework keeps its incremental SAT instances for its whole life:
// queries of any semantics and edits between them reuse them (an edit adds
// a few clauses; an instance is made anew only when retired clauses
// outweigh the live ones). A Framework is a solver object: use each one from
// one thread at a time (separate objects share nothing and may run in
// parallel).
//
// Every failure is a tarvind::Error whose message says what went wrong: a
// reader's message ("line 3: ..." for the ICCMA 2023 format, the undeclared
// name for APX and TGF), a missing or repeated argument or attack, an
// unknown semantics code.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvind {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The semantics, by their ICCMA codes.
enum class Sem { AD, CO, PR, ST, GR, SST, STG, ID };
// "AD", "CO", ...; sem_named throws Error for any other text.
const char* code_of(Sem sem);
Sem sem_named(const std::string& code);

enum class Acceptance { CREDULOUS, SCEPTICAL };

// APX (arg(a). att(a,b).), TGF (names, "#", pairs) and the ICCMA 2023 format
// (p af N, then "i j" lines; arguments named "1" to "N"). AUTO: by the file
// name's ending (.apx, .tgf, .af or .i23).
enum class FileFormat { AUTO, APX, TGF, I23 };

// An extension: names in the order the arguments were first added.
using Extension = std::vector<std::string>;

// A DC or DS answer; the witness shows a credulous yes (an extension with
// the arguments) or a sceptical no (an extension lacking one of them).
struct Verdict {
  bool yes = false;
  std::optional<Extension> witness;
};

class Framework {
 public:
  Framework();
  ~Framework();
  Framework(Framework&&) noexcept;
  Framework& operator=(Framework&&) noexcept;
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // Repeated arguments and attacks in a file are taken once.
  static Framework from_file(const std::string& path, FileFormat format = FileFormat::AUTO);
  static Framework from_text(const std::string& text, FileFormat format);

  // Names are any text; numbers stand for their decimal names ("7").
  // Adding what exists or removing what does not throws Error.
  void add_argument(const std::string& name);
  void add_argument(long long number);
  void add_attack(const std::string& from, const std::string& to);
  void add_attack(long long from, long long to);
  void remove_argument(const std::string& name);  // and its attacks
  void remove_attack(const std::string& from, const std::string& to);

  bool has_argument(const std::string& name) const;
  bool has_attack(const std::string& from, const std::string& to) const;
  std::vector<std::string> arguments() const;
  std::vector<std::pair<std::string, std::string>> attacks() const;

  // SE: one extension, or nothing when there is none (stable only).
  std::optional<Extension> some_extension(Sem sem);
  // EE: at most max_count extensions (0: all).
  std::vector<Extension> extensions(Sem sem, int max_count = 0);
  // DC and DS of one argument, or of several together: some extension holds
  // them all / every extension holds them all.
  Verdict credulous(const std::string& argument, Sem sem);
  Verdict credulous(const std::vector<std::string>& arguments, Sem sem);
  Verdict sceptical(const std::string& argument, Sem sem);
  Verdict sceptical(const std::vector<std::string>& arguments, Sem sem);
  // f.credulous({"a", "b"}, Sem::PR) asks for the set, not a name.
  Verdict credulous(std::initializer_list<std::string> arguments, Sem sem) {
    return credulous(std::vector<std::string>(arguments), sem);
  }
  Verdict sceptical(std::initializer_list<std::string> arguments, Sem sem) {
    return sceptical(std::vector<std::string>(arguments), sem);
  }
  // Every argument's acceptance in one call, in the order of arguments().
  std::vector<std::pair<std::string, bool>> accepted(Sem sem,
                                                     Acceptance mode = Acceptance::CREDULOUS);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace tarvind
#include "tarvind/aba.hpp"  // after the types it uses
