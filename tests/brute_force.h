// An independent oracle for the engine tests: every semantics straight from
// its definition by enumerating all subsets of a small framework (at most 20
// arguments), and random small frameworks with self-attacks, repeated
// attacks and isolated arguments.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "heur_support.h"
#include "model/AAF.h"
#include "model/collector.h"

using namespace tarvind;

namespace oracle {

using mask_t = std::uint32_t;
using Extensions = std::set<extension_t>;

inline extension_t members(mask_t s, int n) {
  extension_t ext;
  for (int i = 0; i < n; ++i)
    if (s >> i & 1u) ext.push_back(i);
  return ext;
}

struct Expected {
  Extensions ad, co, pr, st, sst, stg;
  extension_t gr, id;
};

inline Expected brute_force(const AAF& aaf) {
  const int n = aaf.arg_count();
  std::vector<mask_t> attackers(n, 0), targets(n, 0);
  for (const Attack& t : aaf.atts) {
    attackers[t.passive] |= mask_t{1} << t.active;
    targets[t.active] |= mask_t{1} << t.passive;
  }
  const mask_t all = n == 0 ? 0 : (mask_t{1} << n) - 1;
  auto attacked_by = [&](mask_t s) {
    mask_t r = 0;
    for (int i = 0; i < n; ++i)
      if (s >> i & 1u) r |= targets[i];
    return r;
  };
  auto defended_by = [&](mask_t s) {
    const mask_t hit = attacked_by(s);
    mask_t d = 0;
    for (int i = 0; i < n; ++i)
      if ((attackers[i] & ~hit) == 0) d |= mask_t{1} << i;
    return d;
  };
  auto subset = [](mask_t a, mask_t b) { return (a & b) == a; };
  // The members of `sets` whose key is ⊆-maximal among the keys of `sets`.
  auto maximal_by = [&](const std::vector<mask_t>& sets, auto key) {
    Extensions out;
    for (mask_t s : sets) {
      bool maximal = true;
      for (mask_t t : sets)
        if (key(s) != key(t) && subset(key(s), key(t))) maximal = false;
      if (maximal) out.insert(members(s, n));
    }
    return out;
  };

  Expected e;
  std::vector<mask_t> conflict_free, admissible, complete;
  for (mask_t s = 0; s <= all; ++s) {
    const mask_t hit = attacked_by(s);
    if (hit & s) continue;
    conflict_free.push_back(s);
    if (subset(s, defended_by(s))) admissible.push_back(s);
    if (defended_by(s) == s) complete.push_back(s);
    if ((hit | s) == all) e.st.insert(members(s, n));
  }
  auto itself = [](mask_t s) { return s; };
  auto range = [&](mask_t s) { return s | attacked_by(s); };
  for (mask_t s : admissible) e.ad.insert(members(s, n));
  for (mask_t s : complete) e.co.insert(members(s, n));
  e.pr = maximal_by(complete, itself);
  e.sst = maximal_by(complete, range);
  e.stg = maximal_by(conflict_free, range);

  mask_t g = 0;
  for (mask_t next = defended_by(g); next != g; next = defended_by(g)) g = next;
  e.gr = members(g, n);

  mask_t sceptical = all;
  for (mask_t s : complete) {
    bool maximal = true;
    for (mask_t t : complete)
      if (t != s && subset(s, t)) maximal = false;
    if (maximal) sceptical &= s;
  }
  // Admissible sets are closed under union, so the union of those within
  // the sceptical set is the largest of them.
  mask_t ideal = 0;
  for (mask_t s : admissible)
    if (subset(s, sceptical)) ideal |= s;
  e.id = members(ideal, n);
  return e;
}

// Credulous (every false) or sceptical (every true) membership of a.
inline bool holds(const Extensions& exts, int a, bool every) {
  for (const extension_t& e : exts) {
    const bool in = std::binary_search(e.begin(), e.end(), a);
    if (every && !in) return false;
    if (!every && in) return true;
  }
  return every;
}

// "{0,2}{1}": extensions by identifier, for failure messages.
inline std::string show(const Extensions& exts) {
  std::ostringstream s;
  for (const extension_t& e : exts) {
    s << '{';
    for (size_t i = 0; i < e.size(); ++i) s << (i ? "," : "") << e[i];
    s << '}';
  }
  return s.str();
}

// Up to max_n arguments with self-attacks, repeated attacks and arguments
// that take part in no attack; about density attacks per argument at most.
inline heur::Framework random_framework(std::mt19937& rng, int max_n = 12, int density = 2) {
  heur::Framework f;
  const int n = static_cast<int>(rng() % (max_n + 1));
  for (int i = 0; i < n; ++i) f.aaf.add_arg("a" + std::to_string(i));
  if (n > 0) {
    const int m = static_cast<int>(rng() % (density * n + 2));
    for (int k = 0; k < m; ++k) {
      const int x = static_cast<int>(rng() % n);
      int y = static_cast<int>(rng() % n);
      if (rng() % 8 == 0) y = x;
      f.aaf.atts.push_back(Attack{x, y});
      if (rng() % 10 == 0) f.aaf.atts.push_back(f.aaf.atts.back());
    }
  }
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  return f;
}

inline std::string describe(const AAF& aaf) {
  std::ostringstream s;
  s << static_cast<size_t>(aaf.arg_count()) << " arguments, attacks:";
  for (const Attack& t : aaf.atts) s << ' ' << t.active << "->" << t.passive;
  return s.str();
}

// A static order given outright.
class FixedOrder : public Heuristic {
 public:
  explicit FixedOrder(const std::vector<int>& perm) : Heuristic(false, false) {
    for (int a : perm) order.emplace_back(a, 0.0);
  }
};

}  // namespace oracle
