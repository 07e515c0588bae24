// The labelling search's solvers: complete, preferred and stable, each
// ordered by a heuristic it holds by reference.
#pragma once

#include "core/grounded.h"
#include "core/solver.h"
#include "heuristics/heuristic.h"
#include "model/AAF.h"

namespace tarvind {

// Sceptical acceptance is read off the grounded labelling without a search, so the heuristic
// steers only enumeration and credulous queries.
class CompleteSolver : public Solver {
 public:
  explicit CompleteSolver(Heuristic& order) : heuristic(order) {}
  Answer extensions(const AttackRelation& ar, int max_cnt) override;
  Answer acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) override;

 private:
  // Not owned: the object passed to the constructor must outlive the solver.
  Heuristic& heuristic;
};

// Runs the complete search, which tries IN first, and drops each labelling whose IN set lies
// within one already passed on.
class PreferredSolver : public Solver {
 public:
  explicit PreferredSolver(Heuristic& order) : heuristic(order) {}
  Answer extensions(const AttackRelation& ar, int max_cnt) override;
  Answer acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) override;

 private:
  Heuristic& heuristic;
};

class StableSolver : public Solver {
 public:
  explicit StableSolver(Heuristic& order) : heuristic(order) {}
  Answer extensions(const AttackRelation& ar, int max_cnt) override;
  // A sceptical query fixes arg OUT and looks for a counterexample; a credulous one fixes it IN.
  Answer acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) override;

 private:
  Heuristic& heuristic;
};

}  // namespace tarvind
