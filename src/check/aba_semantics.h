// Flat ABA for the checker, by the definitions and without a SAT call:
// derivation, the semantics of a set of assumptions, the grounded
// extension; and its own copy of the canonical ABA encoder, clause for
// clause the one tarvind writes (see aba_semantics.cpp for the layout).
#pragma once

#include <string>
#include <vector>

#include "check/cnf.h"
#include "model/aba.h"

namespace tarvind {

class AbaModel {
 public:
  explicit AbaModel(const ABAF& f);

  // Th(s) as a flag per atom.
  std::vector<char> theory(const extension_t& s) const;
  // Empty when the assumptions `s` are admissible, complete or stable as
  // `base` says; else what breaks it.
  std::string violation(Base base, const extension_t& s) const;
  // The least complete extension, by iterating defence from nothing.
  extension_t grounded() const;

  Formula formula(Base base) const;
  // Over the assumptions.
  void strictly_above(Formula& f, const extension_t& e) const;
  void outside_each(Formula& f, const std::vector<extension_t>& es) const;
  void unlike_each(Formula& f, const std::vector<extension_t>& es) const;

  const ABAF& fw;

 private:
  bool attacked(const std::vector<char>& th, int a) const { return fw.contrary(a) >= 0 && th[fw.contrary(a)]; }
  // The assumptions whose contrary `th` lacks.
  extension_t unattacked(const std::vector<char>& th) const;
  void derivation(Formula& f, int first) const;

  std::vector<int> assumptions;
  std::vector<int> loop;      // per atom: its cyclic part, or -1
  std::vector<int> loop_size; // per cyclic part: its atoms
};

}  // namespace tarvind
