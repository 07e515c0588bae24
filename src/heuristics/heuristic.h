// The heuristic base: one (argument, score) pair per argument in `order`,
// position-wise arithmetic, sorting, extremes and listings; the constant
// heuristic; the labelling state a running search shows to heuristics; and
// the expression parser that builds and combines heuristics.
#pragma once

#include <iosfwd>
#include <utility>
#include <vector>

#include "model/AAF.h"
#include "model/collector.h"

using rational_t = double;

// Labelling state of a backtracking search, read by dynamic heuristics. The
// deriving search sizes and keeps the arrays; the accessors return the live
// arrays, so a reader always sees the current partial labelling.
class HeuristicAlgorithm {
 public:
  const int* get_pos_range() const { return pos_range.data(); }
  const int* get_neg_range() const { return neg_range.data(); }
  const int* get_aggressor_cnt() const { return agressor_cnt.data(); }
  const labelling_t& get_labels() const { return labels; }

 protected:
  std::vector<int> pos_range;     // IN arguments attacking this one
  std::vector<int> neg_range;     // IN arguments this one attacks
  std::vector<int> agressor_cnt;  // attackers not attacked by the IN set
  labelling_t labels;
};

class Heuristic {
 public:
  Heuristic(bool dyn, bool con) : _dynamic(dyn), _const(con) {}
  virtual ~Heuristic() = default;

  // Argument to branch on at position `from`; the base returns the id stored
  // there and ignores the search state.
  virtual int get(int from, const HeuristicAlgorithm& algo);

  // Combines other's scores into ours position by position ('+', '-', '*',
  // '/', '^'); messages go to stderr without a line end.
  void zip_in_place(const Heuristic* other, char op);
  void sort(int from);           // descending score, stable
  void sortAscending(int from);  // ascending score, stable
  rational_t get_min_val() const;  // min(0, least score)
  rational_t get_max_val() const;  // max(0, greatest score)
  bool is_dynamic() const { return _dynamic; }
  bool is_const() const { return _const; }
  bool isEmpty() const { return order.empty(); }
  void printOrder(AAF& aaf) const;  // the listing on stdout

 protected:
  const bool _dynamic;
  const bool _const;

 public:
  std::vector<std::pair<int, rational_t>> order;
};

// One line per pair: "id : score".
std::ostream& operator<<(std::ostream& out, const Heuristic& h);

class ConstHeuristic : public Heuristic {
 public:
  ConstHeuristic(rational_t value, int n);
  int get(int from, const HeuristicAlgorithm& algo) override;  // returns from
};

// Reads one prefix term from `in` and builds it; nullptr when it cannot be
// built. The caller owns the result.
Heuristic* parseHeuristic(AAF& aaf, AttackRelation& ar, std::istream& in);
