// tarvind.AbaFramework over the C++ AbaFramework: atoms named by str or int
// (each name comes back as the object first given for it; a file's atoms
// are ints), edits as methods, and the module's task functions overloaded
// for it, so that tarvind.credulous(aba, "p", "PR") reads as it does for a
// Framework.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include "aba_bindings.h"
#include "long_call.h"
#include "module.h"
#include "names.h"
#include "tarvind/tarvind.hpp"

namespace py = pybind11;
using long_call::Timeout;

namespace {

// Pairs the C++ ABA framework with a name table so that Python can use it: str or int objects
// coming in become the string keys the framework knows, and answers are turned back into Python
// objects on the way out. The constructor, copying and unpickling share one builder, fed with the
// same four-part state that pickling writes, so these must change together. Edit methods count the
// edit, then change the framework. Questions, asked as methods or as module functions, go on to
// the shared helpers in queries.
struct PyAba : names::Names {
  // Knows atoms by their string keys alone, so whatever is read from here goes through object() or
  // as_list() before Python sees it.
  tarvind::AbaFramework fw;
  // Edits so far: an extension iterator refuses to go on after one.
  std::uint64_t edits = 0;

  // AbaFramework can be moved but not copied, so it is taken by value and moved in. A framework
  // that already has atoms brings names the table was not given, which is why numbered() follows
  // for one read from a file.
  explicit PyAba(tarvind::AbaFramework f = tarvind::AbaFramework()) : Names("atom"), fw(std::move(f)) {}
  // Adds the atom only when it is missing, because add_atom throws for one that exists. The
  // builder can then meet a name many times: with assumptions ("a",) and the rule ("p", ("a",)),
  // "a" comes by twice and is added once.
  void ensure(const py::handle& name) {
    const std::string k = key(name);
    if (!fw.has_atom(k)) fw.add_atom(k);
  }
};

// A file's atoms are the numbers 1 to N: they come back as ints.
PyAba* numbered(tarvind::AbaFramework fw) {
  // The new object belongs to the caller; pybind11 takes it over when from_file or from_text
  // returns it.
  auto* p = new PyAba(std::move(fw));
  // A file's atoms are numbers, not always all of 1..N.
  long long top = 0;
  // Needs atoms with decimal names, which is what the file reader gives; stoll throws on other
  // text. The largest number counts, not how many there are: atoms 1, 2 and 5 give 5, and a
  // framework without atoms leaves 0.
  for (const std::string& a : p->fw.atoms()) top = std::max(top, std::stoll(a));
  p->numbered(top);
  return p;
}

// The constructor's work, also for copies and pickles.
PyAba* made(const py::iterable& assumptions, const py::object& contraries, const py::iterable& rules,
            const py::object& atoms) {
  // Many steps below can throw (a malformed rule, a contrary for an atom that is no assumption),
  // and until release() the unique_ptr frees the half-built object.
  auto p = std::make_unique<PyAba>();
  // Comes first because atoms() keeps the order of adding. A copy or an unpickled object passes
  // its full atom list here and so gets its old order back, whatever order the assumptions and
  // rules name the atoms in.
  if (!atoms.is_none())
    for (const py::handle& a : atoms) p->ensure(a);
  // Assumptions come before contraries, since set_contrary needs an existing assumption, and
  // before rules, since an atom that already heads a rule cannot become one. A rule headed by an
  // assumption is then refused by add_rule.
  for (const py::handle& a : assumptions) {
    p->ensure(a);
    const std::string k = p->key(a);
    // An assumption listed twice is taken once; add_assumption would throw for the second.
    if (!p->fw.is_assumption(k)) p->fw.add_assumption(k);
  }
  // The dict conversion also accepts other mappings and iterables of pairs; when such pairs repeat
  // a key, the last one wins.
  if (!contraries.is_none())
    for (const auto& [a, c] : py::dict(contraries)) {
      // Only the contrary is added when missing. The key has to be among the assumptions handled
      // above, otherwise set_contrary throws.
      p->ensure(c);
      p->fw.set_contrary(p->key(a), p->key(c));
    }
  for (const py::handle& r : rules) {
    // Any iterable of two items will do as a rule, so the list ["p", ["a", "b"]] works like a
    // tuple. Another length raises ValueError.
    const py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(r));
    if (t.size() != 2) throw py::value_error("a rule is a pair (head, body)");
    // add_rule throws for an atom that was never added, so the head and the body's atoms are put
    // in first.
    p->ensure(t[0]);
    for (const py::handle& b : t[1]) p->ensure(b);
    const std::string h = p->key(t[0]);
    const std::vector<std::string> body = p->keys(t[1]);
    // Bodies count as sets, so ("p", ("a", "b")) and ("p", ("b", "a")) are one rule, and the
    // second is skipped rather than raising an error.
    if (!p->fw.has_rule(h, body)) p->fw.add_rule(h, body);
  }
  // From here the caller owns the object.
  return p.release();
}

// An assumption without a contrary has no key here, so rebuilding from this dict leaves it without
// one again.
py::dict contraries_of(const PyAba& f) {
  py::dict out;
  for (const std::string& a : f.fw.assumptions())
    if (const auto c = f.fw.contrary(a)) out[f.object(a)] = f.object(*c);
  return out;
}

// Rules keep the order they were added in, so rebuilding from this list keeps it too. Tuple bodies
// leave each pair hashable.
py::list rules_of(const PyAba& f) {
  py::list out;
  for (const auto& r : f.fw.rules()) out.append(py::make_tuple(f.object(r.head), py::tuple(f.as_list(r.body))));
  return out;
}

// (assumptions, contraries, rules, atoms): the constructor's arguments.
py::tuple state_of(const PyAba& f) {
  // The order of the four parts is fixed by made() and by the indexes in from_state. It is also
  // the pickle format, so changing it makes stored pickles unreadable. The full atom list is
  // needed even though rules and assumptions name many of the atoms: it carries unused atoms and
  // the order.
  return py::make_tuple(f.as_list(f.fw.assumptions()), contraries_of(f), rules_of(f), f.as_list(f.fw.atoms()));
}

// The state may come from any pickle, so its length is checked before indexing and the casts raise
// when a part is not iterable. The parts at 1 and 3 go on as they are, because made() takes plain
// objects there.
PyAba* from_state(const py::tuple& t) {
  if (t.size() != 4) throw py::value_error("an AbaFramework's state is (assumptions, contraries, rules, atoms)");
  return made(t[0].cast<py::iterable>(), t[1], t[2].cast<py::iterable>(), t[3]);
}

// Rebuilds through the Python state, as the C++ class has no copy constructor. The name objects
// carry over, while the copy starts with an edit count of 0 and solvers of its own.
PyAba* copy_of(const PyAba& f) { return from_state(state_of(f)); }

// Equal: the same atoms, assumptions, contraries and rules (bodies as sets),
// names compared as Python objects.
bool equal(const PyAba& a, const PyAba& b) {
  // Python's own set and frozenset compare names by Python's equality and hash. An atom given as 7
  // and one given as "7" therefore make two frameworks unequal, although both are the text "7" in
  // C++.
  const py::object set = py::module_::import("builtins").attr("set");
  const py::object frozen = py::module_::import("builtins").attr("frozenset");
  // A body is listed in the order of its framework's atoms(), which may differ between equal
  // frameworks: with atoms a, b it reads (a, b), with b, a it reads (b, a). The frozenset removes
  // that difference and can itself be a set member.
  auto rules = [&](const PyAba& f) {
    py::set out;
    for (const auto& r : f.fw.rules()) out.add(py::make_tuple(f.object(r.head), frozen(f.as_list(r.body))));
    return out;
  };
  // The order of atoms, assumptions and rules does not matter here. The first difference ends the
  // comparison, so the rule sets, which take the most building, are made last.
  return set(a.as_list(a.fw.atoms())).equal(set(b.as_list(b.fw.atoms()))) &&
         set(a.as_list(a.fw.assumptions())).equal(set(b.as_list(b.fw.assumptions()))) &&
         contraries_of(a).equal(contraries_of(b)) && rules(a).equal(rules(b));
}

std::string repr_of(const PyAba& f) {
  const auto atoms = f.fw.atoms();
  const auto rules = f.fw.rules();
  // One count above 12 is enough for the summary: 13 atoms with no rules give it, while 12 atoms
  // with 12 rules are still written out in full.
  if (atoms.size() > 12 || rules.size() > 12)
    return "<tarvind.AbaFramework with " + std::to_string(atoms.size()) + " atoms, " +
           std::to_string(f.fw.assumptions().size()) + " assumptions and " + std::to_string(rules.size()) +
           " rules>";
  // The parts stand in the constructor's argument order, so the text reads as a call that builds
  // an equal framework.
  return "tarvind.AbaFramework(" + std::string(py::repr(f.as_list(f.fw.assumptions()))) + ", " +
         std::string(py::repr(contraries_of(f))) + ", " + std::string(py::repr(rules_of(f))) + ", " +
         std::string(py::repr(f.as_list(atoms))) + ")";
}

// Starts with a blank line because aba_doc appends it straight after a method's own text.
const char* const kAbaSemDoc =
    "\n\nsem is AD, CO, PR, ST or GR, in any letter case. timeout (seconds) raises "
    "TimeoutError when the answer takes longer; Ctrl-C raises KeyboardInterrupt. Either "
    "way the framework stays usable.";

// Returns a temporary string. Callers use c_str() inside the def() call, where it still lives, and
// pybind11 keeps its own copy of the text.
std::string aba_doc(const char* signature, const char* text) {
  return std::string(signature) + "\n\n" + text + kAbaSemDoc;
}

}  // namespace

// Called at the end of the module's init: the task functions it defines
// there get their AbaFramework overloads here.
void register_aba(py::module_& m) {
  // Functions bound here that return a PyAba pointer return a new object, and pybind11's default
  // policy for pointers makes Python its owner.
  py::class_<PyAba>(m, "AbaFramework",
                    "A flat ABA framework: atoms named by str or int, assumptions with at most "
                    "one contrary each, and rules (head, body) whose heads are no assumptions. "
                    "Extensions are sets of assumptions; a query on an atom asks whether the "
                    "extensions derive it (an assumption: hold it). Any edit makes the next "
                    "question encode the framework anew.")
      .def(py::init(&made), py::arg("assumptions") = py::tuple(), py::arg("contraries") = py::none(),
           py::arg("rules") = py::tuple(), py::arg("atoms") = py::none(),
           "__init__(self, assumptions: Iterable[Name] = (), contraries: Mapping[Name, Name] | None = None, "
           "rules: Iterable[tuple[Name, Iterable[Name]]] = (), atoms: Iterable[Name] | None = None) -> None\n\n"
           "contraries "
           "maps an assumption to its contrary; every atom named is added, the extra atoms "
           "first; repeated rules are taken once.")
      .def_static(
          "from_file",
          [](const std::string& path) {
            // Reads without a time limit. Only the finished framework reaches numbered(), after
            // the long call has ended.
            return numbered(long_call::run(std::nullopt, [&] { return tarvind::AbaFramework::from_file(path); }));
          },
          py::arg("path"), "from_file(path: str) -> AbaFramework\n\nReads an ICCMA ABA file (\"p aba N\"; gzip, xz or bzip2 by the name's ending).")
      .def_static(
          "from_text",
          [](const std::string& text) {
            return numbered(long_call::run(std::nullopt, [&] { return tarvind::AbaFramework::from_text(text); }));
          },
          py::arg("text"), "from_text(text: str) -> AbaFramework\n\nReads the ICCMA ABA format from a string.")
      .def(
          "add_atom", [](PyAba& f, const py::object& a) {
            // Counted before the edit is tried, here and in the other edit methods, so a failed
            // edit counts as well: adding an existing atom throws, yet a running iteration is
            // still ended by it.
            ++f.edits;
            f.fw.add_atom(f.key(a));
          }, py::arg("name"),
          "add_atom(self, name: Name) -> None\n\nAdds an atom; tarvind.Error when it exists.")
      .def(
          "add_assumption",
          [](PyAba& f, const py::object& a, const py::object& c) {
            ++f.edits;
            // None stands for no contrary. Unlike the constructor, the edit methods add no missing
            // atoms, so an unknown atom or contrary is an error.
            if (c.is_none()) f.fw.add_assumption(f.key(a));
            else f.fw.add_assumption(f.key(a), f.key(c));
          },
          py::arg("atom"), py::arg("contrary") = py::none(),
          "add_assumption(self, atom: Name, contrary: Name | None = None) -> None\n\nMakes an existing atom that heads no rule an assumption, with the contrary if given.")
      .def(
          "set_contrary",
          [](PyAba& f, const py::object& a, const py::object& c) {
            ++f.edits;
            f.fw.set_contrary(f.key(a), f.key(c));
          },
          py::arg("assumption"), py::arg("contrary"),
          "set_contrary(self, assumption: Name, contrary: Name) -> None\n\nSets (replaces) the assumption's contrary.")
      .def(
          "remove_contrary", [](PyAba& f, const py::object& a) {
            ++f.edits;
            f.fw.remove_contrary(f.key(a));
          },
          py::arg("assumption"),
          "remove_contrary(self, assumption: Name) -> None\n\nThe assumption keeps no contrary.")
      .def(
          "add_rule",
          [](PyAba& f, const py::object& h, const py::iterable& body) {
            // With the default empty body the head holds without conditions, so every extension
            // derives it.
            ++f.edits;
            f.fw.add_rule(f.key(h), f.keys(body));
          },
          py::arg("head"), py::arg("body") = py::tuple(),
          "add_rule(self, head: Name, body: Iterable[Name] = ()) -> None\n\nAdds the rule head <- body between existing atoms; tarvind.Error when it exists.")
      .def(
          "remove_atom", [](PyAba& f, const py::object& a) {
            // An assumption whose contrary is the removed atom stays, but nothing attacks it any
            // more.
            ++f.edits;
            f.fw.remove_atom(f.key(a));
          }, py::arg("name"),
          "remove_atom(self, name: Name) -> None\n\nRemoves an atom, the rules that name it and the contraries that are it.")
      .def(
          "remove_assumption", [](PyAba& f, const py::object& a) {
            // The contrary is dropped too, so making the atom an assumption again means giving it
            // anew. In between, the atom may head rules.
            ++f.edits;
            f.fw.remove_assumption(f.key(a));
          },
          py::arg("atom"), "remove_assumption(self, atom: Name) -> None\n\nThe atom stays, as no assumption.")
      .def(
          "remove_rule",
          [](PyAba& f, const py::object& h, const py::iterable& body) {
            // The body is matched as a set, so it may be given in another order than rules()
            // shows; a rule that is not there is an error.
            ++f.edits;
            f.fw.remove_rule(f.key(h), f.keys(body));
          },
          py::arg("head"), py::arg("body") = py::tuple(),
          "remove_rule(self, head: Name, body: Iterable[Name] = ()) -> None\n\nRemoves the rule head <- body.")
      .def("atoms", [](const PyAba& f) { return f.as_list(f.fw.atoms()); },
           "atoms(self) -> list[Name]\n\nThe atoms, in the order first added.")
      .def("assumptions", [](const PyAba& f) { return f.as_list(f.fw.assumptions()); },
           "assumptions(self) -> list[Name]\n\nThe assumptions, in the order of atoms().")
      .def("contraries", &contraries_of,
           "contraries(self) -> dict[Name, Name]\n\nA dict assumption -> contrary, for the assumptions that have one.")
      .def("rules", &rules_of,
           "rules(self) -> list[tuple[Name, tuple[Name, ...]]]\n\nThe rules as (head, body) pairs, the body a "
           "tuple in the order of atoms().")
      .def("copy", [](const PyAba& f) { return copy_of(f); },
           "copy(self) -> AbaFramework\n\nAn AbaFramework with the same atoms, assumptions, contraries and rules.")
      .def("__copy__", [](const PyAba& f) { return copy_of(f); }, "__copy__(self) -> AbaFramework")
      .def(
          "__deepcopy__", [](const PyAba& f, const py::object&) { return copy_of(f); }, py::arg("memo"),
          "__deepcopy__(self, memo: dict[int, Any]) -> AbaFramework")
      .def(py::pickle(&state_of, &from_state))
      .def("__repr__", &repr_of, "__repr__(self) -> str")
      .def(
          "__eq__",
          [](const PyAba& a, const py::object& b) -> py::object {
            // NotImplemented lets Python ask the other operand and then fall back to identity, so
            // comparing with 3 gives False instead of a TypeError.
            if (!py::isinstance<PyAba>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(equal(a, b.cast<const PyAba&>()));
          },
          py::arg("other"), "__eq__(self, other: object) -> bool")
      .def("__len__", [](const PyAba& f) { return f.fw.atoms().size(); }, "__len__(self) -> int\n\nThe number of atoms.")
      .def("__contains__", [](PyAba& f, const py::object& a) {
        // The type test comes first because str() accepts any object: without it, None would be
        // looked up as an atom named "None". Both 7 and "7" look for the text "7", so either finds
        // the atom whichever form it was added in.
        return (py::isinstance<py::str>(a) || py::isinstance<py::int_>(a)) && f.fw.has_atom(py::str(a));
      }, py::arg("name"), "__contains__(self, name: object) -> bool")
      .def(
          "some_extension",
          [](PyAba& af, const std::string& sem, const Timeout& t) { return queries::some_extension(af, sem, t); },
          py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
          aba_doc("some_extension(self, sem: str, *, timeout: float | None = None) -> set[Name] | None",
                  "One extension (a set of assumptions), or None when there is none.")
              .c_str())
      .def(
          "extensions",
          [](PyAba& af, const std::string& sem, int max_count, const Timeout& t) {
            return queries::extensions(af, sem, max_count, t);
          },
          py::arg("sem"), py::arg("max_count") = 0, py::kw_only(), py::arg("timeout") = py::none(),
          aba_doc("extensions(self, sem: str, max_count: int = 0, *, timeout: float | None = None) -> list[set[Name]]",
                  "At most max_count extensions (0: all), each a set of assumptions.")
              .c_str())
      .def(
          "iter_extensions",
          [](py::object self, const std::string& sem, const Timeout& t) {
            // Passes the Python object along with the C++ one, since a C++ reference alone would
            // not keep the framework alive between steps.
            return queries::iterate(self, self.cast<PyAba&>(), sem, t);
          },
          py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
          aba_doc("iter_extensions(self, sem: str, *, timeout: float | None = None) -> ExtensionIterator",
                  "The extensions, found as they are asked for; the timeout holds for each step. Edit the "
                  "framework only after the iteration.")
              .c_str())
      .def(
          "credulous",
          [](PyAba& af, const py::object& arg, const std::string& sem, const Timeout& t) {
            // False asks the credulous question. The argument stays a Python object because it may
            // be one name or an iterable of names.
            return queries::verdict(af, false, arg, sem, t);
          },
          py::arg("arg"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
          aba_doc("credulous(self, arg: Name | Iterable[Name], sem: str, *, timeout: float | None = None) "
                  "-> tuple[bool, set[Name] | None]",
                  "(answer, witness): does some extension derive the atom (or every atom of an iterable)?")
              .c_str())
      .def(
          "sceptical",
          [](PyAba& af, const py::object& arg, const std::string& sem, const Timeout& t) {
            // True asks the sceptical question, where the witness comes with a no instead of a
            // yes.
            return queries::verdict(af, true, arg, sem, t);
          },
          py::arg("arg"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
          aba_doc("sceptical(self, arg: Name | Iterable[Name], sem: str, *, timeout: float | None = None) "
                  "-> tuple[bool, set[Name] | None]",
                  "(answer, witness): does every extension derive the atom (or every atom of an iterable)? "
                  "The witness is an extension that does not.")
              .c_str())
      .def(
          "accepted",
          [](PyAba& af, const std::string& sem, const std::string& mode, const Timeout& t) {
            return queries::accepted(af, sem, mode, t);
          },
          py::arg("sem"), py::arg("mode") = "credulous", py::kw_only(), py::arg("timeout") = py::none(),
          aba_doc("accepted(self, sem: str, mode: str = 'credulous', *, timeout: float | None = None) "
                  "-> dict[Name, bool]",
                  "Every atom's acceptance in one call: a dict atom -> bool.")
              .c_str());

  // Equality follows contents that edits change, so a hash taken earlier would no longer match.
  // With None, hash() and use as a dict key or set member raise TypeError.
  m.attr("AbaFramework").attr("__hash__") = py::none();  // mutable

  // pybind11 chains functions of one name in a module and picks by argument types, so a first
  // argument that is no AbaFramework falls through to the other overloads. This and the functions
  // below add to that chain, not replace it.
  m.def(
      "some_extension",
      [](PyAba& af, const std::string& sem, const Timeout& t) { return queries::some_extension(af, sem, t); },
      py::arg("af"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
      "On an AbaFramework: af.some_extension(sem).");
  // The default of max_count is written here and at the method; both need the same value for the
  // two forms to agree.
  m.def(
      "extensions",
      [](PyAba& af, const std::string& sem, int max_count, const Timeout& t) {
        return queries::extensions(af, sem, max_count, t);
      },
      py::arg("af"), py::arg("sem"), py::arg("max_count") = 0, py::kw_only(), py::arg("timeout") = py::none(),
      "On an AbaFramework: af.extensions(sem, max_count).");
  // Same helper and same False flag as the method, so both forms give the same (answer, witness)
  // pair.
  m.def(
      "credulous",
      [](PyAba& af, const py::object& arg, const std::string& sem, const Timeout& t) {
        return queries::verdict(af, false, arg, sem, t);
      },
      py::arg("af"), py::arg("arg"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
      "On an AbaFramework: af.credulous(arg, sem).");
  // Differs from the credulous overload only in the True flag; mixing them up would still compile
  // and run.
  m.def(
      "sceptical",
      [](PyAba& af, const py::object& arg, const std::string& sem, const Timeout& t) {
        return queries::verdict(af, true, arg, sem, t);
      },
      py::arg("af"), py::arg("arg"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
      "On an AbaFramework: af.sceptical(arg, sem).");
  // The mode defaults to "credulous" here as in the method, and the two defaults have to be
  // changed together.
  m.def(
      "accepted",
      [](PyAba& af, const std::string& sem, const std::string& mode, const Timeout& t) {
        return queries::accepted(af, sem, mode, t);
      },
      py::arg("af"), py::arg("sem"), py::arg("mode") = "credulous", py::kw_only(), py::arg("timeout") = py::none(),
      "On an AbaFramework: af.accepted(sem, mode).");
}
