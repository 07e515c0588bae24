// IPASIR calls, constant-literal folding and the counters of one instance.
#include "sat/sat_instance.h"

#include <cstdlib>
#include <new>

#include "model/stop.h"
#include "sat/ipasir.h"

#ifdef TARVIND_CADICAL
#include <ccadical.h>
#endif

namespace tarvind {

namespace {
thread_local SolverVariant thread_variant;
}

void set_thread_variant(const SolverVariant& v) { thread_variant = v; }

SatInstance::SatInstance(bool count_conflicts) : s(ipasir_init()) {
  if (!s) throw std::bad_alloc();
#ifdef TARVIND_CADICAL
  CCaDiCaL* c = static_cast<CCaDiCaL*>(s);
  const SolverVariant& v = thread_variant;
  const struct {
    const char* name;
    int value;
  } options[] = {{"seed", v.seed}, {"phase", v.phase}, {"target", v.target},
                 {"stabilizeonly", v.stabilize_only}, {"elim", v.elim}};
  for (const auto& o : options)
    if (o.value >= 0) ccadical_set_option(c, o.name, o.value);
  // CaDiCaL remarks on standard output (its lucky tries under other phases,
  // a clause added once the solver has refuted the formula at its root, in
  // an instance asked again), which holds the answers alone.
  ccadical_set_option(c, "quiet", 1);
#endif
  if (count_conflicts) count();
  ipasir_set_terminate(s, this, &SatInstance::on_terminate);
}

void SatInstance::tune_for_many_calls() {
#ifdef TARVIND_CADICAL
  CCaDiCaL* c = static_cast<CCaDiCaL*>(s);
  ccadical_set_option(c, "inprocessing", 0);
  ccadical_set_option(c, "chrono", 0);
#endif
}

void SatInstance::keep_target_phases() {
#ifdef TARVIND_CADICAL
  ccadical_set_option(static_cast<CCaDiCaL*>(s), "target", 2);
#endif
}

void SatInstance::stay_stable(bool eliminate) {
#ifdef TARVIND_CADICAL
  CCaDiCaL* c = static_cast<CCaDiCaL*>(s);
  ccadical_set_option(c, "stabilizeonly", 1);
  if (!eliminate) ccadical_set_option(c, "elim", 0);
#else
  (void)eliminate;
#endif
}

void SatInstance::reserve_vars(int count) {
  // A satisfied clause on the last variable makes the solver size its
  // tables for it; counted as no clause of ours.
  if (count <= 0) return;
  const int last = var_cnt + count;
  ipasir_add(s, last);
  ipasir_add(s, -last);
  ipasir_add(s, 0);
}

void SatInstance::count() {
  ipasir_set_learn(s, this, INT_MAX, &SatInstance::on_learn);
  counting = true;
}

// A conflict limit, or this thread's stop scope (a deadline, Ctrl-C, a
// portfolio's winner).
int SatInstance::on_terminate(void* data) {
  const SatInstance* me = static_cast<SatInstance*>(data);
  return (me->stop_at >= 0 && me->learned_cnt >= me->stop_at) || stop_requested();
}

SatInstance::~SatInstance() { ipasir_release(s); }

void SatInstance::on_learn(void* data, int*) { ++static_cast<SatInstance*>(data)->learned_cnt; }

const char* SatInstance::signature() const { return ipasir_signature(); }

// A clause false under the units added so far makes the formula
// unsatisfiable. It is kept from the solver, which may remark on it on
// standard output, and every later call answers unsatisfiable.
void SatInstance::end_clause() {
  bool satisfied = false, falsified = true, unit = true;
  int first = 0;
  for (int l : buf) {
    if (l == TRUE_LIT) satisfied = true;
    if (is_const(l)) continue;
    if (!first) first = l;
    unit = unit && l == first;
    falsified = falsified && unit_value(l) < 0;
  }
  if (!satisfied && falsified) {
    inconsistent = true;
  } else if (!satisfied && !inconsistent) {
    if (unit && first) unit_val[std::abs(first)] = first > 0 ? 1 : -1;
    for (int l : buf)
      if (l != FALSE_LIT) ipasir_add(s, l);
    ipasir_add(s, 0);
    ++clause_cnt;
  }
  buf.clear();
}

int SatInstance::unit_value(int l) const {
  const int v = std::abs(l);
  if (v >= static_cast<int>(unit_val.size())) return 0;
  return l > 0 ? unit_val[v] : -unit_val[v];
}

void SatInstance::assume(int l) {
  if (l == FALSE_LIT) assumed_false = true;
  else if (l != TRUE_LIT) assumptions.push_back(l);
}

// Assumptions are held back until the call so that a FALSE_LIT among them
// answers without the solver, and all are dropped after every call, as
// IPASIR does.
bool SatInstance::solve() { return run(-1) == 10; }

int SatInstance::solve_limited(std::int64_t conflicts) { return run(conflicts); }

int SatInstance::run(std::int64_t conflict_limit) {
  ++call_cnt;
  const bool hopeless = assumed_false || inconsistent;
  assumed_false = false;
  refuted_here = hopeless;
  if (hopeless) {
    assumptions.clear();
    return 20;
  }
  for (int l : assumptions) ipasir_assume(s, l);
  assumptions.clear();
  if (conflict_limit >= 0 && !counting) count();
  stop_at = conflict_limit < 0 ? -1 : learned_cnt + conflict_limit;
  const auto t0 = std::chrono::steady_clock::now();
  const int r = ipasir_solve(s);
  solve_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  stop_at = -1;
  if (r == 0) stop_point();  // unwinds when the stop scope ended the call
  return r;
}

// A call the units or a FALSE_LIT assumption refuted never reached the
// solver: every assumption counts as needed then.
bool SatInstance::failed(int l) const {
  if (refuted_here) return true;
  if (is_const(l)) return l == FALSE_LIT;
  return ipasir_failed(s, l) != 0;
}

bool SatInstance::val(int l) const {
  if (l == TRUE_LIT) return true;
  if (l == FALSE_LIT) return false;
  return ipasir_val(s, l) > 0;
}

}  // namespace tarvind
