// A DRAT checker of its own: forward checking with two watched literals.
// Each lemma must be RUP (unit propagation on its negation reaches a
// conflict) or RAT on its first literal, checked against the clauses that
// hold its negation through occurrence lists; deletions are applied, except
// of clauses that are the reason of a top-level assignment (keeping a
// clause only makes the checks stricter); the proof must derive the empty
// clause.
//
// The proof is read as a stream and held once, as clauses, and deleted
// clauses are dropped once they hold half the literals. Memory grows with
// the live clauses and the variables they use, never with how large a
// variable's number is: numbers beyond the formula's are mapped to dense
// ones as they first occur.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvind {

struct DratVerdict {
  bool ok = false;
  std::string why;  // when not ok: the first failing step, with its line
};

// `formula`: clauses as one flat array, each followed by a 0, literals
// within +-2e9; `vars`: its variables, a hint for the arrays' first size.
class DratCheck {
 public:
  DratCheck(int vars, const std::vector<int>& formula);
  ~DratCheck();
  DratCheck(const DratCheck&) = delete;
  DratCheck& operator=(const DratCheck&) = delete;

  // The next bytes of the text proof, cut anywhere; false once the verdict
  // is known, so that the rest need not be read.
  bool feed(const char* bytes, size_t size);
  // The verdict on everything fed.
  DratVerdict finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl;
};

DratVerdict check_drat(int vars, const std::vector<int>& formula, const std::string& proof);

// The proof in the file `path`, read in blocks; nullopt when it cannot be
// opened. Throws ReadError when a read fails, and std::runtime_error naming
// the file when memory runs out.
std::optional<DratVerdict> check_drat_file(int vars, const std::vector<int>& formula, const std::string& path);

}  // namespace tarvind
