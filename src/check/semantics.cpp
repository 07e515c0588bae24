/*
 * Tests a given set of arguments against the attack lists and, separately, builds the grounded
 * extension with a worklist; both keep plain per-argument flags and share no state.
 */
#include "check/semantics.h"

namespace tarvind {

std::string violation(const AttackRelation& ar, Base base, const extension_t& e,
                      const std::vector<std::string>& name) {
  const int n = ar.arg_cnt;
  std::vector<char> in(n, 0), attacked(n, 0);
  for (int a : e) in[a] = 1;
  for (int a : e)
    for (int b : ar.attacked_set(a)) {
      attacked[b] = 1;
      if (in[b]) return name[a] + " attacks " + name[b];
    }
  for (int a = 0; a < n; ++a) {
    // Conflicts are excluded by now, so a member's attackers all lie outside the set; once every
    // outsider is attacked, each member is defended and needs no test of its own.
    if (base == Base::STABLE) {
      if (!in[a] && !attacked[a]) return name[a] + " is neither in nor attacked";
      continue;
    }
    // An argument without attackers stays defended, so a complete set must contain it.
    bool defended = true;
    for (int b : ar.attacker_set(a))
      if (!attacked[b]) {
        if (in[a]) return "nothing defends " + name[a] + " against " + name[b];
        defended = false;
      }
    if (base == Base::COMPLETE && defended && !in[a]) return name[a] + " is defended but left out";
  }
  return "";
}

extension_t grounded(const AttackRelation& ar) {
  const int n = ar.arg_cnt;
  std::vector<int> open(n);  // attackers not yet attacked by the set
  std::vector<char> in(n, 0), out(n, 0);
  std::vector<int> queue;
  for (int a = 0; a < n; ++a) {
    open[a] = ar.attacker_set(a).size();
    if (open[a] == 0) queue.push_back(a);
  }
  for (size_t q = 0; q < queue.size(); ++q) {
    const int a = queue[q];
    if (out[a]) continue;  // a self-attacker, counted down by its own defeat
    in[a] = 1;
    for (int b : ar.attacked_set(a)) {
      // Each defeat counts once. If c has attackers b and d, counting b twice would bring open[c]
      // from 2 to 0 while d still stands.
      if (out[b]) continue;
      out[b] = 1;
      for (int c : ar.attacked_set(b))
        if (--open[c] == 0) queue.push_back(c);
    }
  }
  extension_t g;
  for (int a = 0; a < n; ++a)
    if (in[a]) g.push_back(a);
  return g;
}

}  // namespace tarvind
