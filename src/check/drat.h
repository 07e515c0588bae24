// A DRAT checker of its own: forward checking with two watched literals.
// Each lemma must be RUP (unit propagation on its negation reaches a
// conflict) or RAT on its first literal; deletions are applied, except of
// clauses that are the reason of a top-level assignment (keeping a clause
// only makes the checks stricter); the proof must derive the empty clause.
#pragma once

#include <string>
#include <vector>

namespace tarvind {

struct DratVerdict {
  bool ok = false;
  std::string why;  // when not ok: the first failing step, with its line
};

// `formula`: clauses as one flat array, each followed by a 0, over
// variables 1..vars; `proof`: the DRAT proof in text form.
DratVerdict check_drat(int vars, const std::vector<int>& formula, const std::string& proof);

}  // namespace tarvind
