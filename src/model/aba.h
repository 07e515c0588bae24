// A flat assumption-based argumentation framework: atoms 0 .. N-1 (the file's
// 1 .. N), some of them assumptions with one contrary atom each, and rules
// whose heads are never assumptions. Derivation (Th(S), the least set that
// holds S and is closed under the rules) lives here beside it, as the attack
// index does beside an AAF.
#pragma once

#include <vector>

namespace tarvind {

using atom_t = int;

class ABAF {
 public:
  // N atoms, none an assumption, no rules.
  void reset(int atom_cnt);
  // Atoms up to atom_cnt (no fewer than now), the new ones plain.
  void grow(int atom_cnt) {
    if (atom_cnt <= this->atom_cnt()) return;
    assumption.resize(atom_cnt, 0);
    contrary_of.resize(atom_cnt, -1);
  }
  // The count a file declared: atom_cnt() or more. Atoms from atom_cnt() on
  // are in no line, so each is like the last held one, which is in none.
  int declared_cnt() const { return declared < atom_cnt() ? atom_cnt() : declared; }
  void set_declared(int count) { declared = count; }
  void add_assumption(atom_t a) { assumption[a] = 1; }
  void set_contrary(atom_t a, atom_t c) { contrary_of[a] = c; }
  // Repeated body atoms are kept once; a repeated rule stays a second rule.
  void add_rule(atom_t head, const atom_t* body, int size);

  int atom_cnt() const { return static_cast<int>(assumption.size()); }
  bool is_assumption(atom_t a) const { return assumption[a] != 0; }
  // The contrary of assumption a; -1 when it has none (it is never attacked).
  atom_t contrary(atom_t a) const { return contrary_of[a]; }
  // The assumptions, ascending.
  std::vector<atom_t> assumptions() const;

  int rule_cnt() const { return static_cast<int>(heads.size()); }
  atom_t head(int r) const { return heads[r]; }
  const atom_t* body_begin(int r) const { return bodies.data() + body_off[r]; }
  const atom_t* body_end(int r) const { return bodies.data() + body_off[r + 1]; }
  int body_size(int r) const { return body_off[r + 1] - body_off[r]; }

 private:
  std::vector<char> assumption;
  std::vector<atom_t> contrary_of;
  std::vector<atom_t> heads;
  std::vector<int> body_off = std::vector<int>(1, 0);  // rule r: bodies[body_off[r] .. body_off[r+1])
  std::vector<atom_t> bodies;
  int declared = 0;
};

// Th(S) by forward chaining: each rule counts its body atoms not yet
// derived, so one derivation is linear in the size of the rules. Built once
// per framework, reused for every set.
class AbaDerivation {
 public:
  explicit AbaDerivation(const ABAF& f);

  // derived[p] = 1 exactly for the atoms of Th(S), S being the assumptions
  // a with in[a] != 0 (in has one entry per atom; other atoms are ignored).
  void derive(const std::vector<char>& in, std::vector<char>& derived);

  const ABAF& framework;

 private:
  std::vector<int> occ_off;  // rules with atom p in the body: occ[occ_off[p] .. occ_off[p+1])
  std::vector<int> occ;
  std::vector<int> missing;  // per rule, scratch
  std::vector<atom_t> work;
};

}  // namespace tarvind
