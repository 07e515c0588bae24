// A changing framework kept as plain sets, random edits on it, and the
// brute force's extensions of its current state, for the tests of the
// library's faces (every answer after an edit must equal a solve from
// scratch, here the oracle's).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "brute_force.h"

namespace dyn {

struct State {
  std::set<int> args;
  std::set<std::pair<int, int>> atts;

  // Arguments ascending as oracle identifiers 0..k-1.
  AAF aaf() const {
    AAF f;
    std::map<int, int> id;
    for (int a : args) {
      id[a] = f.arg_count();
      f.add_arg(std::to_string(a));
    }
    for (auto [x, y] : atts) f.atts.push_back(Attack{id.at(x), id.at(y)});
    return f;
  }
  std::vector<int> ordered() const { return {args.begin(), args.end()}; }
  std::string describe() const {
    std::ostringstream s;
    s << "args";
    for (int a : args) s << ' ' << a;
    s << "; attacks";
    for (auto [x, y] : atts) s << ' ' << x << "->" << y;
    return s.str();
  }
};

enum class Op { ADD_ARG, DEL_ARG, ADD_ATT, DEL_ATT };

struct Edit {
  Op op;
  int a, b;
};

// A valid edit on `s` over arguments 1..universe, applied to `s`; deletions
// take the argument's attacks with it.
inline Edit random_edit(std::mt19937& rng, State& s, int universe) {
  for (;;) {
    const int kind = static_cast<int>(rng() % 10);
    const int a = 1 + static_cast<int>(rng() % universe), b = 1 + static_cast<int>(rng() % universe);
    if (kind < 3 && !s.args.count(a)) {
      s.args.insert(a);
      return {Op::ADD_ARG, a, 0};
    }
    if (kind == 3 && s.args.count(a)) {
      s.args.erase(a);
      for (auto it = s.atts.begin(); it != s.atts.end();)
        it = it->first == a || it->second == a ? s.atts.erase(it) : std::next(it);
      return {Op::DEL_ARG, a, 0};
    }
    if (kind >= 4 && kind < 8 && s.args.count(a) && s.args.count(b) && !s.atts.count({a, b})) {
      s.atts.insert({a, b});
      return {Op::ADD_ATT, a, b};
    }
    if (kind >= 8 && s.atts.count({a, b})) {
      s.atts.erase({a, b});
      return {Op::DEL_ATT, a, b};
    }
  }
}

// The oracle's extensions under the codes AD, CO, PR, ST, GR, SST, STG, ID,
// as sets of the state's argument numbers.
using Exts = std::set<std::vector<int>>;

inline std::map<std::string, Exts> expected(const State& s) {
  const oracle::Expected e = oracle::brute_force(s.aaf());
  const std::vector<int> ids = s.ordered();
  auto numbers = [&](const oracle::Extensions& exts) {
    Exts out;
    for (const extension_t& x : exts) {
      std::vector<int> v;
      for (int i : x) v.push_back(ids[i]);
      out.insert(v);
    }
    return out;
  };
  return {{"AD", numbers(e.ad)},   {"CO", numbers(e.co)},   {"PR", numbers(e.pr)},
          {"ST", numbers(e.st)},   {"GR", numbers({e.gr})}, {"SST", numbers(e.sst)},
          {"STG", numbers(e.stg)}, {"ID", numbers({e.id})}};
}

// Some extension holds all of `set` / every one does.
inline bool accepts(const Exts& exts, const std::vector<int>& set, bool sceptical) {
  for (const auto& e : exts) {
    const bool all = std::includes(e.begin(), e.end(), set.begin(), set.end());
    if (sceptical && !all) return false;
    if (!sceptical && all) return true;
  }
  return sceptical;
}

inline std::string show(const std::vector<int>& v) {
  std::string out = "{";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
  return out + "}";
}

}  // namespace dyn
