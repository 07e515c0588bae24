// Grounded extension by unconditional propagation from the unattacked
// arguments. A worklist of arguments whose attackers are all OUT gives the
// same set as repeated sweeps in time linear in arguments plus attacks
// (sweeps are quadratic on a chain whose attacks run towards lower ids).
#include <vector>

#include "core/grounded.h"

namespace tarvind {

labelling_t grounded_labelling(const AttackRelation& ar, const extension_t& seed) {
  const int n = ar.arg_cnt;
  labelling_t lab(n, labels::UNDEC);
  std::vector<int> agressor_cnt(n);  // attackers not yet OUT
  std::vector<arg_t> work(seed.begin(), seed.end());
  work.reserve(n + seed.size());
  for (int i = 0; i < n; ++i) {
    agressor_cnt[i] = ar.indegree(i);
    if (agressor_cnt[i] == 0) work.push_back(i);
  }
  for (size_t head = 0; head < work.size(); ++head) {
    const arg_t p = work[head];
    // A self-attacker's count reaches 0 only once it is OUT, so it never
    // gets here unless seeded; an OUT argument is never taken.
    if (lab[p] != labels::UNDEC) continue;
    lab[p] = labels::IN;
    for (arg_t b : ar.attacked_set(p)) {
      if (lab[b] == labels::OUT) continue;
      lab[b] = labels::OUT;
      for (arg_t c : ar.attacked_set(b))
        if (--agressor_cnt[c] == 0 && lab[c] == labels::UNDEC) work.push_back(c);
    }
  }
  return lab;
}

extension_t GroundedSolver::find_ext(const AttackRelation& ar) {
  return extension_of(grounded_labelling(ar));
}

Answer GroundedSolver::enum_exts(const AttackRelation& ar, int) {
  Answer answer;
  answer.extensions.push_back(find_ext(ar));
  return answer;
}

Answer GroundedSolver::justify(const AttackRelation& ar, arg_t arg, bool sceptical) {
  // One whole propagation: the witness, when there is one, is all of it.
  const labelling_t lab = grounded_labelling(ar);
  Answer answer;
  answer.yes = lab[arg] == labels::IN;
  if (answer.yes != sceptical) answer.witness = extension_of(lab);
  return answer;
}

}  // namespace tarvind
