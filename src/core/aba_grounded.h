// Defence and the grounded fixpoint of flat ABA, without a SAT solver. S
// defends assumption a when c(a) is not in Th(U), U being the assumptions S
// does not attack; defence is monotone in S, so iterating it from an
// admissible set reaches the least complete set containing it, and from the
// empty set the grounded one (polynomial: at most one round per assumption,
// two derivations a round).
#pragma once

#include <vector>

#include "model/aba.h"
#include "model/collector.h"

namespace tarvind {

class AbaDefence {
 public:
  explicit AbaDefence(const ABAF& f) : derivation(f) {}

  // Per atom: whether it is an assumption that `set` defends (`set` and the
  // result have one entry per atom).
  void defended(const std::vector<char>& set, std::vector<char>& out);
  // The least complete set containing the admissible `set`; the grounded
  // set from the empty one.
  std::vector<char> closure(std::vector<char> set);

  AbaDerivation derivation;

 private:
  std::vector<char> th_s, unattacked, th_u;
};

// The assumptions of a per-atom membership, ascending.
extension_t assumptions_in(const ABAF& f, const std::vector<char>& set);

}  // namespace tarvind
