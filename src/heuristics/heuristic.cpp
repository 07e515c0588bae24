#include "heuristics/heuristic.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "heuristics/heuristic_centrality.h"
#include "heuristics/heuristic_deg.h"
#include "heuristics/heuristic_exp.h"
#include "heuristics/heuristic_scc.h"

// ---------------------------------------------------------------- base

int Heuristic::get(int from, const HeuristicAlgorithm&) { return order[from].first; }

void Heuristic::zip_in_place(const Heuristic* other, char op) {
  if (order.size() != other->order.size()) {
    std::cerr << "Fail: Arithmetic Operation on Heuristics of Different Dimensions";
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
        if (t == 0.0)
          std::cerr << "Fail: division by zero";
        else
          s = s / t;
        break;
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

void Heuristic::printOrder(AAF& aaf) const {
  std::ostream& out = std::cout;
  out << "heuristic order \nfirst , second \n";
  for (size_t i = 0; i < order.size(); ++i) {
    if (i) out << '\n';
    out << aaf.args[order[i].first].label << " , " << order[i].second;
  }
  // One flush for the whole listing, so it precedes later stderr lines when
  // both streams go to one file; a flush per entry would cost a write each.
  out << std::endl;
}

std::ostream& operator<<(std::ostream& out, const Heuristic& h) {
  for (const auto& p : h.order) out << p.first << " : " << p.second << '\n';
  return out;
}

// ---------------------------------------------------------------- constant

ConstHeuristic::ConstHeuristic(rational_t value, int n) : Heuristic(false, true) {
  order.reserve(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) order.emplace_back(i, value);
}

int ConstHeuristic::get(int from, const HeuristicAlgorithm&) { return from; }

// ---------------------------------------------------------------- expressions

namespace {

bool is_operator(const std::string& t) {
  return t == "+" || t == "-" || t == "*" || t == "/" || t == "^";
}

Heuristic* param_fail(const std::string& keyword) {
  std::cerr << "Fail: Heuristic expects different params: " << keyword << std::endl;
  return nullptr;
}

// A keyword with its parameters, read from `in` in table order, or a number;
// nullptr when the token is neither or a parameter cannot be read (a failed
// extraction leaves `in` failed, so the rest of the expression yields none).
Heuristic* parse_leaf(AAF& aaf, AttackRelation& ar, std::istream& in, const std::string& t) {
  if (t == "scc") return new SCCHeuristic(ar);
  if (t == "deg") {
    float a, b;
    if (!(in >> a >> b)) return param_fail(t);
    return new PathHeuristic(ar, 1, a, 1, b);
  }
  if (t == "indeg") return new PathHeuristic(ar, 1, 1.0, 0, 0.0);
  if (t == "outdeg") return new PathHeuristic(ar, 0, 0.0, 1, 1.0);
  if (t == "path") {
    int in_depth, out_depth;
    double in_alpha, out_alpha;
    if (!(in >> in_depth >> in_alpha >> out_depth >> out_alpha)) return param_fail(t);
    return new PathHeuristic(ar, in_depth, in_alpha, out_depth, out_alpha);
  }
  if (t == "outpath") return new PathHeuristic(ar, 0, 0.0, 5, 0.25);
  if (t == "inpath") return new PathHeuristic(ar, 3, -0.1, 0, 0.0);
  if (t == "pm") return new PathHeuristic(ar, 3, -0.1, 5, 0.25);
  if (t == "extdegrat") return new ExtendedDegreeRatioHeuristic(ar);
  if (t == "dynindeg" || t == "aggror") {
    int window_size;
    double weight;
    if (!(in >> window_size >> weight)) return param_fail(t);
    return new DynamicDegreeHeuristic(ar, window_size, weight);
  }
  if (t == "dynindegrat" || t == "aggrorrat") {
    int window_size;
    if (!(in >> window_size)) return param_fail(t);
    return new DynamicDegreeRatioHeuristic(ar, window_size);
  }
  if (t == "dynoutdeg" || t == "defor") {
    int window_size;
    double weight;
    if (!(in >> window_size >> weight)) return param_fail(t);
    return new DefensorHeuristic(ar, window_size, weight);
  }
  if (t == "ceig") return new EigenHeuristic(aaf, 10);
  if (t == "cb") return new BetweennessHeuristic(ar);
  if (t == "exp") return newDenseExponentialHeuristic(aaf, 0, "exp");
  if (t == "dynexp") {
    int window_size;
    if (!(in >> window_size)) return param_fail(t);
    return newDenseExponentialHeuristic(aaf, window_size, "dynexp");
  }
  if (t == "exps") return getExponentialHeuristic(aaf);

  // "5x" reads as 5; an empty token (text ran out) is no number.
  std::istringstream num(t);
  double v;
  if (num >> v) return new ConstHeuristic(v, ar.arg_cnt);
  return nullptr;
}

using HeuristicPtr = std::unique_ptr<Heuristic>;

// L op R. The result is one of the operands: L, unless only R is dynamic;
// then R survives and takes the combined scores (its own are 0 * R + (L op
// R)). The other operand is released.
HeuristicPtr combine(AttackRelation& ar, char op, HeuristicPtr l, HeuristicPtr r) {
  if (!l || !r) return nullptr;
  l->zip_in_place(r.get(), op);
  if (r->is_dynamic()) {
    if (l->is_dynamic()) {
      std::cerr << "Fail: cannot combine two dynamic heuristics" << std::endl;
      return l;
    }
    const ConstHeuristic zero(0.0, ar.arg_cnt);
    r->zip_in_place(&zero, '*');
    r->zip_in_place(l.get(), '+');
    return r;
  }
  return l;
}

// An operator whose left operand is parsed (or still to come).
struct PendingOp {
  char op;
  bool has_left;
  HeuristicPtr left;
};

}  // namespace

// Prefix terms parsed with an explicit stack of pending operators, so nesting
// depth costs heap, not call stack. Tokens are consumed left to right; each
// finished term becomes the left operand of the innermost pending operator
// or, if that has one, its right operand, which completes it.
Heuristic* parseHeuristic(AAF& aaf, AttackRelation& ar, std::istream& in) {
  std::vector<PendingOp> pending;
  for (;;) {
    std::string token;  // fresh each time: a failed read leaves it empty
    in >> token;
    if (is_operator(token)) {
      pending.push_back(PendingOp{token[0], false, nullptr});
      continue;
    }
    HeuristicPtr term(parse_leaf(aaf, ar, in, token));
    for (;;) {
      if (pending.empty()) return term.release();
      PendingOp& top = pending.back();
      if (!top.has_left) {
        top.has_left = true;
        top.left = std::move(term);
        break;  // read the right operand
      }
      const char op = top.op;
      HeuristicPtr left = std::move(top.left);
      pending.pop_back();
      term = combine(ar, op, std::move(left), std::move(term));
    }
  }
}
