// The extension tarvind._tarvind over the C++ API (the package tarvind
// re-exports it): frameworks of names given as strings or ints (each name
// comes back as the object first given for it), the tasks as methods and as
// functions, and AFSolver with the methods of the IPAFAIR Python interface.
// tarvind.Error (a ValueError) carries the library's message.
//
// pybind11's own signatures say `-> list` and `-> tuple`; they are off, and
// each docstring starts with the signature the stub (_tarvind.pyi) gives
// (text_signatures.h makes inspect.signature() read it).
// Every call that may take long runs through long_call::run: without the
// interpreter's lock, stopped by Ctrl-C or its timeout.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "aba_bindings.h"
#include "long_call.h"
#include "module.h"
#include "names.h"
#include "tarvind/tarvind.hpp"
#include "tarvind/version.h"
#include "text_signatures.h"

namespace py = pybind11;
using long_call::Timeout;

namespace {

// A framework and the Python object of each name.
struct PyFramework : names::Names {
  // Queries and edits go to fw by the text of a name, while the Names base maps that text back to
  // a Python object. A name passes through key() before it is added to fw, so that its object is
  // on record when fw reports it.
  tarvind::Framework fw;
  // Edits so far: an extension iterator refuses to go on after one.
  std::uint64_t edits = 0;

  // "argument" is the word key() puts in its TypeError. The framework is taken by value and moved,
  // so one fresh from a reader is not copied.
  explicit PyFramework(tarvind::Framework f = tarvind::Framework()) : Names("argument"), fw(std::move(f)) {}
  // Names::prune() asks this for each stored object and drops those whose name fw does not hold,
  // such as removed arguments or names from failed edits.
  bool alive(const std::string& k) const override { return fw.has_argument(k); }
  // Adds the argument unless it is there already, so repeats are harmless. As 1 and "1" both have
  // the key "1", the second of them adds nothing and the first one's object stays.
  void ensure(const py::handle& name) {
    const std::string k = key(name);
    if (!fw.has_argument(k)) fw.add_argument(k);
  }
};

// None and the empty string both mean AUTO. Any other text goes to the library's own lookup, in
// whose hands the refusal of unknown formats is.
tarvind::FileFormat format_of(const std::optional<std::string>& fmt) {
  return !fmt || fmt->empty() ? tarvind::FileFormat::AUTO : tarvind::file_format_named(*fmt);
}

// Reads without the lock and without a deadline. For an ICCMA 2023 file the argument count is
// passed to numbered(): with 3 arguments, "1" to "3" come back as the ints 1 to 3 though no object
// is stored for them, while a "4" added later is stored as it was given.
PyFramework* load(const std::string& path, tarvind::FileFormat f) {
  auto* p = new PyFramework(long_call::run(std::nullopt, [&] { return tarvind::Framework::from_file(path, f); }));
  // ICCMA 2023 arguments are numbers: they come back as ints.
  if ((f == tarvind::FileFormat::AUTO ? tarvind::file_format_of(path) : f) == tarvind::FileFormat::I23)
    p->numbered(static_cast<long long>(p->fw.arguments().size()));
  // The raw pointer passes to Python: pybind11's default policy for a returned pointer is to take
  // ownership, so the framework is deleted with its Python object.
  return p;
}

// An answer by a deadline, without the lock: (yes, exact, source).
py::tuple by_deadline(PyFramework& af, bool sceptical, const py::object& arg, const std::string& sem,
                      double deadline) {
  // Semantics and name are turned into C++ values first, with the lock held. key() takes a single
  // name, so a list, which credulous() accepts, is a TypeError here.
  const tarvind::Sem s = sem_of(sem);
  const std::string k = af.key(arg);
  // The deadline goes to the library and not to run(), which gets std::nullopt: as a timeout of
  // run() it would end the call with TimeoutError, where this query has to return a guess. Ctrl-C
  // still stops it.
  const tarvind::DeadlineVerdict v = long_call::run(std::nullopt, [&] {
    return sceptical ? af.fw.sceptical_by(k, s, deadline) : af.fw.credulous_by(k, s, deadline);
  });
  // exact tells a settled answer from a guess, so callers need it along with yes. The tuple is
  // built here because the lock is held again.
  return py::make_tuple(v.yes, v.exact, v.source);
}

// The format must be a definite one: a string has no file name to tell it by, and from_text()
// refuses AUTO before calling this. The ints for ICCMA 2023 names work as in load().
PyFramework* load_text(const std::string& text, tarvind::FileFormat f) {
  auto* p = new PyFramework(long_call::run(std::nullopt, [&] { return tarvind::Framework::from_text(text, f); }));
  if (f == tarvind::FileFormat::I23) p->numbered(static_cast<long long>(p->fw.arguments().size()));
  return p;
}

// Keeps the order of fw.arguments() and gives each name as its Python object.
py::list arguments_of(const PyFramework& f) { return f.as_list(f.fw.arguments()); }

// Both ends go through object(), so a name looks the same here as in arguments_of(). Building
// tuples needs the lock, so this is no long call.
py::list attacks_of(const PyFramework& f) {
  py::list out;
  for (const auto& [a, b] : f.fw.attacks()) out.append(py::make_tuple(f.object(a), f.object(b)));
  return out;
}

// A framework of the given names (the Python object of each) and attacks
// between them, by index; the C++ part runs as a long call.
std::unique_ptr<PyFramework> made_of(const std::vector<py::object>& names,
                                     const std::vector<std::pair<std::uint32_t, std::uint32_t>>& attacks) {
  // The unique_ptr frees the half-built framework when a bad name, a bad index, a repeated attack
  // or Ctrl-C throws below.
  auto p = std::make_unique<PyFramework>();
  std::vector<std::string> keys;
  keys.reserve(names.size());
  // key() checks the type of each name and touches Python objects, so all keys are made before the
  // lock is released. Position i in keys is the index i that the attacks use.
  for (const py::object& n : names) keys.push_back(p->key(n));
  long_call::run(std::nullopt, [&] {
    // One counter runs over names and attacks together, so the distance between stop points does
    // not depend on where one loop ends and the other begins.
    std::size_t done = 0;
    // Names and attacks come from a framework, so each once: a repeated
    // one (a state made by hand) is an Error of add_*.
    for (const std::string& k : keys) {
      // All names go in before the first attack, because add_attack() needs both of its ends to
      // exist.
      p->fw.add_argument(k);
      // True at every 4096th edit (4096, 8192, ...): often enough for Ctrl-C to be noticed during
      // a large build, rare enough to cost next to nothing per edit.
      if ((++done & 4095) == 0) tarvind::stop_point();
    }
    for (const auto& [a, b] : attacks) {
      // The indices may come straight from a pickle's bytes, so they are checked before keys is
      // read. With 3 names the valid ones are 0 to 2, and a 3 throws. Being unsigned, they need no
      // check below zero.
      if (a >= keys.size() || b >= keys.size()) throw tarvind::Error("an attack names no argument of the state");
      p->fw.add_attack(keys[a], keys[b]);
      if ((++done & 4095) == 0) tarvind::stop_point();
    }
  });
  return p;
}

// The names (their Python objects) and the attacks by index into them.
std::pair<std::vector<py::object>, std::vector<std::pair<std::uint32_t, std::uint32_t>>> parts_of(
    const PyFramework& f) {
  // One snapshot of the names serves both halves of the result, so an index always refers to the
  // same order as the list of objects.
  const std::vector<std::string> args = f.fw.arguments();
  std::vector<py::object> names;
  names.reserve(args.size());
  // Looking up objects changes their reference counts, so it is done here with the lock and kept
  // out of the long call below.
  for (const std::string& k : args) names.push_back(f.object(k));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> atts;
  // Only strings and integers are handled from here on, which is what lets this part run without
  // the lock.
  long_call::run(std::nullopt, [&] {
    std::unordered_map<std::string, std::uint32_t> index;
    index.reserve(args.size());
    // Maps each name to its position, so every attack costs two hash lookups and no search through
    // the names. With the arguments a, b, c the attack (c, a) becomes (2, 0).
    for (std::uint32_t i = 0; i < args.size(); ++i) index.emplace(args[i], i);
    for (const auto& [a, b] : f.fw.attacks()) atts.emplace_back(index.at(a), index.at(b));
  });
  // Moving hands over the vectors as they are, with no copy of the lists and no change to the
  // objects' reference counts.
  return {std::move(names), std::move(atts)};
}

// Takes the framework apart and builds it anew, so the copy shares no solver with the original and
// edits of one do not reach the other. The edit counter and the thread setting are not carried
// over; they start as in a new framework.
std::unique_ptr<PyFramework> copy_of(const PyFramework& f) {
  const auto [names, atts] = parts_of(f);
  return made_of(names, atts);
}

// A pickle holds the names and the attacks as little-endian uint32 index
// pairs: a list of millions of tuples would take ten times as long.
py::tuple state_of(const PyFramework& f) {
  // from_state() reads this layout back, so the two functions have to change together, and a
  // change makes pickles already stored unreadable.
  const auto [names, atts] = parts_of(f);
  // Each attack takes 8 bytes, 4 for either end, so the full size is known and the loop fills the
  // bytes in place.
  std::string bytes(atts.size() * 8, '\0');
  for (std::size_t i = 0; i < atts.size(); ++i)
    for (int j = 0; j < 4; ++j) {
      // The shift binds tighter than the &, so this takes byte j, lowest first. The attack (258,
      // 1) is written as 2 1 0 0 1 0 0 0, since 258 is 1 * 256 + 2. Shifting makes the result the
      // same on machines of either byte order.
      bytes[8 * i + j] = static_cast<char>(atts[i].first >> (8 * j) & 0xff);
      bytes[8 * i + 4 + j] = static_cast<char>(atts[i].second >> (8 * j) & 0xff);
    }
  py::list out;
  for (const py::object& n : names) out.append(n);
  // py::bytes takes the length from the std::string, so zero bytes inside, which small indices are
  // full of, do not cut it short.
  return py::make_tuple(out, py::bytes(bytes));
}

std::unique_ptr<PyFramework> from_state(const py::tuple& state) {
  // The shape is checked before anything is cast, so a foreign state gives a clear ValueError. The
  // first part may be any iterable of names.
  if (state.size() != 2 || !py::isinstance<py::bytes>(state[1]))
    throw py::value_error("a Framework's state is (arguments, attacks as bytes)");
  std::vector<py::object> names;
  // Borrowing adds a reference, which keeps each name alive after the iterator has moved on.
  for (const py::handle& n : state[0].cast<py::iterable>()) names.push_back(py::reinterpret_borrow<py::object>(n));
  const std::string bytes = state[1].cast<std::string>();
  // A length such as 12 would leave half an attack at the end, so it is refused. A length of 0 is
  // fine and means no attacks.
  if (bytes.size() % 8) throw py::value_error("a Framework's attacks are 8 bytes each");
  std::vector<std::pair<std::uint32_t, std::uint32_t>> atts(bytes.size() / 8);
  // Reads the 4 bytes at the given offset, lowest first, the reverse of the loop in state_of().
  // The caller keeps the offset in range, which the length check above guarantees.
  auto word = [&](std::size_t at) {
    std::uint32_t w = 0;
    // The step through unsigned char matters where char is signed: a byte 0xff would otherwise
    // widen to 0xffffffff and overwrite the higher bytes of the word.
    for (int j = 0; j < 4; ++j) w |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + j])) << (8 * j);
    return w;
  };
  for (std::size_t i = 0; i < atts.size(); ++i) atts[i] = {word(8 * i), word(8 * i + 4)};
  // made_of() still checks the type of the names and the range of the indices, so neither is
  // repeated here.
  return made_of(names, atts);
}

// Up to 12 arguments and 24 attacks are written out in full; beyond either limit only the two
// counts appear, so that printing a large framework stays short.
std::string repr_of(const PyFramework& f) {
  const auto args = f.fw.arguments();
  const auto atts = f.fw.attacks();
  if (args.size() > 12 || atts.size() > 24)
    return "<tarvind.Framework with " + std::to_string(args.size()) + " arguments and " +
           std::to_string(atts.size()) + " attacks>";
  // Small ones as the call that makes them; the arguments only when some
  // attack does not name them all.
  std::set<std::string> named;
  // Collects both ends of each attack. They are all arguments of the framework, so comparing sizes
  // is enough to tell whether some argument takes part in no attack.
  for (const auto& [a, b] : atts) named.insert({a, b});
  std::string out = "tarvind.Framework(" + std::string(py::repr(attacks_of(f)));
  // With the arguments a, b, c and the one attack (a, b), named holds 2 names against 3 arguments,
  // so the list of arguments is added; without it the call would lose c.
  if (named.size() != args.size()) out += ", arguments=" + std::string(py::repr(arguments_of(f)));
  return out + ")";
}

// The same arguments (their Python objects equal) and the same attacks.
bool equal(const PyFramework& a, const PyFramework& b) {
  // Copies, as they get sorted: the order in which arguments were added does not count for
  // equality.
  std::vector<std::string> x = a.fw.arguments(), y = b.fw.arguments();
  // A difference in number settles it before any sorting.
  if (x.size() != y.size()) return false;
  // Sorting many names can take long, so it runs without the lock. It compares the names' text
  // only, in which 1 and "1" are the same.
  bool same = long_call::run(std::nullopt, [&] {
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
  });
  // Needs the lock, hence its place between the two long calls. Both sides have the key x[i] by
  // now, so this compares the objects behind it: a framework naming its argument 1 differs from
  // one naming it "1".
  for (std::size_t i = 0; same && i < x.size(); ++i) same = a.object(x[i]).equal(b.object(x[i]));
  // The attacks come last, being often the longest list, and the && skips them once the names
  // differ. Comparing them by text is enough, as the objects of all names are known to be equal.
  return same && long_call::run(std::nullopt, [&] {
           auto s = a.fw.attacks(), t = b.fw.attacks();
           if (s.size() != t.size()) return false;
           std::sort(s.begin(), s.end());
           std::sort(t.begin(), t.end());
           return s == t;
         });
}

// The helper module is imported when one of its functions is first called and not when the
// extension loads. An import error therefore surfaces in that call.
py::object graph_helper(const char* name) { return py::module_::import("tarvind._graph").attr(name); }

const char* const kSemDoc =
    "sem is a semantics code: AD, CO, PR, ST, GR, SST, STG or ID, in any letter case. "
    "timeout (seconds) raises TimeoutError when the answer takes longer; Ctrl-C raises "
    "KeyboardInterrupt. Either way the framework stays usable.";

// Puts the signature first, then the text, then kSemDoc unless sem is false, as for from_networkx,
// which takes neither a semantics nor a timeout. Callers pass c_str() of the temporary result: it
// lives to the end of the statement, and pybind11 copies the docstring while registering.
std::string doc(const std::string& signature, const std::string& text, bool sem = true) {
  return signature + "\n\n" + text + (sem ? std::string("\n\n") + kSemDoc : std::string());
}

}  // namespace

// The order matters: Error is registered before the classes, the functions for Framework before
// register_aba() adds its overloads, and the text signatures come after everything they describe.
PYBIND11_MODULE(_tarvind, m) {
  // The setting lasts as long as this object, whose destructor restores the former one. It
  // therefore also covers register_afsolver() and register_aba(), called before the end of this
  // scope.
  py::options options;
  options.disable_function_signatures();
  m.doc() =
      "Abstract argumentation on tarvind's incremental SAT engine (the extension of the "
      "package tarvind).";
  m.attr("__version__") = TARVIND_VERSION;
  // With ValueError as the base, callers who catch ValueError get the library's errors too. The
  // reference is kept only to set the docstring.
  auto& error = py::register_exception<tarvind::Error>(m, "Error", PyExc_ValueError);
  error.doc() =
      "Every failure of the library's content checks, with its message: a reader's "
      "(\"line 3: ...\"), a missing or repeated argument or attack, an unknown semantics "
      "code. A subclass of ValueError.";
  // Tried before the one above: a file the file system refuses is an OSError
  // of errno's subclass (FileNotFoundError, IsADirectoryError, ...).
  py::register_exception_translator([](std::exception_ptr p) {
    // Only FileError is caught. Any other exception leaves this function again, which is how
    // pybind11 knows to try the translators registered earlier.
    try {
      if (p) std::rethrow_exception(p);
    } catch (const tarvind::FileError& e) {
      // Decodes the path as Python decodes file names, so bytes that are not valid text do not
      // hide the real error. The call returns a new reference, which is why it is stolen and not
      // borrowed.
      py::object name = py::reinterpret_steal<py::object>(
          PyUnicode_DecodeFSDefaultAndSize(e.path().data(), static_cast<Py_ssize_t>(e.path().size())));
      if (!name) return;  // the decoding's own error is set
      // Calling OSError with an errno and a message makes Python choose the subclass: ENOENT gives
      // a FileNotFoundError. The third argument becomes its filename attribute.
      const py::object err = py::handle(PyExc_OSError)(e.code(), std::strerror(e.code()), name);
      // The type is read from the finished object because the constructor, not this code, picked
      // the subclass.
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(err.ptr())), err.ptr());
    }
  });

  // No constructor is bound, so Python code gets these objects only from queries::iterate().
  // __iter__ returns the object itself, so a second loop goes on where the first one stopped.
  py::class_<queries::ExtensionIterator>(m, "ExtensionIterator",
                                "The lazy iterator of Framework.iter_extensions(): each item a set "
                                "of names. An edit of the framework ends it with ValueError.")
      .def("__iter__", [](py::object self) { return self; }, "__iter__(self) -> ExtensionIterator")
      .def("__next__", &queries::ExtensionIterator::next, "__next__(self) -> set[Name]");

  // Most methods below only convert arguments and pass on to the templates in queries, which the
  // module's functions use as well, so a change of behaviour there reaches both.
  py::class_<PyFramework>(m, "Framework",
                          "An abstract argumentation framework: arguments named by str or int "
                          "(a name comes back as the object first given for it; 1 and \"1\" "
                          "are one argument), and attacks between them.\n\n"
                          "It keeps its SAT instances for its life: edits and queries between "
                          "them re-encode nothing. Use each one from one thread at a time; "
                          "queries release the interpreter's lock, so other threads run "
                          "meanwhile. Copies and pickles carry the framework, not the solver's "
                          "state.")
      .def(py::init([](const py::iterable& attacks, const py::object& arguments) {
             auto* p = new PyFramework();
             // These go in before the ends of the attacks, so they fix the order of arguments().
             // Without them the order is that of first mention: the pairs (b, a), (a, c) give b,
             // a, c.
             if (!arguments.is_none())
               for (const py::handle& a : arguments) p->ensure(a);
             for (const py::handle& pair : attacks) {
               // Converts any iterable of two items, so lists work as pairs as well as tuples.
               const py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(pair));
               if (t.size() != 2) throw py::value_error("an attack is a pair (attacker, attacked)");
               // Each end is added to fw before key() is called for the next one, so a prune of
               // the stored objects in that call finds it alive.
               p->ensure(t[0]);
               p->ensure(t[1]);
               const std::string a = p->key(t[0]), b = p->key(t[1]);
               // add_attack() raises on an attack that exists, so the check is what allows the
               // same pair to be given twice.
               if (!p->fw.has_attack(a, b)) p->fw.add_attack(a, b);
             }
             return p;
           }),
           py::arg("attacks"), py::arg("arguments") = py::none(),
           "__init__(self, attacks: Iterable[tuple[Name, Name]], arguments: Iterable[Name] | None = None) -> None\n\n"
           "The pairs' ends and the extra arguments (added first, in order); repeated attacks are "
           "taken once. Framework(G.edges, G.nodes) takes a networkx graph.")
      .def_static(
          "from_file",
          [](const std::string& path, const std::optional<std::string>& fmt) {
            // No timeout is offered here; a long read can still be stopped with Ctrl-C.
            return load(path, format_of(fmt));
          },
          py::arg("path"), py::arg("fmt") = py::none(),
          "from_file(path: str, fmt: str | None = None) -> Framework\n\n"
          "Reads an APX, TGF or ICCMA 2023 file (fmt 'apx', 'tgf' or 'i23'; None: by the "
          "name's ending), plain or gzip, xz or bzip2 data (told by its bytes). ICCMA 2023 "
          "arguments are ints, the others str. OSError (FileNotFoundError, IsADirectoryError, "
          "...) when the file system refuses the file, tarvind.Error when what it holds is bad.")
      .def_static(
          "from_text",
          [](const std::string& text, const std::string& fmt) {
            const tarvind::FileFormat f = format_of(fmt);
            // An empty fmt ends up here too, since format_of() turns it into AUTO.
            if (f == tarvind::FileFormat::AUTO) throw tarvind::Error("from_text needs a format: apx, tgf or i23");
            return load_text(text, f);
          },
          py::arg("text"), py::arg("fmt"),
          "from_text(text: str, fmt: str) -> Framework\n\n"
          "Reads a framework from a string, as from_file reads a file (fmt 'apx', 'tgf' or 'i23'); "
          "tarvind.Error when what it holds is bad.")
      .def_static(
          "from_networkx", [](const py::object& graph) { return graph_helper("from_networkx")(graph); },
          py::arg("graph"),
          doc("from_networkx(graph: Any) -> Framework",
              "The framework of a networkx graph: its nodes are the arguments (in the graph's "
              "order), its edges the attacks; an undirected edge attacks both ways, parallel "
              "edges count once. Any object with nodes and edges will do.",
              false)
              .c_str())
      .def(
          "add_argument",
          [](PyFramework& f, const py::object& a) {
            // The object is recorded before the library is asked. If the call throws, the counter
            // below is not reached, so a refused edit does not end a running iteration.
            f.fw.add_argument(f.key(a));
            ++f.edits;
          },
          py::arg("name"), "add_argument(self, name: Name) -> None\n\nAdds an argument; tarvind.Error when it exists.")
      .def(
          "add_attack",
          [](PyFramework& f, const py::object& a, const py::object& b) {
            // Both names are type-checked before the edit. As in add_argument, only an attack that
            // was really added is counted.
            f.fw.add_attack(f.key(a), f.key(b));
            ++f.edits;
          },
          py::arg("attacker"), py::arg("attacked"),
          "add_attack(self, attacker: Name, attacked: Name) -> None\n\n"
          "Adds an attack between existing arguments; tarvind.Error when it exists or an end is missing.")
      .def(
          "add_attacks",
          [](PyFramework& f, const py::iterable& attacks) {
            // Both ends must exist already, so their objects are known: the
            // names go by their text alone, with key()'s check of the type.
            const auto name_of = [](const py::handle& name) {
              // The shortcut is for exact ints. bool is a subclass of int and must not slip
              // through as a number, so it and other subclasses go on to the checks below.
              if (PyLong_CheckExact(name.ptr())) {
                // str() of an int that fits in 64 bits, without making one.
                int overflow = 0;
                // For an int beyond 64 bits this sets overflow and raises nothing, so the code
                // falls through to the general str() path.
                const long long v = PyLong_AsLongLongAndOverflow(name.ptr(), &overflow);
                // Gives the same decimal text as Python's str(), such as "-5", so it matches the
                // key made when the argument was added.
                if (!overflow) return std::to_string(v);
              }
              if (py::isinstance<py::str>(name) ||
                  (py::isinstance<py::int_>(name) && !py::isinstance<py::bool_>(name)))
                return std::string(py::str(name));
              throw py::type_error("argument names are str or int, not " +
                                   std::string(py::str(py::type::of(name).attr("__name__"))));
            };
            // All pairs are converted before the framework is touched, so a malformed pair or a
            // bad type anywhere in the iterable leaves it unchanged.
            std::vector<std::pair<std::string, std::string>> pairs;
            for (const py::handle& pair : attacks) {
              const py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(pair));
              if (t.size() != 2) throw py::value_error("an attack is a pair (attacker, attacked)");
              pairs.emplace_back(name_of(t[0]), name_of(t[1]));
            }
            // Counted before the call, unlike in the other edits: add_attacks() can fail halfway
            // and keep the attacks added so far, and an iterator must notice those as well.
            ++f.edits;
            f.fw.add_attacks(pairs);
          },
          py::arg("attacks"),
          "add_attacks(self, attacks: Iterable[tuple[Name, Name]]) -> None\n\n"
          "add_attack for each (attacker, attacked) pair, in one call; the first that fails "
          "raises tarvind.Error, the ones before it stay.")
      .def(
          "remove_argument",
          [](PyFramework& f, const py::object& a) {
            // The name's stored object is not dropped here. It stays until a later prune, so a
            // name added again before that comes back as the object first given for it.
            f.fw.remove_argument(f.key(a));
            ++f.edits;
          },
          py::arg("name"),
          "remove_argument(self, name: Name) -> None\n\nRemoves an argument and its attacks; "
          "tarvind.Error when it is missing.")
      .def(
          "remove_attack",
          [](PyFramework& f, const py::object& a, const py::object& b) {
            // An attack that is missing throws before the counter moves, so iterators go on after
            // the failed call.
            f.fw.remove_attack(f.key(a), f.key(b));
            ++f.edits;
          },
          py::arg("attacker"), py::arg("attacked"),
          "remove_attack(self, attacker: Name, attacked: Name) -> None\n\nRemoves an attack; "
          "tarvind.Error when it is missing.")
      .def("arguments", &arguments_of, "arguments(self) -> list[Name]\n\nThe arguments, in the order added (one removed and added again takes its new place).")
      .def("attacks", &attacks_of,
           "attacks(self) -> list[tuple[Name, Name]]\n\nThe attacks as (attacker, attacked) pairs, "
           "by attacker in the order of arguments().")
      .def(
          "some_extension",
          [](PyFramework& af, const std::string& sem, const Timeout& t) { return queries::some_extension(af, sem, t); },
          py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
          doc("some_extension(self, sem: str, *, timeout: float | None = None) -> set[Name] | None",
              "One extension of sem, or None when there is none (only stable semantics may have none).")
              .c_str())
      .def(
          "extensions",
          [](PyFramework& af, const std::string& sem, int max_count, const Timeout& t) {
            // The result is a complete list, so all the extensions asked for are found before the
            // first is seen; iter_extensions() is the way to get them bit by bit.
            return queries::extensions(af, sem, max_count, t);
          },
          py::arg("sem"), py::arg("max_count") = 0, py::kw_only(), py::arg("timeout") = py::none(),
          doc("extensions(self, sem: str, max_count: int = 0, *, timeout: float | None = None) -> list[set[Name]]",
              "The extensions of sem, at most max_count of them (0: all), as a list of sets.")
              .c_str())
      .def(
          "iter_extensions",
          [](py::object self, const std::string& sem, const Timeout& t) {
            // self is taken as a Python object because the iterator stores it to keep the
            // framework alive. The cast gives a reference to the same framework, not a copy.
            PyFramework& af = self.cast<PyFramework&>();
            // Nothing is solved yet. This notes the current edit count, and the first __next__
            // starts the first search; each step gets the whole timeout anew.
            return queries::iterate(self, af, sem, t);
          },
          py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
          doc("iter_extensions(self, sem: str, *, timeout: float | None = None) -> ExtensionIterator",
              "The extensions of sem, found as they are asked for: breaking off early costs only "
              "the extensions found so far. The timeout holds for each step. Edit the framework "
              "only after the iteration.")
              .c_str())
      .def(
          "credulous",
          [](PyFramework& af, const py::object& arg, const std::string& sem, const Timeout& t) {
            // A str or int counts as one name and anything else is walked as an iterable, so "ab"
            // is the argument ab and not a and b.
            return queries::verdict(af, false, arg, sem, t);
          },
          py::arg("arg"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
          doc("credulous(self, arg: Name | Iterable[Name], sem: str, *, timeout: float | None = None) "
              "-> tuple[bool, set[Name] | None]",
              "(answer, witness): is arg (or every name of an iterable) in some extension? The "
              "witness is such an extension, None when the answer is no.")
              .c_str())
      .def(
          "sceptical",
          [](PyFramework& af, const py::object& arg, const std::string& sem, const Timeout& t) {
            // The flag true selects the sceptical query; name conversion and the shape of the
            // result are shared with credulous().
            return queries::verdict(af, true, arg, sem, t);
          },
          py::arg("arg"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
          doc("sceptical(self, arg: Name | Iterable[Name], sem: str, *, timeout: float | None = None) "
              "-> tuple[bool, set[Name] | None]",
              "(answer, witness): is arg (or every name of an iterable) in every extension? The "
              "witness is an extension without it, None when the answer is yes.")
              .c_str())
      .def(
          "credulous_by",
          [](PyFramework& af, const py::object& arg, const std::string& sem, double deadline) {
            // The deadline is a required plain number, with no None, because the answer is built
            // around it.
            return by_deadline(af, false, arg, sem, deadline);
          },
          py::arg("arg"), py::arg("sem"), py::arg("deadline"),
          doc("credulous_by(self, arg: Name, sem: str, deadline: float) -> tuple[bool, bool, str]",
              "(answer, exact, source) within deadline seconds, never TimeoutError: exact when "
              "the grounded labelling, a stable extension or the SAT engine settled it in time, "
              "else the guess of a model over the argument's features; source says which. Under "
              "CO, PR, ST, SST, STG, ID and GR; the engine races `threads` solvers.")
              .c_str())
      .def(
          "sceptical_by",
          [](PyFramework& af, const py::object& arg, const std::string& sem, double deadline) {
            return by_deadline(af, true, arg, sem, deadline);
          },
          py::arg("arg"), py::arg("sem"), py::arg("deadline"),
          doc("sceptical_by(self, arg: Name, sem: str, deadline: float) -> tuple[bool, bool, str]",
              "As credulous_by, for membership in every extension.")
              .c_str())
      .def_property(
          "threads", [](const PyFramework& af) { return af.fw.threads(); },
          [](PyFramework& af, int count) { af.fw.set_threads(count); },
          "Solvers raced by credulous_by and sceptical_by (1, the default: one thread).")
      .def(
          "accepted",
          [](PyFramework& af, const std::string& sem, const std::string& mode, const Timeout& t) {
            // The mode is checked before the search starts, and "skeptical" is taken as well as
            // "sceptical". The dict is filled in the order in which the library returns the
            // verdicts.
            return queries::accepted(af, sem, mode, t);
          },
          py::arg("sem"), py::arg("mode") = "credulous", py::kw_only(), py::arg("timeout") = py::none(),
          doc("accepted(self, sem: str, mode: str = 'credulous', *, timeout: float | None = None) "
              "-> dict[Name, bool]",
              "Every argument's acceptance in one call (mode 'credulous' or 'sceptical'): a dict "
              "name -> bool, in the order of arguments().")
              .c_str())
      .def("copy", [](const PyFramework& f) { return copy_of(f); },
           "copy(self) -> Framework\n\nA framework with the same arguments and attacks (and a solver of its own).")
      .def("__copy__", [](const PyFramework& f) { return copy_of(f); }, "__copy__(self) -> Framework")
      .def(
          "__deepcopy__", [](const PyFramework& f, const py::object&) { return copy_of(f); }, py::arg("memo"),
          "__deepcopy__(self, memo: dict[int, Any]) -> Framework\n\nNames are str or int, so a copy is deep.")
      .def(py::pickle(&state_of, &from_state))
      .def("__repr__", &repr_of, "__repr__(self) -> str")
      .def("__eq__",
           [](const PyFramework& a, const py::object& b) -> py::object {
             // NotImplemented, not False, lets Python try the other operand's comparison. When
             // that declines as well, Python falls back to identity, so af == 3 is False and no
             // error.
             if (!py::isinstance<PyFramework>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             // The cast to a const reference avoids copying the other framework.
             return py::bool_(equal(a, b.cast<const PyFramework&>()));
           },
           py::arg("other"),
           "__eq__(self, other: object) -> bool\n\nThe same arguments and attacks (names compared as "
           "Python objects).")
      .def("to_networkx", [](py::object self) { return graph_helper("to_networkx")(self); },
           "to_networkx(self) -> Any\n\nA networkx.DiGraph of the arguments (nodes) and attacks "
           "(edges). networkx is imported only here.")
      .def("_repr_svg_", [](py::object self) { return graph_helper("repr_svg")(self); },
           "_repr_svg_(self) -> str | None\n\nThe drawing notebooks show: an SVG by Graphviz's dot when "
           "it is installed and the framework is small, None otherwise (the notebook shows the repr).")
      .def("__len__", [](const PyFramework& f) { return f.fw.arguments().size(); },
           "__len__(self) -> int\n\nThe number of arguments.")
      .def(
          "__contains__",
          [](PyFramework& f, const py::object& a) {
            // An object that is no str or int gives False where key() would raise TypeError, as
            // Python's in is expected to do. The text is made directly and not through key(), so
            // asking for unknown names stores no objects.
            return (py::isinstance<py::str>(a) || py::isinstance<py::int_>(a)) && f.fw.has_argument(py::str(a));
          },
          py::arg("name"), "__contains__(self, name: object) -> bool");
  // Equality depends on the content, so a hash would go stale with the next edit and the framework
  // would be lost in its set or dict. With None, hash() raises TypeError.
  m.attr("Framework").attr("__hash__") = py::none();  // mutable

  // This and the functions below take a Framework; register_aba() later adds overloads under the
  // same names, and pybind11 picks by the type of the first argument. The docstrings name both
  // types for that reason.
  m.def(
      "some_extension",
      [](PyFramework& af, const std::string& sem, const Timeout& t) { return queries::some_extension(af, sem, t); },
      py::arg("af"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
      "some_extension(af: Framework | AbaFramework, sem: str, *, timeout: float | None = None) -> set[Name] | None\n\n"
      "af.some_extension(sem).");
  m.def(
      "extensions",
      [](PyFramework& af, const std::string& sem, int max_count, const Timeout& t) {
        return queries::extensions(af, sem, max_count, t);
      },
      py::arg("af"), py::arg("sem"), py::arg("max_count") = 0, py::kw_only(), py::arg("timeout") = py::none(),
      "extensions(af: Framework | AbaFramework, sem: str, max_count: int = 0, *, timeout: float | None = None) "
      "-> list[set[Name]]\n\naf.extensions(sem, max_count).");
  m.def(
      "credulous",
      [](PyFramework& af, const py::object& arg, const std::string& sem, const Timeout& t) {
        // Passes through the same template as the method, so both forms give equal answers and
        // raise the same errors.
        return queries::verdict(af, false, arg, sem, t);
      },
      py::arg("af"), py::arg("arg"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
      "credulous(af: Framework | AbaFramework, arg: Name | Iterable[Name], sem: str, *, timeout: float | None = None) "
      "-> tuple[bool, set[Name] | None]\n\naf.credulous(arg, sem).");
  m.def(
      "sceptical",
      [](PyFramework& af, const py::object& arg, const std::string& sem, const Timeout& t) {
        // Only the flag differs from credulous above; swapping the two would still compile and
        // give plausible but wrong answers.
        return queries::verdict(af, true, arg, sem, t);
      },
      py::arg("af"), py::arg("arg"), py::arg("sem"), py::kw_only(), py::arg("timeout") = py::none(),
      "sceptical(af: Framework | AbaFramework, arg: Name | Iterable[Name], sem: str, *, timeout: float | None = None) "
      "-> tuple[bool, set[Name] | None]\n\naf.sceptical(arg, sem).");
  m.def(
      "accepted",
      [](PyFramework& af, const std::string& sem, const std::string& mode, const Timeout& t) {
        // The default mode is stated here and again in the method, so the two have to be changed
        // together.
        return queries::accepted(af, sem, mode, t);
      },
      py::arg("af"), py::arg("sem"), py::arg("mode") = "credulous", py::kw_only(), py::arg("timeout") = py::none(),
      "accepted(af: Framework | AbaFramework, sem: str, mode: str = 'credulous', *, timeout: float | None = None) "
      "-> dict[Name, bool]\n\naf.accepted(sem, mode).");

  register_afsolver(m);
  // Has to follow the m.def calls above, as its functions are added to theirs as overloads.
  register_aba(m);
  // Stays last, so that the classes and functions registered above are all in m when it runs.
  text_signatures::add(m);
}
