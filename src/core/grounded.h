// The grounded labelling, which both engines start from, and the solver
// that answers GR (and SE-CO, DS-CO) with it alone.
#pragma once

#include <vector>

#include "core/solver.h"
#include "model/AAF.h"
#include "model/collector.h"

namespace tarvind {

// IN: the unattacked arguments, the members of `seed` and what they defend,
// repeatedly; OUT: what those attack; UNDEC: the rest. Without a seed the
// grounded labelling; seeded with an admissible set, the least complete
// extension containing it. Linear in arguments plus attacks.
labelling_t grounded_labelling(const AttackRelation& ar, const extension_t& seed = {});

// The same on any graph `g` that gives slots(), present(a), attackers(a) and
// targets(a) (absent slots stay UNDEC): the one definition both engines use.
template <class Graph>
labelling_t grounded_labelling_of(const Graph& g, const extension_t& seed) {
  const int n = g.slots();
  labelling_t lab(n, labels::UNDEC);
  std::vector<int> agressor_cnt(n, 0);  // attackers not yet OUT
  std::vector<arg_t> work(seed.begin(), seed.end());
  work.reserve(n + seed.size());
  for (int i = 0; i < n; ++i) {
    if (!g.present(i)) continue;
    agressor_cnt[i] = static_cast<int>(g.attackers(i).size());
    if (agressor_cnt[i] == 0) work.push_back(i);
  }
  for (size_t head = 0; head < work.size(); ++head) {
    const arg_t p = work[head];
    // A self-attacker's count reaches 0 only once it is OUT, so it never
    // gets here unless seeded; an OUT argument is never taken.
    if (lab[p] != labels::UNDEC) continue;
    lab[p] = labels::IN;
    for (arg_t b : g.targets(p)) {
      if (lab[b] == labels::OUT) continue;
      lab[b] = labels::OUT;
      for (arg_t c : g.targets(b))
        if (--agressor_cnt[c] == 0 && lab[c] == labels::UNDEC) work.push_back(c);
    }
  }
  return lab;
}

// The largest admissible subset of the conflict-free `set` on such a graph:
// members with an attacker the set does not attack are dropped until none
// is left, a counter of attacks from members per argument, linear in the
// attacks of the set's members. What remains is the union of the
// admissible subsets (the last step of the ideal extension).
template <class Graph>
extension_t largest_admissible_subset_of(const Graph& g, const extension_t& set) {
  const int n = g.slots();
  std::vector<char> member(n, 0);
  std::vector<int> hits(n, 0);  // attacks on each argument from members
  for (arg_t a : set) member[a] = 1;
  for (arg_t a : set)
    for (arg_t b : g.targets(a)) ++hits[b];
  std::vector<arg_t> drop;
  for (arg_t a : set)
    for (arg_t b : g.attackers(a))
      if (hits[b] == 0) {
        drop.push_back(a);
        break;
      }
  for (size_t head = 0; head < drop.size(); ++head) {
    const arg_t a = drop[head];
    if (!member[a]) continue;
    member[a] = 0;
    for (arg_t b : g.targets(a))
      if (--hits[b] == 0)
        for (arg_t c : g.targets(b))
          if (member[c]) drop.push_back(c);
  }
  extension_t out;
  for (arg_t a : set)
    if (member[a]) out.push_back(a);
  return out;
}

// An attack index seen as such a graph.
struct FixedGraph {
  const AttackRelation& ar;
  int slots() const { return ar.arg_cnt; }
  bool present(arg_t) const { return true; }
  ArgList attackers(arg_t a) const { return ar.attacker_set(a); }
  ArgList targets(arg_t a) const { return ar.attacked_set(a); }
};

class GroundedSolver : public Solver {
 public:
  extension_t find_ext(const AttackRelation& ar);
  Answer extensions(const AttackRelation& ar, int max_cnt) override;
  Answer acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) override;
  // One labelling answers every argument.
  AllAnswers accepted(const AttackRelation& ar, bool sceptical) override;
};

}  // namespace tarvind
