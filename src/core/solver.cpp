/*
 * Answers acceptance for a whole framework by putting the engine's single-argument question to
 * each argument in index order.
 */
#include "core/solver.h"

namespace tarvind {

AllAnswers Solver::accepted(const AttackRelation& ar, bool sceptical) {
  AllAnswers out;
  out.yes.resize(ar.arg_cnt);
  for (int a = 0; a < ar.arg_cnt; ++a) {
    Answer answer = acceptance(ar, a, sceptical);
    out.yes[a] = answer.yes;
    out.stats = std::move(answer.stats);
  }
  return out;
}

}  // namespace tarvind
