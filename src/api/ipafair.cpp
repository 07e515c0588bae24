// The IPAFAIR face: each C function is one call of tarvind::AFSolver, which
// keeps the error state, so nothing escapes as an exception.
#include "ipafair.h"

#include <cstring>
#include <string>
#include <new>
#include <type_traits>

#include "sat/ipasir.h"
#include "tarvind/tarvind.hpp"
#include "tarvind/version.h"

namespace {

using tarvind::AFSolver;

AFSolver& of(void* s) { return *static_cast<AFSolver*>(s); }

tarvind::Sem sem_of(semantics sem) {
  static const tarvind::Sem BY_CODE[] = {tarvind::Sem::AD,  tarvind::Sem::CO,  tarvind::Sem::PR,
                                         tarvind::Sem::ST,  tarvind::Sem::SST, tarvind::Sem::STG,
                                         tarvind::Sem::ID};
  // A C caller may pass any int: read the bits, as loading a value outside
  // the enumerators' range is undefined in C++.
  std::underlying_type_t<semantics> raw;
  std::memcpy(&raw, &sem, sizeof raw);
  const long long i = static_cast<long long>(raw);
  if (i < 0 || i >= static_cast<long long>(sizeof BY_CODE / sizeof BY_CODE[0]))
    return static_cast<tarvind::Sem>(-1);  // no Sem: the solver's error state
  return BY_CODE[i];
}

}  // namespace

extern "C" {

#ifdef TARVIND_CADICAL
const char* ipafair_signature(void) { return "tarvind-" TARVIND_VERSION_SHORT " (SAT engine on CaDiCaL)"; }
#else
// Built on another IPASIR library: named by its own signature.
const char* ipafair_signature(void) {
  static const std::string text =
      std::string("tarvind-" TARVIND_VERSION_SHORT " (SAT engine on ") + ipasir_signature() + ")";
  return text.c_str();
}
#endif

void* ipafair_init(void) {
  try {
    return new AFSolver();
  } catch (...) {
    return nullptr;
  }
}

void ipafair_release(void* s) { delete static_cast<AFSolver*>(s); }

void ipafair_set_semantics(void* s, semantics sem) { of(s).set_semantics(sem_of(sem)); }

void ipafair_add_argument(void* s, int32_t a) { of(s).add_argument(a); }

void ipafair_del_argument(void* s, int32_t a) { of(s).del_argument(a); }

void ipafair_add_attack(void* s, int32_t from, int32_t to) { of(s).add_attack(from, to); }

void ipafair_del_attack(void* s, int32_t from, int32_t to) { of(s).del_attack(from, to); }

void ipafair_assume(void* s, int32_t a) { of(s).assume(a); }

int ipafair_solve_cred(void* s) { return of(s).solve_cred(); }

int ipafair_solve_skept(void* s) { return of(s).solve_skept(); }

// The solver holds only arguments the caller gave as int32_t.
int32_t ipafair_val(void* s, int32_t a) { return static_cast<int32_t>(of(s).val(a)); }

}  // extern "C"
