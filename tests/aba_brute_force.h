// An independent oracle for flat ABA: every semantics straight from its
// definition, by enumerating all sets of assumptions (at most 12) with
// derivation by naive rounds over the rules; and random small frameworks
// with cyclic rules, empty bodies, repeated rules, self-contrary and
// uncontraried assumptions.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/aba.h"
#include "model/collector.h"

using namespace tarvind;

namespace aba_oracle {

using Extensions = std::set<extension_t>;

struct Expected {
  Extensions ad, co, pr, st;
  extension_t gr;
  std::vector<std::vector<char>> theory;  // per extension of every kind, by its set
};

// Th(S) by rounds until nothing changes.
inline std::vector<char> theory(const ABAF& f, const extension_t& s) {
  std::vector<char> th(f.atom_cnt(), 0);
  for (atom_t a : s) th[a] = 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (int r = 0; r < f.rule_cnt(); ++r) {
      if (th[f.head(r)]) continue;
      bool all = true;
      for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) all = all && th[*b];
      if (all) th[f.head(r)] = changed = true;
    }
  }
  return th;
}

inline bool subset(const extension_t& a, const extension_t& b) {
  std::set<atom_t> sb(b.begin(), b.end());
  for (atom_t x : a)
    if (!sb.count(x)) return false;
  return true;
}

inline Expected brute_force(const ABAF& f) {
  const std::vector<atom_t> as = f.assumptions();
  const int k = static_cast<int>(as.size());
  Expected e;
  std::vector<extension_t> complete;
  for (std::uint32_t mask = 0; mask < (std::uint32_t{1} << k); ++mask) {
    extension_t s;
    for (int i = 0; i < k; ++i)
      if (mask >> i & 1u) s.push_back(as[i]);
    const std::vector<char> th = theory(f, s);
    auto attacked_by = [&](const std::vector<char>& t, atom_t a) { return f.contrary(a) >= 0 && t[f.contrary(a)]; };
    bool cf = true;
    for (atom_t a : s) cf = cf && !attacked_by(th, a);
    if (!cf) continue;
    extension_t u;
    for (atom_t a : as)
      if (!attacked_by(th, a)) u.push_back(a);
    const std::vector<char> th_u = theory(f, u);
    bool admissible = true, holds_defended = true, stable = true;
    std::set<atom_t> in(s.begin(), s.end());
    for (atom_t a : as) {
      const bool defended = !attacked_by(th_u, a);
      if (in.count(a)) admissible = admissible && defended;
      else holds_defended = holds_defended && !defended;
      if (!in.count(a)) stable = stable && attacked_by(th, a);
    }
    if (!admissible) continue;
    e.ad.insert(s);
    if (holds_defended) {
      e.co.insert(s);
      complete.push_back(s);
    }
    if (stable) e.st.insert(s);
  }
  for (const extension_t& s : e.ad) {
    bool maximal = true;
    for (const extension_t& t : e.ad) maximal = maximal && (t == s || !subset(s, t));
    if (maximal) e.pr.insert(s);
  }
  // The least complete set: the one inside all others.
  for (const extension_t& s : complete) {
    bool least = true;
    for (const extension_t& t : complete) least = least && subset(s, t);
    if (least) e.gr = s;
  }
  return e;
}

// `atoms` atoms (at least 1), about `assumption_share` of them assumptions
// (at most 12), contraries from all atoms (some missing), rules with bodies
// of 0 to 3 atoms drawn from all atoms, the head included sometimes.
inline ABAF random_framework(std::mt19937& rng, int atoms, double assumption_share) {
  ABAF f;
  f.reset(atoms);
  std::uniform_real_distribution<double> coin(0, 1);
  std::uniform_int_distribution<int> pick(0, atoms - 1);
  int cnt = 0;
  for (atom_t a = 0; a < atoms; ++a)
    if (cnt < 12 && coin(rng) < assumption_share) {
      f.add_assumption(a);
      ++cnt;
    }
  for (atom_t a = 0; a < atoms; ++a)
    if (f.is_assumption(a) && coin(rng) < 0.9) f.set_contrary(a, pick(rng));
  for (atom_t h = 0; h < atoms; ++h) {
    if (f.is_assumption(h)) continue;
    const int rules = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int r = 0; r < rules; ++r) {
      std::vector<atom_t> body(std::uniform_int_distribution<int>(0, 3)(rng));
      if (body.empty() && coin(rng) < 0.7) body.push_back(pick(rng));  // fewer facts
      for (atom_t& b : body) b = pick(rng);
      f.add_rule(h, body.data(), static_cast<int>(body.size()));
      if (coin(rng) < 0.05) f.add_rule(h, body.data(), static_cast<int>(body.size()));
    }
  }
  return f;
}

// The framework in the ICCMA ABA format.
inline std::string to_text(const ABAF& f) {
  std::string out = "p aba " + std::to_string(f.atom_cnt()) + "\n";
  for (atom_t a : f.assumptions()) out += "a " + std::to_string(a + 1) + "\n";
  for (atom_t a : f.assumptions())
    if (f.contrary(a) >= 0) out += "c " + std::to_string(a + 1) + " " + std::to_string(f.contrary(a) + 1) + "\n";
  for (int r = 0; r < f.rule_cnt(); ++r) {
    out += "r " + std::to_string(f.head(r) + 1);
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) out += " " + std::to_string(*b + 1);
    out += "\n";
  }
  return out;
}

inline std::string show(const extension_t& e) {
  std::string s = "{";
  for (atom_t a : e) s += (s.size() > 1 ? "," : "") + std::to_string(a + 1);
  return s + "}";
}

}  // namespace aba_oracle
