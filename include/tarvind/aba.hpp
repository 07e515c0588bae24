// Flat assumption-based argumentation (ABA) in the library: atoms, some of
// them assumptions with at most one contrary atom each, and rules
// "head <- body" whose heads are never assumptions; the tasks under AD, CO,
// PR, ST and GR, answered by the command line's ABA solver.
//
// Atoms are named by any text, as Framework's arguments are; numbers stand
// for their decimal names ("7"), and a file's atoms are named "1" to "N".
// An extension is a set of assumptions. A question names atoms, with the
// command line's meaning: an assumption asks whether the extensions hold it,
// any other atom whether they derive it (Th(S), the atoms S gives through
// the rules; an assumption is in Th(S) exactly when it is in S).
//
// An AbaFramework keeps one solver per semantics between questions, so that
// a run of questions shares one SAT encoding; any edit drops them all, and
// the next question encodes the framework anew. A question on a set of
// several atoms (or none) is encoded on its own (the framework with one more
// atom whose rule has the set as its body). Use each object from one thread
// at a time.
//
// Every failure is a tarvind::Error: the reader's "line L: ..." (after the
// file name for from_file), a missing or repeated atom, assumption or rule,
// a rule headed by an assumption, a semantics ABA does not define (SST,
// STG, ID).
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarvind/tarvind.hpp"

namespace tarvind {

class TARVIND_API AbaFramework {
 public:
  // A rule's body lists each atom once, in the order of atoms().
  struct Rule {
    std::string head;
    std::vector<std::string> body;
    bool operator==(const Rule& o) const { return head == o.head && body == o.body; }
  };

  AbaFramework();
  ~AbaFramework();
  AbaFramework(AbaFramework&&) noexcept;
  AbaFramework& operator=(AbaFramework&&) noexcept;
  AbaFramework(const AbaFramework&) = delete;
  AbaFramework& operator=(const AbaFramework&) = delete;

  // The ICCMA ABA format ("p aba N", then "a x", "c x y" and "r h b1 ... bk"
  // lines), read by the command line's reader; a file may be compressed
  // with gzip, xz or bzip2 (by its ending .gz, .xz, .bz2), and "-" is
  // standard input. A repeated rule is taken once.
  static AbaFramework from_file(const std::string& path);
  static AbaFramework from_text(const std::string& text);

  // Adding what exists or removing what does not throws Error, and so does
  // naming an atom that was never added.
  void add_atom(const std::string& name);
  void add_atom(long long number);
  // An atom that heads no rule becomes an assumption, with no contrary (it
  // is never attacked) until set_contrary gives it one.
  void add_assumption(const std::string& atom);
  void add_assumption(const std::string& atom, const std::string& contrary);
  // Replaces the contrary the assumption had.
  void set_contrary(const std::string& assumption, const std::string& contrary);
  void remove_contrary(const std::string& assumption);
  // The body's atoms are a set: repeats count once, order does not count.
  void add_rule(const std::string& head, const std::vector<std::string>& body);
  // With every rule that names it and every contrary that is it.
  void remove_atom(const std::string& name);
  // It stays an atom, without its contrary.
  void remove_assumption(const std::string& atom);
  void remove_rule(const std::string& head, const std::vector<std::string>& body);

  bool has_atom(const std::string& name) const;
  bool is_assumption(const std::string& atom) const;
  bool has_rule(const std::string& head, const std::vector<std::string>& body) const;
  // Nothing for an assumption without one; Error for an atom that is no
  // assumption.
  std::optional<std::string> contrary(const std::string& assumption) const;
  // In the order the atoms were first added (a removed atom added again
  // keeps its place); rules in the order added.
  std::vector<std::string> atoms() const;
  std::vector<std::string> assumptions() const;
  std::vector<Rule> rules() const;

  // SE: one extension, or nothing when there is none (stable only).
  std::optional<Extension> some_extension(Sem sem);
  // EE: at most max_count extensions (0: all).
  std::vector<Extension> extensions(Sem sem, int max_count = 0);
  // DC and DS of one atom, or of several together: some extension derives
  // them all / every extension derives them all. The witness is an
  // extension that shows a credulous yes or a sceptical no.
  Verdict credulous(const std::string& atom, Sem sem);
  Verdict credulous(const std::vector<std::string>& atoms, Sem sem);
  Verdict sceptical(const std::string& atom, Sem sem);
  Verdict sceptical(const std::vector<std::string>& atoms, Sem sem);
  Verdict credulous(std::initializer_list<std::string> atoms, Sem sem) {
    return credulous(std::vector<std::string>(atoms), sem);
  }
  Verdict sceptical(std::initializer_list<std::string> atoms, Sem sem) {
    return sceptical(std::vector<std::string>(atoms), sem);
  }
  // Every atom's acceptance (assumptions and derived atoms alike) in one
  // call, in the order of atoms().
  std::vector<std::pair<std::string, bool>> accepted(Sem sem,
                                                     Acceptance mode = Acceptance::CREDULOUS);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace tarvind
