// tarvind.AbaFramework over the C++ AbaFramework: atoms named by str or int
// (each name comes back as the object first given for it; a file's atoms
// are ints), edits as methods, and the module's task functions overloaded
// for it, so that tarvind.credulous(aba, "p", "PR") reads as it does for a
// Framework.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <vector>

#include "aba_bindings.h"
#include "names.h"
#include "tarvind/tarvind.hpp"

namespace py = pybind11;

namespace {

struct PyAba : names::Names {
  tarvind::AbaFramework fw;

  explicit PyAba(tarvind::AbaFramework f = tarvind::AbaFramework()) : Names("atom"), fw(std::move(f)) {}
  void ensure(const py::handle& name) {
    const std::string k = key(name);
    if (!fw.has_atom(k)) fw.add_atom(k);
  }
};

// A file's atoms are the numbers 1 to N: they come back as ints.
PyAba* numbered(tarvind::AbaFramework fw) {
  auto* p = new PyAba(std::move(fw));
  p->numbered(p->fw.atoms());
  return p;
}

}  // namespace

// Called at the end of the module's init: the task functions it defines
// there get their AbaFramework overloads here.
void register_aba(py::module_& m) {
  using tarvind::sem_named;
  py::class_<PyAba>(m, "AbaFramework",
                    "A flat ABA framework: atoms named by str or int, assumptions with at most "
                    "one contrary each, and rules (head, body) whose heads are no assumptions. "
                    "Extensions are sets of assumptions; a query on an atom asks whether the "
                    "extensions derive it (an assumption: hold it). Any edit makes the next "
                    "question encode the framework anew.")
      .def(py::init([](const py::iterable& assumptions, const py::object& contraries,
                       const py::iterable& rules, const py::object& atoms) {
             auto* p = new PyAba();
             if (!atoms.is_none())
               for (const py::handle& a : atoms) p->ensure(a);
             for (const py::handle& a : assumptions) {
               p->ensure(a);
               const std::string k = p->key(a);
               if (!p->fw.is_assumption(k)) p->fw.add_assumption(k);
             }
             if (!contraries.is_none())
               for (const auto& [a, c] : py::dict(contraries)) {
                 p->ensure(c);
                 p->fw.set_contrary(p->key(a), p->key(c));
               }
             for (const py::handle& r : rules) {
               const py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(r));
               if (t.size() != 2) throw py::value_error("a rule is a pair (head, body)");
               p->ensure(t[0]);
               for (const py::handle& b : t[1]) p->ensure(b);
               const std::string h = p->key(t[0]);
               const std::vector<std::string> body = p->keys(t[1]);
               if (!p->fw.has_rule(h, body)) p->fw.add_rule(h, body);
             }
             return p;
           }),
           py::arg("assumptions") = py::tuple(), py::arg("contraries") = py::none(),
           py::arg("rules") = py::tuple(), py::arg("atoms") = py::none(),
           "AbaFramework(assumptions=(), contraries=None, rules=(), atoms=None): contraries "
           "maps an assumption to its contrary; every atom named is added, the extra atoms "
           "first; repeated rules are taken once.")
      .def_static(
          "from_file", [](const std::string& path) { return numbered(tarvind::AbaFramework::from_file(path)); },
          py::arg("path"), "Reads an ICCMA ABA file (\"p aba N\"; gzip, xz or bzip2 by the name's ending).")
      .def_static(
          "from_text", [](const std::string& text) { return numbered(tarvind::AbaFramework::from_text(text)); },
          py::arg("text"), "Reads the ICCMA ABA format from a string.")
      .def(
          "add_atom", [](PyAba& f, const py::object& a) { f.fw.add_atom(f.key(a)); }, py::arg("name"),
          "Adds an atom; tarvind.Error when it exists.")
      .def(
          "add_assumption",
          [](PyAba& f, const py::object& a, const py::object& c) {
            if (c.is_none()) f.fw.add_assumption(f.key(a));
            else f.fw.add_assumption(f.key(a), f.key(c));
          },
          py::arg("atom"), py::arg("contrary") = py::none(),
          "Makes an existing atom that heads no rule an assumption, with the contrary if given.")
      .def(
          "set_contrary",
          [](PyAba& f, const py::object& a, const py::object& c) { f.fw.set_contrary(f.key(a), f.key(c)); },
          py::arg("assumption"), py::arg("contrary"), "Sets (replaces) the assumption's contrary.")
      .def(
          "remove_contrary", [](PyAba& f, const py::object& a) { f.fw.remove_contrary(f.key(a)); },
          py::arg("assumption"))
      .def(
          "add_rule",
          [](PyAba& f, const py::object& h, const py::iterable& body) { f.fw.add_rule(f.key(h), f.keys(body)); },
          py::arg("head"), py::arg("body") = py::tuple(),
          "Adds the rule head <- body between existing atoms; tarvind.Error when it exists.")
      .def(
          "remove_atom", [](PyAba& f, const py::object& a) { f.fw.remove_atom(f.key(a)); }, py::arg("name"),
          "Removes an atom, the rules that name it and the contraries that are it.")
      .def(
          "remove_assumption", [](PyAba& f, const py::object& a) { f.fw.remove_assumption(f.key(a)); },
          py::arg("atom"), "The atom stays, as no assumption.")
      .def(
          "remove_rule",
          [](PyAba& f, const py::object& h, const py::iterable& body) {
            f.fw.remove_rule(f.key(h), f.keys(body));
          },
          py::arg("head"), py::arg("body") = py::tuple())
      .def("atoms", [](const PyAba& f) { return f.as_list(f.fw.atoms()); },
           "The atoms, in the order first added.")
      .def("assumptions", [](const PyAba& f) { return f.as_list(f.fw.assumptions()); })
      .def(
          "contraries",
          [](const PyAba& f) {
            py::dict out;
            for (const std::string& a : f.fw.assumptions())
              if (const auto c = f.fw.contrary(a)) out[f.object(a)] = f.object(*c);
            return out;
          },
          "A dict assumption -> contrary, for the assumptions that have one.")
      .def(
          "rules",
          [](const PyAba& f) {
            py::list out;
            for (const auto& r : f.fw.rules())
              out.append(py::make_tuple(f.object(r.head), py::tuple(f.as_list(r.body))));
            return out;
          },
          "The rules as (head, body) pairs, the body a tuple in the order of atoms().")
      .def("__len__", [](const PyAba& f) { return f.fw.atoms().size(); })
      .def("__contains__", [](PyAba& f, const py::object& a) {
        return (py::isinstance<py::str>(a) || py::isinstance<py::int_>(a)) && f.fw.has_atom(py::str(a));
      });

  m.def(
      "some_extension",
      [](PyAba& af, const std::string& sem) -> py::object {
        const auto e = af.fw.some_extension(sem_named(sem));
        return e ? py::object(af.as_set(*e)) : py::none();
      },
      py::arg("af"), py::arg("sem"));
  m.def(
      "extensions",
      [](PyAba& af, const std::string& sem, int max_count) {
        py::list out;
        for (const auto& e : af.fw.extensions(sem_named(sem), max_count)) out.append(af.as_set(e));
        return out;
      },
      py::arg("af"), py::arg("sem"), py::arg("max_count") = 0,
      "On an AbaFramework: at most max_count extensions (0: all).");
  m.def(
      "credulous",
      [](PyAba& af, const py::object& arg, const std::string& sem) {
        return af.verdict(af.fw.credulous(af.keys(arg), sem_named(sem)));
      },
      py::arg("af"), py::arg("arg"), py::arg("sem"),
      "On an AbaFramework: does some extension derive the atom (or every atom of an iterable)?");
  m.def(
      "sceptical",
      [](PyAba& af, const py::object& arg, const std::string& sem) {
        return af.verdict(af.fw.sceptical(af.keys(arg), sem_named(sem)));
      },
      py::arg("af"), py::arg("arg"), py::arg("sem"),
      "On an AbaFramework: does every extension derive the atom (or every atom of an iterable)?");
  m.def(
      "accepted",
      [](PyAba& af, const std::string& sem, const std::string& mode) {
        py::dict out;
        for (const auto& [k, yes] : af.fw.accepted(sem_named(sem), names::acceptance_named(mode))) out[af.object(k)] = yes;
        return out;
      },
      py::arg("af"), py::arg("sem"), py::arg("mode") = "credulous",
      "On an AbaFramework: every atom's acceptance, a dict atom -> bool.");
}
