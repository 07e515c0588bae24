// The IPAFAIR solver: argument numbers over the dynamic solver's slots, the
// error state, and the witness of the last answer. A deleted number's slot
// goes to the next number added, so that memory and the walks by slot
// follow the arguments present, not every number ever given.
#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/common.h"
#include "dynamic/dynamic_solver.h"
#include "model/stop.h"
#include "tarvind/tarvind.hpp"

namespace tarvind {

namespace {

std::string name_of(long long a) { return in_quotes(std::to_string(a)); }

// The reason a number cannot be an argument, or nothing.
std::string not_positive(long long a) {
  return a > 0 ? std::string() : "arguments are positive integers, not " + std::to_string(a);
}

// A file's name as an argument number; 0 when it is none ("01", "a", "-1").
long long number_named(const std::string& name) {
  if (name.empty() || name.size() > 18 || name[0] == '0') return 0;
  long long n = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

struct AFSolver::Impl {
  Impl(Sem s, OnError o) : sem(s), on_error(o) {}

  DynamicSolver solver;
  Sem sem;
  const OnError on_error;
  bool failed = false;
  std::string error;
  std::unordered_map<long long, int> slot_of;  // the present numbers
  std::vector<long long> number_of;  // by slot
  std::vector<long long> assumed;
  Answer last = NONE;
  bool has_witness = false;
  bool deferred = false;      // the witness is grown on first use
  std::vector<char> witness;  // by slot

  int slot(long long a) const {
    const auto it = slot_of.find(a);
    return it == slot_of.end() ? -1 : it->second;
  }
  bool present(long long a) const { return slot(a) >= 0; }
  // Adds `a`, which is not present.
  void add(long long a) {
    const int s = solver.vacant_slot();
    solver.add_argument(s);
    if (s >= static_cast<int>(number_of.size())) number_of.resize(s + 1);
    number_of[s] = a;
    slot_of[a] = s;
  }
  void remove(long long a) {
    const auto it = slot_of.find(a);
    solver.remove_argument(it->second);
    slot_of.erase(it);
  }
  void changed() {
    last = NONE;
    has_witness = deferred = false;
  }
  void keep(const extension_t& w) {
    witness.assign(solver.slots(), 0);
    for (int a : w) witness[a] = 1;
    has_witness = true;
  }
  // Under THROW only the bad call's own Error leaves; under STATE nothing
  // does, and any failure (a bad call, no memory) is the error state. An
  // Interrupted (the caller's stop scope) leaves in both, the solver usable.
  template <class F>
  bool guarded(F&& f) {
    if (on_error == OnError::THROW) {
      const std::string why = f();
      if (!why.empty()) throw Error(why);
      return true;
    }
    std::string why;
    try {
      why = f();
    } catch (const Interrupted&) {
      throw;  // a stop asked for by the caller, not a failure of the solver
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
      why = "unknown failure";
    }
    if (why.empty()) return true;
    failed = true;
    error = why;
    return false;
  }
  // `f` checks the call and makes it, or returns why it is bad.
  template <class F>
  void edit(F&& f) {
    changed();
    if (!failed) guarded(f);
  }
  std::string missing(long long a) const {
    return present(a) ? std::string() : "no argument " + name_of(a);
  }
  // The reason an attack's ends are bad, or nothing.
  std::string ends(long long from, long long to) const {
    for (const long long a : {from, to})
      if (const std::string why = not_positive(a); !why.empty()) return why;
    for (const long long a : {from, to})
      if (const std::string why = missing(a); !why.empty()) return why;
    return {};
  }
  bool has_attack(long long from, long long to) const {
    return solver.has_attack(slot(from), slot(to));
  }

  Answer solve(bool sceptical) {
    changed();
    std::vector<long long> asked;
    asked.swap(assumed);
    if (failed) return last = ERROR;
    // A missing assumption fails this solve only, so it is no bad edit.
    extension_t args;
    std::string why;
    for (const long long a : asked)
      if (why.empty()) why = not_positive(a);
    for (const long long a : asked)
      if (why.empty()) why = missing(a);
    if (!why.empty()) {
      if (on_error == OnError::THROW) throw Error(why);
      return last = ERROR;
    }
    for (const long long a : asked) args.push_back(slot(a));
    Answer answer = ERROR;
    guarded([&] {
      // Harnesses that only count answers never pay for growing a witness.
      const DynamicSolver::Result r = sceptical ? solver.sceptical(engine_semantics(sem), args, true)
                                                : solver.credulous(engine_semantics(sem), args, true);
      if (r.witness) keep(*r.witness);
      deferred = r.deferred;
      answer = r.yes ? YES : NO;
      return std::string();
    });
    return last = answer;
  }
  // False when growing the deferred witness failed.
  bool witness_ready() {
    if (!deferred) return true;
    // Interrupted, the witness stays deferred for the next call.
    const bool ok = guarded([&] {
      keep(solver.deferred_witness());
      return std::string();
    });
    deferred = false;
    return ok;
  }
};

AFSolver::AFSolver(Sem sem, OnError on_error) : impl(std::make_unique<Impl>(sem, on_error)) {
  engine_semantics(sem);  // an unknown value is no semantics to start from
}

AFSolver::~AFSolver() = default;
AFSolver::AFSolver(AFSolver&&) noexcept = default;
AFSolver& AFSolver::operator=(AFSolver&&) noexcept = default;

AFSolver AFSolver::from_file(const std::string& path, Sem sem, OnError on_error,
                             FileFormat format) {
  // IPAFAIR's files are ICCMA 2023 ones, often without an ending: a file
  // name without a dot (whatever its folders' names hold) is read as i23.
  const size_t base = path.find_last_of('/');
  if (format == FileFormat::AUTO && path.find('.', base == std::string::npos ? 0 : base + 1) == std::string::npos)
    format = FileFormat::I23;
  const AAF aaf = read_framework_file(path, format);
  AFSolver s(sem, on_error);
  Impl& x = *s.impl;
  std::vector<int> slot_of_id(aaf.arg_count());
  for (int i = 0; i < aaf.arg_count(); ++i) {
    const std::string name(aaf.name(i));
    const long long a = number_named(name);
    if (a == 0) throw Error(path + ": argument names are positive integers, not " + in_quotes(name));
    if (!x.present(a)) x.add(a);
    slot_of_id[i] = x.slot(a);
    if ((i & 4095) == 4095) stop_point();  // a large file takes seconds
  }
  std::size_t done = 0;
  for (const Attack& t : aaf.atts) {
    const int from = slot_of_id[t.active], to = slot_of_id[t.passive];
    if (!x.solver.has_attack(from, to)) x.solver.add_attack(from, to);
    if ((++done & 4095) == 0) stop_point();
  }
  return s;
}

void AFSolver::set_semantics(Sem sem) {
  impl->edit([&] {
    engine_semantics(sem);  // throws for a value no Sem has
    impl->sem = sem;
    return std::string();
  });
}

Sem AFSolver::semantics() const { return impl->sem; }

void AFSolver::add_argument(long long a) {
  impl->edit([&] {
    std::string why = not_positive(a);
    if (why.empty() && impl->present(a)) why = "argument " + name_of(a) + " exists already";
    if (why.empty()) impl->add(a);
    return why;
  });
}

void AFSolver::del_argument(long long a) {
  impl->edit([&] {
    std::string why = not_positive(a);
    if (why.empty()) why = impl->missing(a);
    if (why.empty()) impl->remove(a);
    return why;
  });
}

void AFSolver::add_attack(long long from, long long to) {
  impl->edit([&] {
    std::string why = impl->ends(from, to);
    if (why.empty() && impl->has_attack(from, to))
      why = "attack " + name_of(from) + " -> " + name_of(to) + " exists already";
    if (why.empty()) impl->solver.add_attack(impl->slot(from), impl->slot(to));
    return why;
  });
}

void AFSolver::del_attack(long long from, long long to) {
  impl->edit([&] {
    std::string why = impl->ends(from, to);
    if (why.empty() && !impl->has_attack(from, to))
      why = "no attack " + name_of(from) + " -> " + name_of(to);
    if (why.empty()) impl->solver.remove_attack(impl->slot(from), impl->slot(to));
    return why;
  });
}

void AFSolver::assume(long long a) {
  impl->guarded([&] {
    impl->assumed.push_back(a);
    return std::string();
  });
}

AFSolver::Answer AFSolver::solve_cred() { return impl->solve(false); }

AFSolver::Answer AFSolver::solve_skept() { return impl->solve(true); }

AFSolver::Answer AFSolver::solve_cred(const std::vector<long long>& assumptions) {
  for (const long long a : assumptions) assume(a);
  return solve_cred();
}

AFSolver::Answer AFSolver::solve_skept(const std::vector<long long>& assumptions) {
  for (const long long a : assumptions) assume(a);
  return solve_skept();
}

AFSolver::Answer AFSolver::last_answer() const { return impl->last; }

long long AFSolver::val(long long a) {
  if (!impl->witness_ready() || !impl->has_witness || !impl->present(a)) return 0;
  return impl->witness[impl->slot(a)] ? a : -a;
}

std::optional<std::vector<long long>> AFSolver::witness() {
  if (!impl->witness_ready() || !impl->has_witness) return std::nullopt;
  std::vector<long long> out;
  for (int s : impl->solver.arguments())
    if (impl->witness[s]) out.push_back(impl->number_of[s]);
  std::sort(out.begin(), out.end());
  return out;
}

bool AFSolver::failed() const { return impl->failed; }

const std::string& AFSolver::error() const { return impl->error; }

}  // namespace tarvind
