// The solver interface the driver calls for one task, and the four solvers.
#pragma once

#include <vector>

#include "model/AAF.h"
#include "model/Pred.h"
#include "model/collector.h"
#include "model/messages.h"
#include "heuristics/heuristic.h"

class Solver {
 public:
  virtual ~Solver() = default;
  // Extensions in search order; max_cnt 0 means all.
  virtual std::vector<extension_t> enum_exts(const AttackRelation& ar, Pred& pred,
                                             int max_cnt) = 0;
  virtual bool justify(AAF& aaf, const AttackRelation& ar, arg_t arg, bool sceptical,
                       Pred& prediction) = 0;

  // What the calls so far had to say (statistics lines), for the driver to
  // print before the answer; the driver clears it after printing.
  Messages notes;

  // An extension of the asked semantics that shows the last justify answer
  // (credulous YES: one containing the argument; sceptical NO: one without
  // it), when the solver kept one.
  bool has_witness = false;
  extension_t witness;
};

// IN: the unattacked arguments, the members of `seed` and what they defend,
// repeatedly; OUT: what those attack; UNDEC: the rest. Without a seed the
// grounded labelling; seeded with an admissible set, the least complete
// extension containing it. Linear in arguments plus attacks.
labelling_t grounded_labelling(const AttackRelation& ar, const extension_t& seed = {});

class GroundedSolver : public Solver {
 public:
  GroundedSolver() = default;
  extension_t find_ext(const AttackRelation& ar);
  std::vector<extension_t> enum_exts(const AttackRelation& ar, Pred& pred, int max_cnt) override;
  bool justify(AAF& aaf, const AttackRelation& ar, arg_t arg, bool sceptical,
               Pred& prediction) override;
};

class CompleteSolver : public Solver {
 public:
  explicit CompleteSolver(Heuristic& order) : heuristic(order) {}
  std::vector<extension_t> enum_exts(const AttackRelation& ar, Pred& pred, int max_cnt) override;
  bool justify(AAF& aaf, const AttackRelation& ar, arg_t arg, bool sceptical,
               Pred& prediction) override;

 private:
  Heuristic& heuristic;
};

class PreferredSolver : public Solver {
 public:
  explicit PreferredSolver(Heuristic& order) : heuristic(order) {}
  std::vector<extension_t> enum_exts(const AttackRelation& ar, Pred& pred, int max_cnt) override;
  bool justify(AAF& aaf, const AttackRelation& ar, arg_t arg, bool sceptical,
               Pred& prediction) override;

 private:
  Heuristic& heuristic;
};

class StableSolver : public Solver {
 public:
  explicit StableSolver(Heuristic& order) : heuristic(order) {}
  std::vector<extension_t> enum_exts(const AttackRelation& ar, Pred& pred, int max_cnt) override;
  bool justify(AAF& aaf, const AttackRelation& ar, arg_t arg, bool sceptical,
               Pred& prediction) override;

 private:
  Heuristic& heuristic;
};
