// One IPASIR solver instance with constant literals and counters. Literals
// TRUE_LIT and FALSE_LIT stand for fixed truth values: clauses holding TRUE_LIT
// are dropped, FALSE_LIT is left out of clauses, and assuming FALSE_LIT makes
// the next solve unsatisfiable without asking the solver. Encodings can thus
// treat arguments the grounded labelling decided like any other.
#pragma once

#include <chrono>
#include <climits>
#include <cstdint>
#include <vector>

namespace tarvind {

constexpr int TRUE_LIT = INT_MAX;
constexpr int FALSE_LIT = -INT_MAX;

inline bool is_const(int lit) { return lit == TRUE_LIT || lit == FALSE_LIT; }

// CaDiCaL options that every instance made on this thread takes before its
// first clause: a portfolio racer's own configuration. -1 leaves an option
// at its default (and the instance's own tuning calls still apply after
// it). Ignored by other IPASIR solvers.
struct SolverVariant {
  int seed = -1;
  int phase = -1;   // the initial phase, 1 true (CaDiCaL's default) or 0
  int target = -1;  // target phases: 0 off, 1 when stabilising, 2 always
  int stabilize_only = -1;
  int elim = -1;
};
// This thread's variant, for the instances it makes from now on.
void set_thread_variant(const SolverVariant& v);

class SatInstance {
 public:
  // count_conflicts: count learned clauses through the learn callback (every
  // learned clause is copied out, so only for statistics).
  explicit SatInstance(bool count_conflicts = false);
  ~SatInstance();
  SatInstance(const SatInstance&) = delete;
  SatInstance& operator=(const SatInstance&) = delete;

  int new_var() {
    unit_val.push_back(0);
    return ++var_cnt;
  }

  // Room for `count` more variables at once: CaDiCaL doubles its per-variable
  // arrays whenever a new one is first seen, so a million variables made one
  // by one can leave most of a million slots unused. Before their clauses.
  void reserve_vars(int count);

  // Clause building: literals, then end_clause().
  void lit(int l) { buf.push_back(l); }
  void end_clause();
  void clause(int a) { lit(a); end_clause(); }
  void clause(int a, int b) { lit(a); lit(b); end_clause(); }
  void clause(int a, int b, int c) { lit(a); lit(b); lit(c); end_clause(); }

  // Many short calls on one instance (the library's): there, CaDiCaL's
  // inprocessing and chronological backtracking cost more than they win
  // (about 10% of the dynamic workload). Before the first clause; a no-op on
  // other IPASIR solvers.
  void tune_for_many_calls();
  // CaDiCaL's target phases in focused mode too, not only when stabilising.
  // Before the first clause; a no-op on other IPASIR solvers.
  void keep_target_phases();
  // CaDiCaL in stable mode only, and without variable elimination unless
  // `eliminate`. Before the first clause; a no-op on other IPASIR solvers.
  void stay_stable(bool eliminate);

  void assume(int l);
  // Those assumed since the last call, and dropping them.
  const std::vector<int>& assumed() const { return assumptions; }
  void drop_assumptions() {
    assumptions.clear();
    assumed_false = false;
  }
  bool solve();  // true: satisfiable; the model is read with val
  // Stops after about `conflicts` more conflicts (counted through the learn
  // callback, which the first such call turns on): 10 satisfiable,
  // 20 unsatisfiable, 0 stopped. Assumptions are dropped either way.
  // Either call throws Interrupted when this thread's StopScope ends it.
  int solve_limited(std::int64_t conflicts);
  bool val(int l) const;  // in the last model
  // After an unsatisfiable call: the assumption `l` was needed to refute it.
  bool failed(int l) const;

  int vars() const { return var_cnt; }
  std::int64_t clauses() const { return clause_cnt; }
  std::int64_t calls() const { return call_cnt; }
  std::int64_t conflicts() const { return learned_cnt; }
  double solve_seconds() const { return solve_s; }
  const char* signature() const;

 private:
  static void on_learn(void* data, int* clause);
  static int on_terminate(void* data);
  int run(std::int64_t conflict_limit);
  void count();
  int unit_value(int l) const;  // 1 or -1 when a unit clause fixed it, else 0

  void* s;
  std::vector<int> buf;
  std::vector<int> assumptions;
  int var_cnt = 0;
  bool assumed_false = false;
  bool inconsistent = false;          // a clause was false under the units
  bool refuted_here = false;          // the last call answered without the solver
  std::vector<signed char> unit_val{0};  // per variable, from unit clauses
  std::int64_t clause_cnt = 0, call_cnt = 0, learned_cnt = 0;
  std::int64_t stop_at = -1;  // learned_cnt at which a limited call stops
  bool counting = false;
  double solve_s = 0;
};

// An activation literal for one scope: clauses built with -lit() hold only
// while lit() is assumed, and leaving the scope retires them for good with
// the unit clause -lit().
class ScopedActivation {
 public:
  explicit ScopedActivation(SatInstance& sat) : sat_(sat), lit_(sat.new_var()) {}
  ~ScopedActivation() { sat_.clause(-lit_); }
  ScopedActivation(const ScopedActivation&) = delete;
  ScopedActivation& operator=(const ScopedActivation&) = delete;

  int lit() const { return lit_; }

 private:
  SatInstance& sat_;
  const int lit_;
};

}  // namespace tarvind
