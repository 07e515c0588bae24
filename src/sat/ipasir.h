// The incremental SAT interface (IPASIR) the SAT engine is written against.
// Declared here so that any library defining these ten functions links in
// place of the default one.
#pragma once

extern "C" {
const char* ipasir_signature(void);
void* ipasir_init(void);
void ipasir_release(void* solver);
void ipasir_add(void* solver, int lit_or_zero);
void ipasir_assume(void* solver, int lit);
int ipasir_solve(void* solver);  // 10 satisfiable, 20 unsatisfiable, 0 interrupted
int ipasir_val(void* solver, int lit);
int ipasir_failed(void* solver, int lit);
void ipasir_set_terminate(void* solver, void* data, int (*terminate)(void* data));
void ipasir_set_learn(void* solver, void* data, int max_length,
                      void (*learn)(void* data, int* clause));
}
