// What the extension's source files share: the semantics codes as the
// module takes them, and the registration of the classes defined apart.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "long_call.h"
#include "names.h"
#include "tarvind/tarvind.hpp"

// Codes in any letter case, as on the command line.
inline tarvind::Sem sem_of(std::string code) {
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tarvind::sem_named(code);
}

// The queries of a Framework or an AbaFramework (P: the binding's struct,
// Names with the C++ framework in `fw`), shared by the methods and the
// module's functions: arguments converted with the lock, the call made
// without it, the answer converted with it.
namespace queries {

namespace py = pybind11;
using long_call::Timeout;

template <class P>
py::object some_extension(P& af, const std::string& sem, const Timeout& timeout) {
  const tarvind::Sem s = sem_of(sem);
  const auto e = long_call::run(timeout, [&] { return af.fw.some_extension(s); });
  return e ? py::object(af.as_set(*e)) : py::none();
}

template <class P>
py::list extensions(P& af, const std::string& sem, int max_count, const Timeout& timeout) {
  const tarvind::Sem s = sem_of(sem);
  const auto exts = long_call::run(timeout, [&] { return af.fw.extensions(s, max_count); });
  py::list out;
  for (const auto& e : exts) out.append(af.as_set(e));
  return out;
}

template <class P>
py::tuple verdict(P& af, bool sceptical, const py::object& arg, const std::string& sem,
                  const Timeout& timeout) {
  const tarvind::Sem s = sem_of(sem);
  const std::vector<std::string> ks = af.keys(arg);
  return af.verdict(long_call::run(
      timeout, [&] { return sceptical ? af.fw.sceptical(ks, s) : af.fw.credulous(ks, s); }));
}

template <class P>
py::dict accepted(P& af, const std::string& sem, const std::string& mode, const Timeout& timeout) {
  const tarvind::Sem s = sem_of(sem);
  const tarvind::Acceptance m = names::acceptance_named(mode);
  const auto verdicts = long_call::run(timeout, [&] { return af.fw.accepted(s, m); });
  py::dict out;
  for (const auto& [k, yes] : verdicts) out[af.object(k)] = yes;
  return out;
}

// iter_extensions: the extensions in batches that double (1, 2, 4, ...), so
// that the first ones come after little work and all of them cost at most
// about twice one extensions() call. A batch asks for the first n
// extensions again; those given before are skipped by their names, so the
// order the solver finds them in may change between batches.
struct ExtensionIterator {
  py::object owner;  // keeps the framework alive
  std::function<std::vector<tarvind::Extension>(int)> batch;  // called without the lock
  std::function<py::set(const tarvind::Extension&)> as_set;
  std::function<bool()> edited;
  Timeout timeout;
  std::set<tarvind::Extension> given;
  std::vector<tarvind::Extension> ready;  // found, not yet given, last first
  int asked = 0;
  bool done = false;

  py::set next() {
    if (edited()) throw py::value_error("the framework changed during iteration");
    if (ready.empty() && !done) {
      const int n = static_cast<int>(std::min<std::int64_t>(std::max(1, 2 * asked), 1 << 30));
      asked = n;
      const auto found = long_call::run(timeout, [&] { return batch(n); });
      done = static_cast<int>(found.size()) < n;
      for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (!given.count(*it)) ready.push_back(*it);
    }
    if (ready.empty()) {
      done = true;
      throw py::stop_iteration();
    }
    tarvind::Extension e = std::move(ready.back());
    ready.pop_back();
    py::set out = as_set(e);
    given.insert(std::move(e));
    return out;
  }
};

// P counts its edits in `edits`.
template <class P>
ExtensionIterator iterate(const py::object& self, P& af, const std::string& sem, const Timeout& timeout) {
  const tarvind::Sem s = sem_of(sem);
  P* p = &af;
  const std::uint64_t at = af.edits;
  ExtensionIterator it;
  it.owner = self;
  it.batch = [p, s](int n) { return p->fw.extensions(s, n); };
  it.as_set = [p](const tarvind::Extension& e) { return p->as_set(e); };
  it.edited = [p, at] { return p->edits != at; };
  it.timeout = timeout;
  return it;
}

}  // namespace queries

// afsolver_bindings.cpp
void register_afsolver(pybind11::module_& m);
