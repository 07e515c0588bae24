// The heuristic base: one (argument, score) pair per argument in `order`,
// position-wise arithmetic, sorting, extremes and listings; and the constant
// heuristic. The concrete heuristics derive from it; the expression language
// above them builds and combines them.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "model/AAF.h"
#include "model/collector.h"
#include "model/labelling.h"
#include "model/messages.h"

namespace tarvind {

using rational_t = double;

class Heuristic {
 public:
  Heuristic(bool dyn, bool con) : _dynamic(dyn), _const(con) {}
  virtual ~Heuristic() = default;

  // Argument to branch on at position `from`; the base returns the id stored
  // there and ignores the search state.
  virtual int get(int from, const HeuristicAlgorithm& algo);

  // Combines other's scores into ours position by position ('+', '-', '*',
  // '/', '^'); warnings go to `messages` for stderr, without a line end.
  void zip_in_place(const Heuristic* other, char op, Messages& messages);
  void sort(int from);           // descending score, stable
  void sortAscending(int from);  // ascending score, stable
  rational_t get_min_val() const;  // min(0, least score)
  rational_t get_max_val() const;  // max(0, greatest score)
  bool is_dynamic() const { return _dynamic; }
  bool is_const() const { return _const; }
  bool isEmpty() const { return order.empty(); }
  std::string printOrder(const AAF& aaf) const;  // the listing for stdout

 protected:
  const bool _dynamic;
  const bool _const;

 public:
  std::vector<std::pair<int, rational_t>> order;
  // What building this heuristic had to say (warnings for stdout).
  Messages notes;
};

// One line per pair: "id : score".
std::ostream& operator<<(std::ostream& out, const Heuristic& h);

class ConstHeuristic : public Heuristic {
 public:
  ConstHeuristic(rational_t value, int n);
  int get(int from, const HeuristicAlgorithm& algo) override;  // returns from
};

}  // namespace tarvind
