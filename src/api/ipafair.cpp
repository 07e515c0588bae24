// The IPAFAIR face: argument numbers over the dynamic solver's slots, the
// error state, and the witness of the last answer. Nothing escapes as an
// exception: a failing call puts the solver in the error state.
#include "ipafair.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "sat/dynamic_solver.h"

namespace tarvind {

namespace {

struct Session {
  DynamicSolver solver;
  Semantics sem = Semantics::CO;
  bool error = false;
  std::unordered_map<int32_t, int> slot_of;
  std::vector<int32_t> assumed;
  bool has_witness = false;
  std::vector<char> witness;  // by slot

  int slot(int32_t a) const {
    const auto it = slot_of.find(a);
    return it == slot_of.end() ? -1 : it->second;
  }
  bool present(int32_t a) const {
    const int s = slot(a);
    return s >= 0 && solver.has_argument(s);
  }
  void changed() { has_witness = false; }
};

Session* of(void* s) { return static_cast<Session*>(s); }

// Runs an edit; any failure (a bad edit, no memory) is the error state.
template <class F>
void edit(void* s, F&& f) {
  Session& x = *of(s);
  x.changed();
  if (x.error) return;
  try {
    if (!f(x)) x.error = true;
  } catch (...) {
    x.error = true;
  }
}

int solve(void* s, bool sceptical) {
  Session& x = *of(s);
  x.changed();
  std::vector<int32_t> assumed;
  assumed.swap(x.assumed);
  if (x.error) return -1;
  try {
    DynamicSolver::Args args;
    for (int32_t a : assumed) {
      if (!x.present(a)) return -1;
      args.push_back(x.slot(a));
    }
    const DynamicSolver::Result r =
        sceptical ? x.solver.sceptical(x.sem, args) : x.solver.credulous(x.sem, args);
    if (r.witness) {
      x.witness.assign(x.solver.slots(), 0);
      for (int a : *r.witness) x.witness[a] = 1;
      x.has_witness = true;
    }
    return r.yes ? 10 : 20;
  } catch (...) {
    x.error = true;
    return -1;
  }
}

}  // namespace

}  // namespace tarvind

using namespace tarvind;

extern "C" {

const char* ipafair_signature(void) { return "tarvind-0.2 (SAT engine on CaDiCaL)"; }

void* ipafair_init(void) { return new (std::nothrow) Session(); }

void ipafair_release(void* s) { delete of(s); }

void ipafair_set_semantics(void* s, semantics sem) {
  static const Semantics BY_CODE[] = {Semantics::AD,  Semantics::CO,  Semantics::PR, Semantics::ST,
                                      Semantics::SST, Semantics::STG, Semantics::ID};
  // Read as the int a caller (ctypes, say) passed: a value outside the enum
  // must not be loaded as one.
  int i = -1;
  static_assert(sizeof sem <= sizeof i, "the semantics code fits an int");
  std::memcpy(&i, &sem, sizeof sem);
  edit(s, [&](Session& x) {
    if (i < 0 || i >= static_cast<int>(sizeof BY_CODE / sizeof BY_CODE[0])) return false;
    x.sem = BY_CODE[i];
    return true;
  });
}

void ipafair_add_argument(void* s, int32_t a) {
  edit(s, [&](Session& x) {
    if (a <= 0 || x.present(a)) return false;
    int slot = x.slot(a);
    if (slot < 0) {
      slot = static_cast<int>(x.slot_of.size());
      x.slot_of.emplace(a, slot);
    }
    x.solver.add_argument(slot);
    return true;
  });
}

void ipafair_del_argument(void* s, int32_t a) {
  edit(s, [&](Session& x) {
    if (!x.present(a)) return false;
    x.solver.remove_argument(x.slot(a));
    return true;
  });
}

void ipafair_add_attack(void* s, int32_t from, int32_t to) {
  edit(s, [&](Session& x) {
    if (!x.present(from) || !x.present(to) || x.solver.has_attack(x.slot(from), x.slot(to)))
      return false;
    x.solver.add_attack(x.slot(from), x.slot(to));
    return true;
  });
}

void ipafair_del_attack(void* s, int32_t from, int32_t to) {
  edit(s, [&](Session& x) {
    if (!x.present(from) || !x.present(to) || !x.solver.has_attack(x.slot(from), x.slot(to)))
      return false;
    x.solver.remove_attack(x.slot(from), x.slot(to));
    return true;
  });
}

void ipafair_assume(void* s, int32_t a) { of(s)->assumed.push_back(a); }

int ipafair_solve_cred(void* s) { return solve(s, false); }

int ipafair_solve_skept(void* s) { return solve(s, true); }

int32_t ipafair_val(void* s, int32_t a) {
  const Session& x = *of(s);
  if (!x.has_witness || !x.present(a)) return 0;
  return x.witness[x.slot(a)] ? a : -a;
}

}  // extern "C"
