// The IPAFAIR face: argument numbers over the dynamic solver's slots, the
// error state, and the witness of the last answer. Nothing escapes as an
// exception: a failing call puts the solver in the error state.
#include "ipafair.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "dynamic/dynamic_solver.h"
#include "tarvind/version.h"

namespace tarvind {

namespace {

struct Session {
  DynamicSolver solver;
  Semantics sem = Semantics::CO;
  bool error = false;
  std::unordered_map<int32_t, int> slot_of;
  std::vector<int32_t> assumed;
  bool has_witness = false;
  bool deferred = false;  // the witness is grown on the first val
  std::vector<char> witness;  // by slot

  int slot(int32_t a) const {
    const auto it = slot_of.find(a);
    return it == slot_of.end() ? -1 : it->second;
  }
  bool present(int32_t a) const {
    const int s = slot(a);
    return s >= 0 && solver.has_argument(s);
  }
  void changed() { has_witness = deferred = false; }
  void keep(const DynamicSolver::Args& w) {
    witness.assign(solver.slots(), 0);
    for (int a : w) witness[a] = 1;
    has_witness = true;
  }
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
    // Harnesses that only count answers never pay for growing a witness.
    const DynamicSolver::Result r = sceptical ? x.solver.sceptical(x.sem, args, true)
                                              : x.solver.credulous(x.sem, args, true);
    if (r.witness) x.keep(*r.witness);
    x.deferred = r.deferred;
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

const char* ipafair_signature(void) { return "tarvind-" TARVIND_VERSION_SHORT " (SAT engine on CaDiCaL)"; }

void* ipafair_init(void) { return new (std::nothrow) Session(); }

void ipafair_release(void* s) { delete of(s); }

void ipafair_set_semantics(void* s, semantics sem) {
  static const Semantics BY_CODE[] = {Semantics::AD,  Semantics::CO,  Semantics::PR, Semantics::ST,
                                      Semantics::SST, Semantics::STG, Semantics::ID};
  // A C caller may pass any int: read the bits, as loading a value outside
  // the enumerators' range is undefined in C++.
  std::underlying_type_t<semantics> raw;
  std::memcpy(&raw, &sem, sizeof raw);
  const long long i = static_cast<long long>(raw);
  edit(s, [&](Session& x) {
    if (i < 0 || i >= static_cast<long long>(sizeof BY_CODE / sizeof BY_CODE[0])) return false;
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
  Session& x = *of(s);
  if (x.deferred) {
    x.deferred = false;
    try {
      x.keep(x.solver.deferred_witness());
    } catch (...) {
      x.error = true;
      return 0;
    }
  }
  if (!x.has_witness || !x.present(a)) return 0;
  return x.witness[x.slot(a)] ? a : -a;
}

}  // extern "C"
