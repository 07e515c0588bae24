// The Python module tarvind over the C++ API: frameworks of names given as
// strings or ints (each name comes back as the object first given for it),
// the tasks as functions, and AFSolver with the methods of the IPAFAIR
// Python interface. tarvind.Error (a ValueError) carries the library's
// message.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "aba_bindings.h"
#include "names.h"
#include "tarvind/tarvind.hpp"

namespace py = pybind11;

namespace {

// A framework and the Python object of each name.
struct PyFramework : names::Names {
  tarvind::Framework fw;

  explicit PyFramework(tarvind::Framework f = tarvind::Framework()) : Names("argument"), fw(std::move(f)) {}
  void ensure(const py::handle& name) {
    const std::string k = key(name);
    if (!fw.has_argument(k)) fw.add_argument(k);
  }
};

tarvind::Sem sem_of(const std::string& code) { return tarvind::sem_named(code); }

tarvind::FileFormat format_of(const std::optional<std::string>& fmt) {
  return !fmt || fmt->empty() ? tarvind::FileFormat::AUTO : tarvind::file_format_named(*fmt);
}

PyFramework* load(const std::string& path, tarvind::FileFormat f) {
  auto* p = new PyFramework(tarvind::Framework::from_file(path, f));
  // ICCMA 2023 arguments are numbers: they come back as ints.
  if ((f == tarvind::FileFormat::AUTO ? tarvind::file_format_of(path) : f) == tarvind::FileFormat::I23)
    p->numbered(p->fw.arguments());
  return p;
}

}  // namespace

PYBIND11_MODULE(tarvind, m) {
  m.doc() =
      "Abstract argumentation on tarvind's incremental SAT engine.\n\n"
      "Semantics are the codes AD, CO, PR, ST, GR, SST, STG and ID. A Framework keeps its\n"
      "SAT instances for its life: edits and queries between them re-encode nothing.\n"
      "Use each Framework or AFSolver from one thread at a time.";
  py::register_exception<tarvind::Error>(m, "Error", PyExc_ValueError);
  // Tried before the one above: a file the file system refuses is an OSError
  // of errno's subclass (FileNotFoundError, IsADirectoryError, ...).
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const tarvind::FileError& e) {
      py::object name = py::reinterpret_steal<py::object>(
          PyUnicode_DecodeFSDefaultAndSize(e.path().data(), static_cast<Py_ssize_t>(e.path().size())));
      if (!name) return;  // the decoding's own error is set
      const py::object err = py::handle(PyExc_OSError)(e.code(), std::strerror(e.code()), name);
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(err.ptr())), err.ptr());
    }
  });

  py::class_<PyFramework>(m, "Framework",
                          "An argumentation framework: arguments named by str or int, and "
                          "attacks between them.")
      .def(py::init([](const py::iterable& attacks, const py::object& arguments) {
             auto* p = new PyFramework();
             if (!arguments.is_none())
               for (const py::handle& a : arguments) p->ensure(a);
             for (const py::handle& pair : attacks) {
               const py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(pair));
               if (t.size() != 2) throw py::value_error("an attack is a pair (attacker, attacked)");
               p->ensure(t[0]);
               p->ensure(t[1]);
               const std::string a = p->key(t[0]), b = p->key(t[1]);
               if (!p->fw.has_attack(a, b)) p->fw.add_attack(a, b);
             }
             return p;
           }),
           py::arg("attacks"), py::arg("arguments") = py::none(),
           "Framework(attacks, arguments=None): the pairs' ends and the extra arguments; "
           "repeated attacks are taken once.")
      .def_static(
          "from_file",
          [](const std::string& path, const std::optional<std::string>& fmt) {
            return load(path, format_of(fmt));
          },
          py::arg("path"), py::arg("fmt") = py::none(),
          "Reads an APX, TGF or ICCMA 2023 file (fmt 'apx', 'tgf' or 'i23'; None: by the "
          "name's ending), plain or gzip, xz or bzip2 data (told by its bytes). ICCMA 2023 "
          "arguments are ints, the others str. OSError (FileNotFoundError, IsADirectoryError, "
          "...) when the file system refuses the file, tarvind.Error when what it holds is bad.")
      .def(
          "add_argument", [](PyFramework& f, const py::object& a) { f.fw.add_argument(f.key(a)); },
          py::arg("name"), "Adds an argument; tarvind.Error when it exists.")
      .def(
          "add_attack",
          [](PyFramework& f, const py::object& a, const py::object& b) {
            f.fw.add_attack(f.key(a), f.key(b));
          },
          py::arg("attacker"), py::arg("attacked"),
          "Adds an attack between existing arguments; tarvind.Error when it exists.")
      .def(
          "add_attacks",
          [](PyFramework& f, const py::iterable& attacks) {
            // Both ends must exist already, so their objects are known: the
            // names go by their text alone, with key()'s check of the type.
            const auto name_of = [](const py::handle& name) {
              if (PyLong_CheckExact(name.ptr())) {
                // str() of an int that fits in 64 bits, without making one.
                int overflow = 0;
                const long long v = PyLong_AsLongLongAndOverflow(name.ptr(), &overflow);
                if (!overflow) return std::to_string(v);
              }
              if (py::isinstance<py::str>(name) ||
                  (py::isinstance<py::int_>(name) && !py::isinstance<py::bool_>(name)))
                return std::string(py::str(name));
              throw py::type_error("argument names are str or int, not " +
                                   std::string(py::str(py::type::of(name).attr("__name__"))));
            };
            std::vector<std::pair<std::string, std::string>> pairs;
            for (const py::handle& pair : attacks) {
              const py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(pair));
              if (t.size() != 2) throw py::value_error("an attack is a pair (attacker, attacked)");
              pairs.emplace_back(name_of(t[0]), name_of(t[1]));
            }
            f.fw.add_attacks(pairs);
          },
          py::arg("attacks"),
          "add_attack for each (attacker, attacked) pair, in one call; the first that fails "
          "raises tarvind.Error, the ones before it stay.")
      .def(
          "remove_argument",
          [](PyFramework& f, const py::object& a) { f.fw.remove_argument(f.key(a)); },
          py::arg("name"), "Removes an argument and its attacks.")
      .def(
          "remove_attack",
          [](PyFramework& f, const py::object& a, const py::object& b) {
            f.fw.remove_attack(f.key(a), f.key(b));
          },
          py::arg("attacker"), py::arg("attacked"), "Removes an attack.")
      .def(
          "arguments",
          [](const PyFramework& f) {
            py::list out;
            for (const std::string& k : f.fw.arguments()) out.append(f.object(k));
            return out;
          },
          "The arguments, in the order first added.")
      .def(
          "attacks",
          [](const PyFramework& f) {
            py::list out;
            for (const auto& [a, b] : f.fw.attacks())
              out.append(py::make_tuple(f.object(a), f.object(b)));
            return out;
          },
          "The attacks as (attacker, attacked) pairs.")
      .def("__len__", [](const PyFramework& f) { return f.fw.arguments().size(); })
      .def("__contains__", [](PyFramework& f, const py::object& a) {
        return (py::isinstance<py::str>(a) || py::isinstance<py::int_>(a)) &&
               f.fw.has_argument(py::str(a));
      });

  m.def(
      "some_extension",
      [](PyFramework& af, const std::string& sem) -> py::object {
        const auto e = af.fw.some_extension(sem_of(sem));
        return e ? py::object(af.as_set(*e)) : py::none();
      },
      py::arg("af"), py::arg("sem"), "One extension of `sem` as a set, or None when there is none.");
  m.def(
      "extensions",
      [](PyFramework& af, const std::string& sem) {
        py::list out;
        for (const auto& e : af.fw.extensions(sem_of(sem))) out.append(af.as_set(e));
        return out;
      },
      py::arg("af"), py::arg("sem"), "Every extension of `sem`, as a list of sets.");
  m.def(
      "credulous",
      [](PyFramework& af, const py::object& arg, const std::string& sem) {
        return af.verdict(af.fw.credulous(af.keys(arg), sem_of(sem)));
      },
      py::arg("af"), py::arg("arg"), py::arg("sem"),
      "(answer, witness or None): is `arg` (or every name of an iterable) in some extension?");
  m.def(
      "sceptical",
      [](PyFramework& af, const py::object& arg, const std::string& sem) {
        return af.verdict(af.fw.sceptical(af.keys(arg), sem_of(sem)));
      },
      py::arg("af"), py::arg("arg"), py::arg("sem"),
      "(answer, witness or None): is `arg` (or every name of an iterable) in every extension? "
      "The witness is an extension without it.");
  m.def(
      "accepted",
      [](PyFramework& af, const std::string& sem, const std::string& mode) {
        py::dict out;
        for (const auto& [k, yes] : af.fw.accepted(sem_of(sem), names::acceptance_named(mode))) out[af.object(k)] = yes;
        return out;
      },
      py::arg("af"), py::arg("sem"), py::arg("mode") = "credulous",
      "Every argument's acceptance in one call: a dict name -> bool.");

  // A bad edit raises tarvind.Error at once and leaves the solver usable
  // (AFSolver::OnError::THROW), as a Python caller expects.
  using tarvind::AFSolver;
  py::class_<AFSolver>(m, "AFSolver",
                       "The IPAFAIR Python interface: AFSolver(sigma, af_file=None) with sigma "
                       "one of AD, CO, PR, ST, SST, STG, ID (and GR) and an optional ICCMA 2023 file.")
      .def(py::init([](const std::string& sigma, const std::optional<std::string>& af_file) {
             const tarvind::Sem sem = sem_of(sigma);
             return af_file ? AFSolver::from_file(*af_file, sem, AFSolver::OnError::THROW)
                            : AFSolver(sem, AFSolver::OnError::THROW);
           }),
           py::arg("sigma"), py::arg("af_file") = py::none())
      .def("add_argument", &AFSolver::add_argument, py::arg("arg"))
      .def("del_argument", &AFSolver::del_argument, py::arg("arg"),
           "Deletes the argument and its attacks.")
      .def("add_attack", &AFSolver::add_attack, py::arg("source"), py::arg("target"))
      .def("del_attack", &AFSolver::del_attack, py::arg("source"), py::arg("target"))
      .def(
          "solve_cred",
          [](AFSolver& s, const std::vector<long long>& a) { return s.solve_cred(a) == AFSolver::YES; },
          py::arg("assumps") = std::vector<long long>{},
          "Whether some extension contains every argument of assumps.")
      .def(
          "solve_skept",
          [](AFSolver& s, const std::vector<long long>& a) { return s.solve_skept(a) == AFSolver::YES; },
          py::arg("assumps") = std::vector<long long>{},
          "Whether every extension contains every argument of assumps.")
      .def(
          "extract_witness",
          [](AFSolver& s) {
            auto w = s.witness();
            if (!w) throw tarvind::Error("no witness: the last solve was no credulous yes or sceptical no");
            return *w;
          },
          "The arguments of the extension that showed the last credulous yes or sceptical no.");
  register_aba(m);
}
