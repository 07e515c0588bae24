/*
 * Computes what a set of assumptions defends by two derivations and repeats that step up to a
 * fixed point. The intermediate sets live in members that each call overwrites, so one object
 * cannot serve two calls at once.
 */
#include "core/aba_grounded.h"

#include <cstddef>

namespace tarvind {

void AbaDefence::defended(const std::vector<char>& set, std::vector<char>& out) {
  const ABAF& f = derivation.framework;
  const int n = f.atom_cnt();
  derivation.derive(set, th_s);
  unattacked.assign(n, 0);
  // A negative contrary means that nothing can attack the assumption.
  for (atom_t a = 0; a < n; ++a)
    if (f.is_assumption(a)) unattacked[a] = f.contrary(a) < 0 || !th_s[f.contrary(a)];
  derivation.derive(unattacked, th_u);
  out.assign(n, 0);
  for (atom_t a = 0; a < n; ++a)
    if (f.is_assumption(a)) out[a] = f.contrary(a) < 0 || !th_u[f.contrary(a)];
}

std::vector<char> AbaDefence::closure(std::vector<char> set) {
  std::vector<char> next;
  for (;;) {
    defended(set, next);
    // An admissible set defends itself, so `next` only grows.
    for (std::size_t i = 0; i < set.size(); ++i) next[i] |= set[i];
    if (next == set) return set;
    // The grown set becomes current; the old one is left as a buffer that defended overwrites.
    set.swap(next);
  }
}

extension_t assumptions_in(const ABAF& f, const std::vector<char>& set) {
  extension_t ext;
  for (atom_t a = 0; a < f.atom_cnt(); ++a)
    if (set[a] && f.is_assumption(a)) ext.push_back(a);
  return ext;
}

}  // namespace tarvind
