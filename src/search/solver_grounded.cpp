// Grounded extension by unconditional propagation from the unattacked
// arguments. A worklist of arguments whose attackers are all OUT gives the
// same set as repeated sweeps in time linear in arguments plus attacks
// (sweeps are quadratic on a chain whose attacks run towards lower ids).
#include <vector>

#include "search/solver.h"

namespace {

// Runs the propagation from the unattacked arguments and `seed`. With a
// target >= 0 it stops as soon as the target is decided and returns +1 (IN)
// or -1 (OUT); 0 means undecided or no target.
int propagate(const AttackRelation& ar, arg_t target, labelling_t& lab, const extension_t& seed) {
  const int n = ar.arg_cnt;
  lab.assign(n, labels::UNDEC);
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
    if (p == target) return 1;
    for (arg_t b : ar.attacked_set(p)) {
      if (lab[b] == labels::OUT) continue;
      lab[b] = labels::OUT;
      if (b == target) return -1;
      for (arg_t c : ar.attacked_set(b))
        if (--agressor_cnt[c] == 0 && lab[c] == labels::UNDEC) work.push_back(c);
    }
  }
  return 0;
}

}  // namespace

labelling_t grounded_labelling(const AttackRelation& ar, const extension_t& seed) {
  labelling_t lab;
  propagate(ar, -1, lab, seed);
  return lab;
}

extension_t GroundedSolver::find_ext(const AttackRelation& ar) {
  return extension_of(grounded_labelling(ar));
}

std::vector<extension_t> GroundedSolver::enum_exts(const AttackRelation& ar, Pred&, int) {
  return {find_ext(ar)};
}

bool GroundedSolver::justify(AAF&, const AttackRelation& ar, arg_t arg, bool sceptical, Pred&) {
  labelling_t lab;
  const bool in = propagate(ar, arg, lab, {}) == 1;
  // The propagation stopped at the target; the witness needs all of it.
  has_witness = in != sceptical;
  witness = has_witness ? find_ext(ar) : extension_t();
  return in;
}
