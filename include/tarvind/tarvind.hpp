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
// unknown semantics code. A file the file system refuses is a FileError.
//
// Files and text are read as the command line reads them: gzip, xz and
// bzip2 data are told by their first bytes, whatever the name says; a
// line longer than 64 MB is an Error.
//
// AFSolver is the incremental IPAFAIR solver (arguments are positive
// numbers, a fixed semantics, assumptions for one solve, the witness of the
// last answer, the error state); the C functions of ipafair.h and the
// Python module's AFSolver are thin wrappers of it.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// What libtarvind.so exports: the classes and functions marked with it.
// Everything else in the library is built with hidden visibility.
#ifndef TARVIND_API
#if defined(__GNUC__)
#define TARVIND_API __attribute__((visibility("default")))
#else
#define TARVIND_API
#endif
#endif

namespace tarvind {

class TARVIND_API Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file system refused a file: missing, a directory, unreadable. code()
// is the errno value (ENOENT, EISDIR, EACCES, EIO, ...). What a file holds
// is never a FileError: a reader's fault is a plain Error.
class TARVIND_API FileError : public Error {
 public:
  FileError(const std::string& message, int code, std::string path);
  int code() const noexcept { return code_; }
  const std::string& path() const noexcept { return path_; }

 private:
  int code_;
  std::string path_;
};

// The semantics, by their ICCMA codes.
enum class Sem { AD, CO, PR, ST, GR, SST, STG, ID };
// "AD", "CO", ...; sem_named throws Error for any other text.
TARVIND_API const char* code_of(Sem sem);
TARVIND_API Sem sem_named(const std::string& code);

enum class Acceptance { CREDULOUS, SCEPTICAL };

// APX (arg(a). att(a,b).), TGF (names, "#", pairs) and the ICCMA 2023 format
// (p af N, then "i j" lines; arguments named "1" to "N"). AUTO: by the file
// name's ending (.apx, .tgf, .af or .i23), after a .gz, .xz or .bz2 one.
enum class FileFormat { AUTO, APX, TGF, I23 };
// By name ("apx", "tgf", "i23" or "af", in any letter case) and by a file
// name's ending; both throw Error when they name no format.
TARVIND_API FileFormat file_format_named(const std::string& name);
TARVIND_API FileFormat file_format_of(const std::string& path);

// An extension: names in the order the arguments were added (one removed
// and added again takes its new place).
using Extension = std::vector<std::string>;

// A DC or DS answer; the witness shows a credulous yes (an extension with
// the arguments) or a sceptical no (an extension lacking one of them).
struct Verdict {
  bool yes = false;
  std::optional<Extension> witness;
};

// A DC or DS answer by a deadline: exact when the exact engine (or the
// grounded labelling, or a stable extension found on the way) settled it in
// time, else the guesser's answer; `source` says which, in words.
struct DeadlineVerdict {
  bool yes = false;
  bool exact = false;
  std::string source;
};

class TARVIND_API Framework {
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
  // add_attack for each pair in order; the first that fails throws, the
  // ones before it stay.
  void add_attacks(const std::vector<std::pair<std::string, std::string>>& attacks);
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

  // DC or DS of one argument answered within `deadline` seconds of the call
  // (CO, PR, ST, SST, STG, ID, GR): never throws for lack of time, unlike a
  // call under a timeout; DeadlineVerdict::exact tells a proof from a guess.
  // The exact engine races threads() solvers (set_threads).
  DeadlineVerdict credulous_by(const std::string& argument, Sem sem, double deadline);
  DeadlineVerdict sceptical_by(const std::string& argument, Sem sem, double deadline);
  // Solvers raced on the deadline calls (1, the default: one thread); every
  // thread ends before its call returns.
  void set_threads(int count);
  int threads() const { return threads_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
  int threads_ = 1;
};

// The IPAFAIR solver: one framework of numbered arguments that changes
// between solves. Its state: the semantics (CO until set), the assumptions
// of the next solve, the last answer and its witness (both until the next
// edit or solve), and the error state.
class TARVIND_API AFSolver {
 public:
  // How a bad call shows. STATE, as IPAFAIR: the call does nothing, the
  // solver is in the error state and every later solve answers ERROR.
  // THROW: the call throws Error with the reason; the framework and the
  // semantics stay as they were.
  // Bad calls: a non-positive argument, adding an argument or attack that
  // exists, deleting one that does not, an attack with a missing end, a
  // value no Sem has. An assumed argument that is missing (or not positive)
  // fails only that solve: it answers ERROR (STATE) or throws (THROW).
  enum class OnError { STATE, THROW };
  // IPAFAIR's codes; NONE: no solve since the last edit.
  enum Answer : int { ERROR = -1, NONE = 0, YES = 10, NO = 20 };

  explicit AFSolver(Sem sem = Sem::CO, OnError on_error = OnError::STATE);
  // The framework of a file whose arguments are positive numbers; AUTO:
  // ICCMA 2023 for a path without a '.', otherwise by the name's ending.
  // Throws Error whatever on_error says, as there is no solver to hold it.
  static AFSolver from_file(const std::string& path, Sem sem = Sem::CO,
                            OnError on_error = OnError::STATE,
                            FileFormat format = FileFormat::AUTO);
  ~AFSolver();
  AFSolver(AFSolver&&) noexcept;
  AFSolver& operator=(AFSolver&&) noexcept;
  AFSolver(const AFSolver&) = delete;
  AFSolver& operator=(const AFSolver&) = delete;

  void set_semantics(Sem sem);
  Sem semantics() const;
  void add_argument(long long arg);
  void del_argument(long long arg);  // and its attacks
  void add_attack(long long source, long long target);
  void del_attack(long long source, long long target);

  // Adds to the assumptions of the next solve only.
  void assume(long long arg);
  // Some extension / every extension holds every assumed argument.
  Answer solve_cred();
  Answer solve_skept();
  // The same after assuming each of `assumptions`.
  Answer solve_cred(const std::vector<long long>& assumptions);
  Answer solve_skept(const std::vector<long long>& assumptions);
  Answer last_answer() const;

  // After a credulous YES or a sceptical NO: arg when arg is in the
  // extension that shows it, -arg when not; 0 without such an answer or for
  // an argument that is missing.
  long long val(long long arg);
  // That extension's arguments, ascending; nothing without such an answer.
  std::optional<std::vector<long long>> witness();

  bool failed() const;               // in the error state
  const std::string& error() const;  // why, or empty

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace tarvind
#include "tarvind/aba.hpp"  // after the types it uses
