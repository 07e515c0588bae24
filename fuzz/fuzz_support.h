// Shared by the fuzz targets: checks that abort on a broken invariant (the
// fuzzer then keeps the input), the model invariants every reader must keep,
// and a brute-force reference of every semantics for small frameworks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "heuristics/heuristic.h"
#include "model/AAF.h"
#include "model/collector.h"

using namespace tarvind;

// Not assert(): the fuzz build is a release build, and the checks are the point.
#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

namespace fuzz {

inline std::string text_of(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Identifiers dense from 0, every attack's ends in range and naming the
// argument of that identifier; the attack index agrees with the list.
inline void check_framework(const AAF& aaf) {
  const int n = aaf.arg_count();
  for (const Attack& t : aaf.atts) {
    FUZZ_CHECK(t.active >= 0 && t.active < n);
    FUZZ_CHECK(t.passive >= 0 && t.passive < n);
  }
  const AttackRelation ar(aaf);
  FUZZ_CHECK(ar.arg_cnt == n);
  size_t in = 0, out = 0, self = 0;
  for (int a = 0; a < n; ++a) {
    in += ar.indegree(a);
    out += ar.outdegree(a);
    for (const arg_t b : ar.attacker_set(a)) FUZZ_CHECK(b >= 0 && b < n);
    for (const arg_t b : ar.attacked_set(a)) FUZZ_CHECK(b >= 0 && b < n);
  }
  for (const Attack& t : aaf.atts) self += t.active == t.passive;
  FUZZ_CHECK(in == aaf.atts.size() && out == aaf.atts.size());
  FUZZ_CHECK(ar.self_attacker_set().size() == self);
}

// The heuristic's order lists every identifier 0 .. n-1 exactly once.
inline void check_permutation(const Heuristic& h, int n) {
  FUZZ_CHECK(static_cast<int>(h.order.size()) == n);
  std::vector<char> seen(n, 0);
  for (const auto& p : h.order) {
    FUZZ_CHECK(p.first >= 0 && p.first < n);
    FUZZ_CHECK(!seen[p.first]);
    seen[p.first] = 1;
  }
}

// Every semantics from its definition, over all subsets (n <= 16).
struct Reference {
  std::set<extension_t> co, pr, st;
  extension_t gr;

  const std::set<extension_t>& of(const std::string& semantics) const {
    return semantics == "ST" ? st : semantics == "PR" ? pr : co;
  }
};

inline extension_t members(uint32_t s, int n) {
  extension_t e;
  for (int i = 0; i < n; ++i)
    if (s >> i & 1u) e.push_back(i);
  return e;
}

inline Reference brute_force(const AAF& aaf) {
  const int n = aaf.arg_count();
  std::vector<uint32_t> attackers(n, 0), targets(n, 0);
  for (const Attack& t : aaf.atts) {
    attackers[t.passive] |= 1u << t.active;
    targets[t.active] |= 1u << t.passive;
  }
  const uint32_t all = n == 0 ? 0 : (1u << n) - 1;
  auto hit_by = [&](uint32_t s) {
    uint32_t r = 0;
    for (int i = 0; i < n; ++i)
      if (s >> i & 1u) r |= targets[i];
    return r;
  };
  auto defended_by = [&](uint32_t s) {
    const uint32_t hit = hit_by(s);
    uint32_t d = 0;
    for (int i = 0; i < n; ++i)
      if ((attackers[i] & ~hit) == 0) d |= 1u << i;
    return d;
  };
  Reference r;
  std::vector<uint32_t> complete;
  for (uint32_t s = 0;; ++s) {
    const uint32_t hit = hit_by(s);
    if (!(hit & s)) {
      if (defended_by(s) == s) complete.push_back(s);
      if ((hit | s) == all) r.st.insert(members(s, n));
    }
    if (s == all) break;
  }
  for (const uint32_t s : complete) {
    r.co.insert(members(s, n));
    bool maximal = true;
    for (const uint32_t t : complete)
      if (t != s && (s & t) == s) maximal = false;
    if (maximal) r.pr.insert(members(s, n));
  }
  uint32_t g = 0;
  for (uint32_t next = defended_by(g); next != g; next = defended_by(g)) g = next;
  r.gr = members(g, n);
  return r;
}

inline bool contains(const extension_t& e, int a) { return std::binary_search(e.begin(), e.end(), a); }

// Credulous: in some extension; sceptical: in all (true when there are none).
inline bool accepted(const std::set<extension_t>& exts, int a, bool sceptical) {
  for (const extension_t& e : exts)
    if (contains(e, a) != sceptical) return !sceptical;
  return sceptical;
}

// The fixed framework of the expression and prediction targets, arguments
// a .. g: a, b, c attack each other (a also itself, a attacks b twice), c
// starts the chain c -> d -> e -> f, g stands alone. Its only cycles are in
// one component where walk counts grow without bound, so every walk length
// settles quickly.
inline AAF small_framework() {
  AAF aaf;
  for (int i = 0; i < 7; ++i) aaf.add_arg(std::string(1, static_cast<char>('a' + i)));
  const int atts[][2] = {{0, 1}, {0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}, {0, 0}, {2, 3}, {3, 4}, {4, 5}};
  for (const auto& t : atts) aaf.atts.push_back(Attack{t[0], t[1]});
  return aaf;
}

}  // namespace fuzz
