// Frameworks, expression parsing and captured streams for the heuristic
// tests.
#pragma once

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AAF.h"
#include "heuristic.h"
#include "parser.h"

namespace heur {

// A framework and its attack index; the index refers to nothing in the AAF,
// but both live together as the driver keeps them.
struct Framework {
  AAF aaf;
  std::unique_ptr<AttackRelation> ar;
};

// Arguments named a0, a1, ... and the attacks given.
inline Framework make(int n, const std::vector<std::pair<int, int>>& atts) {
  Framework f;
  f.aaf.args.reserve(n);
  for (int i = 0; i < n; ++i) f.aaf.args.push_back(Argument{i, "a" + std::to_string(i)});
  f.aaf.atts.reserve(atts.size());
  for (auto [x, y] : atts) f.aaf.atts.push_back(Attack{f.aaf.args[x], f.aaf.args[y]});
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  return f;
}

inline Framework load(const std::string& fixture) {
  Framework f;
  std::ifstream in(std::string(TARVIND_FIXTURES) + "/" + fixture);
  parseAPX(f.aaf, in);
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  return f;
}

// Redirects a stream into a string for the lifetime of the object.
class Capture {
 public:
  explicit Capture(std::ostream& s) : s(s), old(s.rdbuf(buf.rdbuf())) {}
  ~Capture() { s.rdbuf(old); }
  std::string str() const { return buf.str(); }

 private:
  std::ostream& s;
  std::ostringstream buf;
  std::streambuf* old;
};

struct Parsed {
  std::unique_ptr<Heuristic> h;
  std::string err;  // everything written to stderr while parsing
};

inline Parsed parse(Framework& f, const std::string& expr) {
  std::istringstream in(expr);
  Parsed p;
  Capture cap(std::cerr);
  p.h.reset(parseHeuristic(f.aaf, *f.ar, in));
  p.err = cap.str();
  return p;
}

inline std::vector<double> scores(const Heuristic& h) {
  std::vector<double> s;
  for (const auto& p : h.order) s.push_back(p.second);
  return s;
}

inline std::vector<int> ids(const Heuristic& h) {
  std::vector<int> s;
  for (const auto& p : h.order) s.push_back(p.first);
  return s;
}

// A labelling state set by hand, as a search would leave it.
class FakeSearch : public HeuristicAlgorithm {
 public:
  explicit FakeSearch(int n) {
    pos_range.assign(n, 0);
    neg_range.assign(n, 0);
    agressor_cnt.assign(n, 0);
    labels.assign(n, labels::BLANK);
  }
  std::vector<int>& pos() { return pos_range; }
  std::vector<int>& neg() { return neg_range; }
  std::vector<int>& aggressors() { return agressor_cnt; }
  labelling_t& labelling() { return labels; }
};

}  // namespace heur
