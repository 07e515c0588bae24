/*
 * Keeps one list of (argument, score) pairs and works on it in place. Arithmetic matches entries
 * by position while sorting moves them, so operands must be combined while both lists still have
 * the same argument at each position. After a sort, the position passed to the base get() is a
 * rank.
 */
#include "heuristics/heuristic.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace tarvind {


// ---------------------------------------------------------------- base

int Heuristic::get(int from, const HeuristicAlgorithm&) { return order[from].first; }

// Only our scores change; the ids in `other` are never compared with ours. On a size mismatch
// nothing is modified.
void Heuristic::zip_in_place(const Heuristic* other, char op, Messages& messages) {
  if (order.size() != other->order.size()) {
    messages.err("Fail: Arithmetic Operation on Heuristics of Different Dimensions");
    return;
  }
  for (size_t i = 0; i < order.size(); ++i) {
    rational_t& s = order[i].second;
    const rational_t t = other->order[i].second;
    switch (op) {
      case '+': s = s + t; break;
      case '-': s = s - t; break;
      case '*': s = s * t; break;
      case '/':
        // A zero divisor leaves the score as it was and reports once per such position: 6 / 0
        // stays 6.
        if (t == 0.0)
          messages.err("Fail: division by zero");
        else
          s = s / t;
        break;
      // A negative base with a fractional exponent gives NaN, which sort_scores() later puts last.
      case '^': s = std::pow(s, t); break;
      default: break;
    }
  }
}

namespace {

// Stable sort by score with not-a-number scores after every number, keeping
// their order: ties keep their previous order, so listings, backtrack counts
// and extension order are the same on every machine.
template <typename Less>
void sort_scores(std::vector<std::pair<int, rational_t>>& order, int from, Less less) {
  if (from < 0) from = 0;
  if (static_cast<size_t>(from) >= order.size()) return;
  auto first = order.begin() + from;
  // NaN compares false both ways, which breaks the ordering std::stable_sort requires, so it is
  // partitioned off first. Descending, 2, NaN, 5 becomes 2, 5, NaN, then 5, 2, NaN.
  auto nan_begin = std::stable_partition(
      first, order.end(), [](const std::pair<int, rational_t>& p) { return !std::isnan(p.second); });
  std::stable_sort(first, nan_begin,
                   [&](const std::pair<int, rational_t>& a, const std::pair<int, rational_t>& b) {
                     return less(a.second, b.second);
                   });
}

}  // namespace

void Heuristic::sort(int from) {
  sort_scores(order, from, [](rational_t a, rational_t b) { return a > b; });
}

void Heuristic::sortAscending(int from) {
  sort_scores(order, from, [](rational_t a, rational_t b) { return a < b; });
}

rational_t Heuristic::get_min_val() const {
  // Starting from 0 means scores 3 and 5 yield 0, as does an empty list; NaN never replaces v.
  rational_t v = 0.0;
  for (const auto& p : order)
    if (p.second < v) v = p.second;
  return v;
}

rational_t Heuristic::get_max_val() const {
  rational_t v = 0.0;
  for (const auto& p : order)
    if (p.second > v) v = p.second;
  return v;
}

std::string Heuristic::printOrder(const AAF& aaf) const {
  std::ostringstream out;
  out << "heuristic order \nfirst , second \n";
  for (size_t i = 0; i < order.size(); ++i) {
    if (i) out << '\n';
    out << aaf.name(order[i].first) << " , " << order[i].second;
  }
  out << '\n';
  return out.str();
}

std::ostream& operator<<(std::ostream& out, const Heuristic& h) {
  for (const auto& p : h.order) out << p.first << " : " << p.second << '\n';
  return out;
}

// ---------------------------------------------------------------- constant

ConstHeuristic::ConstHeuristic(rational_t value, int n) : Heuristic(false, true) {
  // A negative n would convert to a huge size_t and make reserve() throw.
  order.reserve(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) order.emplace_back(i, value);
}

// Ignores `order`, so sorting or combining never changes the answer.
int ConstHeuristic::get(int from, const HeuristicAlgorithm&) { return from; }

}  // namespace tarvind
