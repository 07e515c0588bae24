/* IPASIR over PicoSAT (Debian's picosat package: picosat/picosat.h and
 * libpicosat), so that tarvind builds and runs on a second real solver:
 *
 *   cmake -S ipasir/picosat -B build-picosat && cmake --build build-picosat
 *   cmake -S . -B build-pico -DTARVIND_IPASIR_LIB=$PWD/build-picosat/libipasir_picosat.a \
 *     -DTARVIND_IPASIR_EXTRA_LIBS=picosat
 *
 * PicoSAT reports no learned clauses, so ipasir_set_learn only records the
 * callback: conflict budgets counted through it never run out, and each
 * solve runs to an answer or until the terminate callback asks to stop.
 */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <picosat/picosat.h>

typedef struct Solver {
  PicoSAT* ps;
  int max_var; /* the largest variable added or assumed */
  int* assumed; /* the assumptions of the coming solve */
  int assumed_cnt, assumed_cap;
  int (*terminate)(void*);
  void* terminate_data;
} Solver;

static int interrupted(void* data) {
  const Solver* s = (const Solver*)data;
  return s->terminate && s->terminate(s->terminate_data);
}

static void seen(Solver* s, int lit) {
  const int v = lit < 0 ? -lit : lit;
  if (v > s->max_var) s->max_var = v;
}

/* Whether `lit` names a variable PicoSAT knows (it aborts on others). */
static int known(const Solver* s, int lit) {
  return lit != 0 && lit != INT_MIN && (lit < 0 ? -lit : lit) <= s->max_var;
}

const char* ipasir_signature(void) {
  static char text[64];
  if (!text[0]) snprintf(text, sizeof text, "picosat-%s", picosat_version());
  return text;
}

void* ipasir_init(void) {
  Solver* s = (Solver*)calloc(1, sizeof *s);
  if (!s) return NULL;
  s->ps = picosat_init();
  if (!s->ps) {
    free(s);
    return NULL;
  }
  picosat_set_interrupt(s->ps, s, interrupted);
  return s;
}

void ipasir_release(void* solver) {
  Solver* s = (Solver*)solver;
  if (!s) return;
  picosat_reset(s->ps);
  free(s->assumed);
  free(s);
}

void ipasir_add(void* solver, int lit) {
  Solver* s = (Solver*)solver;
  seen(s, lit);
  picosat_add(s->ps, lit);
}

void ipasir_assume(void* solver, int lit) {
  Solver* s = (Solver*)solver;
  if (s->assumed_cnt == s->assumed_cap) {
    const int cap = s->assumed_cap ? 2 * s->assumed_cap : 64;
    int* more = (int*)realloc(s->assumed, (size_t)cap * sizeof *more);
    if (!more) abort();
    s->assumed = more;
    s->assumed_cap = cap;
  }
  s->assumed[s->assumed_cnt++] = lit;
  seen(s, lit);
  picosat_assume(s->ps, lit);
}

int ipasir_solve(void* solver) {
  Solver* s = (Solver*)solver;
  /* Variables only assumed so far must exist before the search. */
  if (picosat_variables(s->ps) < s->max_var) picosat_adjust(s->ps, s->max_var);
  const int r = picosat_sat(s->ps, -1);
  /* PicoSAT keeps the phase an assumption gave its variable, so a solve
   * without that assumption would first try it again: an activation
   * literal no longer assumed would switch its clauses back on, and a hard
   * part left behind would be searched in full. Such a variable is tried
   * the other way first. */
  for (int i = 0; i < s->assumed_cnt; ++i) {
    const int lit = s->assumed[i];
    picosat_set_default_phase_lit(s->ps, lit < 0 ? -lit : lit, lit > 0 ? -1 : 1);
  }
  s->assumed_cnt = 0;
  return r;
}

int ipasir_val(void* solver, int lit) {
  Solver* s = (Solver*)solver;
  if (!known(s, lit) || picosat_res(s->ps) != PICOSAT_SATISFIABLE) return -lit;
  return picosat_deref(s->ps, lit) > 0 ? lit : -lit;
}

int ipasir_failed(void* solver, int lit) {
  Solver* s = (Solver*)solver;
  if (!known(s, lit) || picosat_res(s->ps) != PICOSAT_UNSATISFIABLE) return 0;
  return picosat_failed_assumption(s->ps, lit) != 0;
}

void ipasir_set_terminate(void* solver, void* data, int (*terminate)(void*)) {
  Solver* s = (Solver*)solver;
  s->terminate = terminate;
  s->terminate_data = data;
}

void ipasir_set_learn(void* solver, void* data, int max_length, void (*learn)(void*, int*)) {
  (void)solver;
  (void)data;
  (void)max_length;
  (void)learn;
}
