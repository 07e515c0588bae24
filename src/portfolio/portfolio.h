// A race of differently configured solvers on one question, one thread
// each: CaDiCaL instances with other seeds, phases and modes (through the
// thread's SolverVariant), the stable walk where a stable extension answers,
// and the one-thread choice itself. The first to finish answers; the others
// end through their StopScope's flag (IPASIR's terminate callback, the
// search's and the walk's stop points), and every racer is joined before
// the call returns. A caller's own StopScope (a deadline) stops them all.
#pragma once

#include <memory>
#include <string>

#include "core/solver.h"
#include "core/task.h"
#include "fixed/sat_solver.h"

namespace tarvind {

// The racers' names, in start order, for `threads` threads on `task`
// (racer 0 is the one-thread choice).
std::string racer_names(Task task, int threads);

class PortfolioSolver : public Solver {
 public:
  // `first` is racer 0 (the engine one thread would use); null makes it a
  // SatSolver on `base`. The other racers are SAT engines on variants of
  // `base`, and the walk.
  PortfolioSolver(Semantics semantics, int threads, SatConfig base, std::unique_ptr<Solver> first);

  Answer extensions(const AttackRelation& ar, int max_cnt) override;
  Answer acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) override;
  // -a '*': racer 0 alone (its set-at-a-time loops share one instance).
  AllAnswers accepted(const AttackRelation& ar, bool sceptical) override;

  // The racer that answered the last call.
  const std::string& winner() const { return winner_; }

 private:
  Semantics semantics_;
  int threads_;
  SatConfig base_;
  std::unique_ptr<Solver> first_;
  std::string winner_;
};

// One question raced on `threads` threads with default engines (the
// library's and the deadline's entry).
Answer race_acceptance(const AttackRelation& ar, Semantics semantics, arg_t arg, bool sceptical,
                       int threads, SatConfig base = SatConfig());

}  // namespace tarvind
