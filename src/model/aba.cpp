/*
 * Keeps rules in flat arrays and derives what follows from a set of assumptions. The derivation
 * indexes, per atom, the rules whose bodies hold it, and each run follows that index. Atoms and
 * rules must be complete before the index is built, since its arrays are sized then.
 */
#include "model/aba.h"

#include <algorithm>

namespace tarvind {

void ABAF::reset(int atom_cnt) {
  assumption.assign(atom_cnt, 0);
  contrary_of.assign(atom_cnt, -1);
  heads.clear();
  body_off.assign(1, 0);
  bodies.clear();
}

void ABAF::add_rule(atom_t head, const atom_t* body, int size) {
  heads.push_back(head);
  const size_t first = bodies.size();
  bodies.insert(bodies.end(), body, body + size);
  std::sort(bodies.begin() + first, bodies.end());
  bodies.erase(std::unique(bodies.begin() + first, bodies.end()), bodies.end());
  body_off.push_back(static_cast<int>(bodies.size()));
}

std::vector<atom_t> ABAF::assumptions() const {
  std::vector<atom_t> out;
  for (atom_t a = 0; a < atom_cnt(); ++a)
    if (assumption[a]) out.push_back(a);
  return out;
}

AbaDerivation::AbaDerivation(const ABAF& f) : framework(f) {
  const int n = f.atom_cnt();
  // Counting one slot up makes the running sum leave list starts: counts 2, 0, 1 become offsets 0,
  // 2, 2, 3.
  occ_off.assign(n + 1, 0);
  for (int r = 0; r < f.rule_cnt(); ++r)
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) ++occ_off[*b + 1];
  for (int p = 0; p < n; ++p) occ_off[p + 1] += occ_off[p];
  occ.resize(occ_off[n]);
  std::vector<int> fill(occ_off.begin(), occ_off.end() - 1);
  for (int r = 0; r < f.rule_cnt(); ++r)
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) occ[fill[*b]++] = r;
  missing.resize(f.rule_cnt());
  work.reserve(n);
}

void AbaDerivation::derive(const std::vector<char>& in, std::vector<char>& derived) {
  const ABAF& f = framework;
  const int n = f.atom_cnt();
  derived.assign(n, 0);
  work.clear();
  for (atom_t a = 0; a < n; ++a)
    if (in[a] && f.is_assumption(a)) {
      derived[a] = 1;
      work.push_back(a);
    }
  for (int r = 0; r < f.rule_cnt(); ++r) {
    missing[r] = f.body_size(r);
    // An empty body appears in no occurrence list, so such a rule can fire only here.
    if (missing[r] == 0 && !derived[f.head(r)]) {
      derived[f.head(r)] = 1;
      work.push_back(f.head(r));
    }
  }
  for (size_t i = 0; i < work.size(); ++i)
    for (int k = occ_off[work[i]]; k < occ_off[work[i] + 1]; ++k) {
      const int r = occ[k];
      // Atoms are marked before being queued, so each is queued once and bodies without repeats
      // count down exactly: two atoms go 2, 1, 0.
      if (--missing[r] == 0 && !derived[f.head(r)]) {
        derived[f.head(r)] = 1;
        work.push_back(f.head(r));
      }
    }
}

}  // namespace tarvind
