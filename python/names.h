// What the module's framework classes share: the Python object of each name
// (a name is given as str or int and comes back as the object first given
// for it), and the acceptance modes by their names.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "tarvind/tarvind.hpp"

namespace names {

namespace py = pybind11;

class Names {
 public:
  // `what`: the names' kind in messages ("argument", "atom").
  explicit Names(const char* what) : what_(what) {}
  virtual ~Names() = default;
  Names(const Names&) = default;
  Names(Names&&) = default;
  Names& operator=(const Names&) = default;
  Names& operator=(Names&&) = default;
  // Whether the name `k` is still in use; the objects of the others are
  // dropped now and then, so that memory follows the names present, not
  // every name ever given.
  virtual bool alive(const std::string&) const { return true; }

  std::string key(const py::handle& name) {
    if (py::isinstance<py::bool_>(name) ||
        !(py::isinstance<py::str>(name) || py::isinstance<py::int_>(name)))
      throw py::type_error(std::string(what_) + " names are str or int, not " +
                           std::string(py::str(py::type::of(name).attr("__name__"))));
    std::string k = py::str(name);
    if (!objects.count(k) && !file_number(k)) {
      if (objects.size() >= prune_at) prune();
      objects.emplace(k, py::reinterpret_borrow<py::object>(name));
    }
    return k;
  }
  // One name, or every name of an iterable.
  std::vector<std::string> keys(const py::handle& arg) {
    if (py::isinstance<py::str>(arg) || py::isinstance<py::int_>(arg)) return {key(arg)};
    std::vector<std::string> out;
    for (const py::handle& a : arg) out.push_back(key(a));
    return out;
  }
  py::object object(const std::string& k) const {
    const auto it = objects.find(k);
    if (it != objects.end()) return it->second;
    return file_number(k) ? py::object(py::int_(std::stoll(k))) : py::object(py::str(k));
  }
  py::set as_set(const tarvind::Extension& e) const {
    py::set s;
    for (const std::string& k : e) s.add(object(k));
    return s;
  }
  py::list as_list(const std::vector<std::string>& ks) const {
    py::list out;
    for (const std::string& k : ks) out.append(object(k));
    return out;
  }
  py::tuple verdict(const tarvind::Verdict& v) const {
    return py::make_tuple(v.yes, v.witness ? py::object(as_set(*v.witness)) : py::none());
  }
  // Names that are the numbers 1..count of a file (ICCMA 2023 arguments,
  // ABA atoms) come back as ints, made when asked for: a million of them
  // cost nothing at reading.
  void numbered(long long count) { numbers = count; }

 private:
  // Amortised: at least as many names are added between two prunes as
  // stayed after the last one.
  void prune() {
    for (auto it = objects.begin(); it != objects.end();)
      it = alive(it->first) ? std::next(it) : objects.erase(it);
    prune_at = std::max<std::size_t>(1024, 2 * objects.size());
  }

  bool file_number(const std::string& k) const {
    if (numbers <= 0 || k.empty() || k.size() > 18 || k[0] == '0') return false;
    long long v = 0;
    for (const char c : k) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    return v <= numbers;
  }

  const char* what_;
  long long numbers = 0;  // names 1..numbers are a file's numbers
  std::unordered_map<std::string, py::object> objects;
  std::size_t prune_at = 1024;
};

inline tarvind::Acceptance acceptance_named(const std::string& mode) {
  if (mode == "credulous") return tarvind::Acceptance::CREDULOUS;
  if (mode == "sceptical" || mode == "skeptical") return tarvind::Acceptance::SCEPTICAL;
  throw tarvind::Error("unknown mode \"" + mode + "\" (use credulous or sceptical)");
}

}  // namespace names
