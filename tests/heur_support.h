// Frameworks, expression parsing and captured streams for the heuristic
// tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/AAF.h"
#include "model/messages.h"
#include "heuristics/expression.h"
#include "heuristics/heuristic.h"
#include "io/parser.h"

using namespace tarvind;

namespace heur {

// A framework and its attack index; the index refers to nothing in the AAF,
// but both live together as the driver keeps them.
struct Framework {
  AAF aaf;
  std::unique_ptr<AttackRelation> ar;
};

// Arguments named a0, a1, ... and the attacks given.
inline AAF make_aaf(int n, const std::vector<std::pair<int, int>>& atts) {
  AAF aaf;
  for (int i = 0; i < n; ++i) aaf.add_arg("a" + std::to_string(i));
  aaf.atts.reserve(atts.size());
  for (auto [x, y] : atts) aaf.atts.push_back(Attack{x, y});
  return aaf;
}

inline Framework make(int n, const std::vector<std::pair<int, int>>& atts) {
  Framework f;
  f.aaf = make_aaf(n, atts);
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  return f;
}

inline Framework load(const std::string& fixture) {
  Framework f;
  std::ifstream in(std::string(TARVIND_FIXTURES) + "/" + fixture);
  EXPECT_TRUE(in.good()) << fixture;
  parseAPX(f.aaf, in);
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  return f;
}

// Everything a unit had to say, both streams, in order.
inline std::string text_of(const Messages& m) {
  std::string s;
  for (const Message& x : m.list) s += x.text;
  return s;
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
  std::string err;  // everything parsing had to say
};

inline Parsed parse(Framework& f, const std::string& expr) {
  std::istringstream in(expr);
  Parsed p;
  Messages messages;
  p.h = parseHeuristic(f.aaf, *f.ar, in, messages);
  p.err = text_of(messages);
  return p;
}

inline std::vector<double> scores(const Heuristic& h) {
  std::vector<double> s;
  for (const auto& p : h.order) s.push_back(p.second);
  return s;
}

// Scores of a heuristic as built, whose pairs must still be in identifier
// order.
inline std::vector<double> construction_scores(const Heuristic& h) {
  for (size_t i = 0; i < h.order.size(); ++i)
    EXPECT_EQ(h.order[i].first, static_cast<int>(i)) << "pairs must be in identifier order";
  return scores(h);
}

inline void expect_scores(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "argument " << i;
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
  explicit FakeSearch(labelling_t l) : FakeSearch(static_cast<int>(l.size())) {
    labels = std::move(l);
  }
  std::vector<int>& pos() { return pos_range; }
  std::vector<int>& neg() { return neg_range; }
  std::vector<int>& aggressors() { return agressor_cnt; }
  labelling_t& labelling() { return labels; }
};

}  // namespace heur
