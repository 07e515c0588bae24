/* The IPAFAIR incremental interface of tarvind, with C linkage.
 *
 * A solver holds one framework that changes between calls. Arguments are
 * positive 32-bit integers. The semantics (admissible, complete, preferred,
 * stable, semistable, stage, ideal; complete until set) applies to the next
 * solve calls. ipafair_assume adds an argument to the assumptions of the
 * next solve call only:
 *   ipafair_solve_cred:  some extension contains every assumed argument;
 *   ipafair_solve_skept: every extension contains every assumed argument.
 * Both return 10 (yes), 20 (no) or -1 (error). After a credulous yes or a
 * sceptical no, ipafair_val(arg) is arg when arg is in the extension that
 * shows the answer and -arg when it is not (0 otherwise, or for an unknown
 * argument), until the next change or solve.
 *
 * Adding an argument that exists, deleting one that does not, adding an
 * attack that exists or whose end is missing, deleting one that does not
 * exist, a non-positive argument and an unknown semantics put the solver in
 * the error state: every later solve returns -1. Assuming a missing
 * argument makes that one solve return -1.
 *
 * Changes are incremental: the solver keeps its SAT instances (one per base
 * semantics it has needed) across changes and queries; an edit adds a few
 * clauses, and an instance is made anew only when retired clauses outweigh
 * the live ones. A deleted argument's room goes to the next one added, so
 * memory and the cost of a solve follow the arguments present, not every
 * number ever given. A solver is used from one thread at a time; separate
 * solvers are independent.
 */
#ifndef TARVIND_IPAFAIR_H
#define TARVIND_IPAFAIR_H

#include <stdint.h>

/* What libtarvind.so exports; the rest of it is hidden. */
#ifndef IPAFAIR_API
#if defined(__GNUC__)
#define IPAFAIR_API __attribute__((visibility("default")))
#else
#define IPAFAIR_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum semantics { admissible, complete, preferred, stable, semistable, stage, ideal } semantics;

IPAFAIR_API const char* ipafair_signature(void);
IPAFAIR_API void* ipafair_init(void);
IPAFAIR_API void ipafair_release(void* solver);
IPAFAIR_API void ipafair_set_semantics(void* solver, semantics sem);
IPAFAIR_API void ipafair_add_argument(void* solver, int32_t arg);
IPAFAIR_API void ipafair_del_argument(void* solver, int32_t arg); /* and its attacks */
IPAFAIR_API void ipafair_add_attack(void* solver, int32_t source, int32_t target);
IPAFAIR_API void ipafair_del_attack(void* solver, int32_t source, int32_t target);
IPAFAIR_API void ipafair_assume(void* solver, int32_t arg);
IPAFAIR_API int ipafair_solve_cred(void* solver);
IPAFAIR_API int ipafair_solve_skept(void* solver);
IPAFAIR_API int32_t ipafair_val(void* solver, int32_t arg);

#ifdef __cplusplus
}
#endif

#endif
