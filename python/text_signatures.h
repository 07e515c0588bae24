// inspect.signature() for the extension's functions: CPython reads a
// builtin's signature from a first docstring line "name(a, b=1)\n--\n\n",
// which takes no annotations. Each docstring here starts with the annotated
// signature the stub gives; once every function is defined (overloads make
// their docstring anew), the plain form is put in front of it.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace text_signatures {

namespace py = pybind11;

// "f(self, a: T = d, *, b: U | None = None) -> R" -> "f(self, a=d, *, b=None)"
// (not "$self": pybind11's functions look bound, and inspect would drop it);
// empty when the line is no signature of `name`.
inline std::string plain(const std::string& name, const char* doc) {
  const std::string line(doc, std::strcspn(doc, "\n"));
  if (line.compare(0, name.size() + 1, name + "(") != 0) return {};
  std::vector<std::string> params(1);
  int depth = 0;
  std::size_t i = name.size() + 1;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (depth == 0 && c == ')') break;
    if (c == '[' || c == '(') ++depth;
    if (c == ']' || c == ')') --depth;
    if (depth == 0 && c == ',') params.emplace_back();
    else params.back() += c;
  }
  if (i == line.size()) return {};
  std::string out = name + "(";
  bool first = true;
  for (std::string p : params) {
    p.erase(0, p.find_first_not_of(' '));
    if (p.empty()) continue;
    const std::size_t eq = p.find(" = ");
    const std::string def = eq == std::string::npos ? std::string() : "=" + p.substr(eq + 3);
    std::string id = p.substr(0, std::min(p.find(':'), std::min(eq, p.find('='))));
    id.erase(id.find_last_not_of(' ') + 1);
    out += (first ? "" : ", ") + id + def;
    first = false;
  }
  return out + ")\n--\n\n";
}

inline void add_to(PyObject* fn, const std::string& name) {
  if (PyInstanceMethod_Check(fn)) fn = PyInstanceMethod_GET_FUNCTION(fn);
  if (!PyCFunction_Check(fn)) return;
  PyMethodDef* def = reinterpret_cast<PyCFunctionObject*>(fn)->m_ml;
  if (!def->ml_doc) return;
  const std::string sig = plain(name, def->ml_doc);
  if (sig.empty()) return;
  // pybind11 made ml_doc with strdup and frees it with free.
  char* old = const_cast<char*>(def->ml_doc);
  def->ml_doc = strdup((sig + old).c_str());
  std::free(old);
}

// The module's functions and its classes' methods (static ones too).
inline void add(py::module_& m) {
  for (const auto& [key, value] : py::dict(m.attr("__dict__"))) {
    const std::string name = py::str(key);
    if (PyType_Check(value.ptr())) {
      for (const auto& [k, v] : py::dict(value.attr("__dict__"))) {
        py::object f = py::reinterpret_borrow<py::object>(v);
        if (PyObject_TypeCheck(f.ptr(), &PyStaticMethod_Type)) f = f.attr("__func__");
        add_to(f.ptr(), py::str(k));
      }
    } else {
      add_to(value.ptr(), name);
    }
  }
}

}  // namespace text_signatures
