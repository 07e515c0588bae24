// tarvind.AFSolver: the IPAFAIR Python interface (the methods and
// signatures of the ICCMA 2025 dynamic track's abstract AFSolver) over the
// C++ AFSolver. Bad calls raise tarvind.Error by default; errors="state"
// keeps IPAFAIR's error state instead.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <vector>

#include "long_call.h"
#include "module.h"
#include "tarvind/tarvind.hpp"

namespace py = pybind11;
using long_call::Timeout;
using tarvind::AFSolver;

namespace {

// The text is matched exactly, so "State" or "RAISE" is refused, unlike sigma, which sem_of()
// takes in any letter case. The refusal is a tarvind.Error whatever mode was meant, as no solver
// exists yet.
AFSolver::OnError on_error_named(const std::string& errors) {
  if (errors == "raise") return AFSolver::OnError::THROW;
  if (errors == "state") return AFSolver::OnError::STATE;
  throw tarvind::Error("unknown errors \"" + errors + "\" (use raise or state)");
}

// A solve's answer: the error state has no bool, so it raises.
bool answer(const AFSolver& s, AFSolver::Answer a) {
  // ERROR has to be caught before the comparison below, which would turn it into False and so into
  // a plain "no". An empty s.error() is the case where only this solve failed, over its
  // assumptions, hence the fallback text.
  if (a == AFSolver::ERROR)
    throw tarvind::Error("the solver is in the error state: " +
                         (s.error().empty() ? std::string("an assumed argument is missing or not positive") : s.error()));
  // With ERROR gone, whatever is not YES is a no. For solve_skept a no means that some extension
  // lacks an assumed argument.
  return a == AFSolver::YES;
}

// Turns the Python items into plain numbers while the lock is held, so that the solve can run
// without it. An item that does not convert throws here, before the solver is asked anything. An
// empty iterable gives an empty vector, and a generator is used up by the one pass.
std::vector<long long> assumptions(const py::iterable& assumps) {
  std::vector<long long> out;
  for (const py::handle& a : assumps) out.push_back(a.cast<long long>());
  return out;
}

}  // namespace

// Called from the module's init after tarvind.Error is registered and while function signatures
// are switched off, which is why each docstring here carries its own signature line.
void register_afsolver(py::module_& m) {
  py::class_<AFSolver>(m, "AFSolver",
                       "The IPAFAIR Python interface, as the ICCMA 2025 dynamic track's abstract "
                       "AFSolver has it: arguments are positive ints, the semantics is fixed, and "
                       "each solve answers for the framework as it stands. The package registers "
                       "it as a subclass of that AFSolver (module ipafair) when it is importable.\n\n"
                       "Bad calls (an argument or attack that exists or is missing, a number that "
                       "is not positive):\n\n"
                       "- errors='raise' (the default): the call raises tarvind.Error with the "
                       "reason and leaves the solver as it was;\n"
                       "- errors='state' (IPAFAIR's error state): the call does nothing, `failed` "
                       "turns True, `error` says why, and every later solve raises tarvind.Error "
                       "(a bool has no third answer). An assumed argument that is missing fails "
                       "that solve only.\n\n"
                       "A file that cannot be read raises in both modes, as there is no solver yet "
                       "to hold the state. Solves take timeout= (seconds: TimeoutError) and stop on "
                       "Ctrl-C (KeyboardInterrupt); the solver stays usable after either.")
      .def(py::init([](const std::string& sigma, const std::optional<std::string>& af_file,
                       const std::string& errors) {
             // Both names are checked before the file is opened, so a misspelt semantics or mode
             // fails at once and not after a long read.
             const tarvind::Sem sem = sem_of(sigma);
             const AFSolver::OnError mode = on_error_named(errors);
             // An empty solver involves no reading, so it is made directly, with the lock held.
             if (!af_file) return AFSolver(sem, mode);
             // The read releases the lock and can be stopped by Ctrl-C, but std::nullopt gives it
             // no deadline. The lambda may capture by reference because run() returns only after
             // it has ended, and what it captures is C++ data only.
             return long_call::run(std::nullopt, [&] { return AFSolver::from_file(*af_file, sem, mode); });
           }),
           py::arg("sigma"), py::arg("af_file") = py::none(), py::kw_only(), py::arg("errors") = "raise",
           "__init__(self, sigma: str, af_file: str | None = None, *, errors: str = 'raise') -> None\n\n"
           "sigma is one of AD, CO, PR, ST, SST, STG, ID or GR (any letter case); af_file an "
           "optional ICCMA 2023 file of the first framework.")
      .def(
          "__del__", [](AFSolver&) {},
          "__del__(self) -> None\n\nNothing to release by hand: the solver goes with the object.")
      .def("add_argument", &AFSolver::add_argument, py::arg("arg"),
           "add_argument(self, arg: int) -> None\n\nAdds the argument arg.")
      .def("del_argument", &AFSolver::del_argument, py::arg("arg"),
           "del_argument(self, arg: int) -> None\n\nDeletes the argument arg and its attacks.")
      .def("add_attack", &AFSolver::add_attack, py::arg("source"), py::arg("target"),
           "add_attack(self, source: int, target: int) -> None\n\nAdds the attack (source, target) "
           "between existing arguments.")
      .def("del_attack", &AFSolver::del_attack, py::arg("source"), py::arg("target"),
           "del_attack(self, source: int, target: int) -> None\n\nDeletes the attack (source, target).")
      .def(
          "solve_cred",
          [](AFSolver& s, const py::iterable& assumps, const Timeout& t) {
            // This must stay outside the lambda: run() releases the lock around it, and walking a
            // Python iterable there would touch objects without the lock.
            const std::vector<long long> a = assumptions(assumps);
            // A timeout or Ctrl-C leaves run() as an exception, so answer() sees finished solves
            // only. It runs after the lock is back, and its tarvind::Error becomes the Python one.
            return answer(s, long_call::run(t, [&] { return s.solve_cred(a); }));
          },
          py::arg("assumps") = py::tuple(), py::kw_only(), py::arg("timeout") = py::none(),
          "solve_cred(self, assumps: Iterable[int] = (), *, timeout: float | None = None) -> bool\n\n"
          "Whether some extension contains every argument of assumps.")
      .def(
          "solve_skept",
          [](AFSolver& s, const py::iterable& assumps, const Timeout& t) {
            // As in solve_cred, the conversion comes first because the lambda may not touch Python
            // objects.
            const std::vector<long long> a = assumptions(assumps);
            return answer(s, long_call::run(t, [&] { return s.solve_skept(a); }));
          },
          py::arg("assumps") = py::tuple(), py::kw_only(), py::arg("timeout") = py::none(),
          "solve_skept(self, assumps: Iterable[int] = (), *, timeout: float | None = None) -> bool\n\n"
          "Whether every extension contains every argument of assumps.")
      .def(
          "extract_witness",
          [](AFSolver& s, const Timeout& t) {
            // Getting the witness is treated as a long call too, with a timeout of its own that is
            // independent of the one given to the solve before it.
            auto w = long_call::run(t, [&] { return s.witness(); });
            // An empty result is raised and not returned as an empty list, since an empty
            // extension is a valid witness and the caller could not tell the two apart.
            if (!w) throw tarvind::Error("no witness: the last solve was no credulous yes or sceptical no");
            // The conversion to a Python list happens after this return, when run() has taken the
            // lock again.
            return *w;
          },
          py::kw_only(), py::arg("timeout") = py::none(),
          "extract_witness(self, *, timeout: float | None = None) -> list[int]\n\n"
          "The arguments (ascending) of the extension that showed the last credulous yes or "
          "sceptical no; tarvind.Error after any other answer or an edit.")
      .def_property_readonly("failed", &AFSolver::failed,
                             "True in the error state (errors='state' only).")
      .def_property_readonly("error", &AFSolver::error, "Why the solver is in the error state, or ''.");
}
