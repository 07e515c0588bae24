// What the extension's source files share: the semantics codes as the
// module takes them, and the registration of the classes defined apart.
#pragma once

#include <pybind11/pybind11.h>

#include <cctype>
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

}  // namespace queries

// afsolver_bindings.cpp
void register_afsolver(pybind11::module_& m);
