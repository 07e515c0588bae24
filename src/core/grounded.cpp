// Grounded extension by unconditional propagation from the unattacked
// arguments. A worklist of arguments whose attackers are all OUT gives the
// same set as repeated sweeps in time linear in arguments plus attacks
// (sweeps are quadratic on a chain whose attacks run towards lower ids).
#include <vector>

#include "core/grounded.h"

namespace tarvind {

labelling_t grounded_labelling(const AttackRelation& ar, const extension_t& seed) {
  return grounded_labelling_of(FixedGraph{ar}, seed);
}

extension_t GroundedSolver::find_ext(const AttackRelation& ar) {
  return extension_of(grounded_labelling(ar));
}

Answer GroundedSolver::extensions(const AttackRelation& ar, int) {
  Answer answer;
  answer.extensions.push_back(find_ext(ar));
  return answer;
}

Answer GroundedSolver::acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) {
  // One whole propagation: the witness, when there is one, is all of it.
  const labelling_t lab = grounded_labelling(ar);
  Answer answer;
  answer.yes = lab[arg] == labels::IN;
  if (answer.yes != sceptical) answer.witness = extension_of(lab);
  return answer;
}

AllAnswers GroundedSolver::accepted(const AttackRelation& ar, bool) {
  const labelling_t lab = grounded_labelling(ar);
  AllAnswers out;
  out.yes.resize(ar.arg_cnt);
  for (int a = 0; a < ar.arg_cnt; ++a) out.yes[a] = lab[a] == labels::IN;
  return out;
}

}  // namespace tarvind
