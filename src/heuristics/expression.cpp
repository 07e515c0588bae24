// The expression language: reads a prefix expression of operators, numbers
// and heuristic keywords, builds the concrete heuristics and combines them.
// It sits above every concrete heuristic; none of them knows it.
#include "heuristics/expression.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "heuristics/heuristic_centrality.h"
#include "heuristics/heuristic_deg.h"
#include "heuristics/heuristic_exp.h"
#include "heuristics/heuristic_scc.h"

namespace tarvind {

namespace {

using HeuristicPtr = std::unique_ptr<Heuristic>;

bool is_operator(const std::string& t) {
  return t == "+" || t == "-" || t == "*" || t == "/" || t == "^";
}

HeuristicPtr param_fail(const std::string& keyword, Messages& messages) {
  messages.err("Fail: Heuristic expects different params: " + keyword + "\n");
  return nullptr;
}

// A keyword with its parameters, read from `in` in table order, or a number;
// nullptr when the token is neither or a parameter cannot be read (a failed
// extraction leaves `in` failed, so the rest of the expression yields none).
HeuristicPtr parse_leaf(const AAF& aaf, const AttackRelation& ar, std::istream& in,
                        const std::string& t, Messages& messages) {
  if (t == "scc") return std::make_unique<SCCHeuristic>(ar);
  if (t == "deg") {
    float a, b;
    if (!(in >> a >> b)) return param_fail(t, messages);
    return std::make_unique<PathHeuristic>(ar, 1, a, 1, b);
  }
  if (t == "indeg") return std::make_unique<PathHeuristic>(ar, 1, 1.0, 0, 0.0);
  if (t == "outdeg") return std::make_unique<PathHeuristic>(ar, 0, 0.0, 1, 1.0);
  if (t == "path") {
    int in_depth, out_depth;
    double in_alpha, out_alpha;
    if (!(in >> in_depth >> in_alpha >> out_depth >> out_alpha)) return param_fail(t, messages);
    return std::make_unique<PathHeuristic>(ar, in_depth, in_alpha, out_depth, out_alpha);
  }
  if (t == "outpath") return std::make_unique<PathHeuristic>(ar, 0, 0.0, 5, 0.25);
  if (t == "inpath") return std::make_unique<PathHeuristic>(ar, 3, -0.1, 0, 0.0);
  if (t == "pm") return std::make_unique<PathHeuristic>(ar, 3, -0.1, 5, 0.25);
  if (t == "extdegrat") return std::make_unique<ExtendedDegreeRatioHeuristic>(ar);
  if (t == "dynindeg" || t == "aggror") {
    int window_size;
    double weight;
    if (!(in >> window_size >> weight)) return param_fail(t, messages);
    return std::make_unique<DynamicDegreeHeuristic>(ar, window_size, weight);
  }
  if (t == "dynindegrat" || t == "aggrorrat") {
    int window_size;
    if (!(in >> window_size)) return param_fail(t, messages);
    return std::make_unique<DynamicDegreeRatioHeuristic>(ar, window_size);
  }
  if (t == "dynoutdeg" || t == "defor") {
    int window_size;
    double weight;
    if (!(in >> window_size >> weight)) return param_fail(t, messages);
    return std::make_unique<DefensorHeuristic>(ar, window_size, weight);
  }
  if (t == "ceig") return std::make_unique<EigenHeuristic>(aaf, 10);
  if (t == "cb") return std::make_unique<BetweennessHeuristic>(ar);
  if (t == "exp") return new_dense_exponential_heuristic(aaf, 0, "exp", messages);
  if (t == "dynexp") {
    int window_size;
    if (!(in >> window_size)) return param_fail(t, messages);
    return new_dense_exponential_heuristic(aaf, window_size, "dynexp", messages);
  }
  if (t == "exps") return new_sparse_exponential_heuristic(aaf, "exps", messages);

  // "5x" reads as 5; an empty token (text ran out) is no number.
  std::istringstream num(t);
  double v;
  if (num >> v) return std::make_unique<ConstHeuristic>(v, ar.arg_cnt);
  return nullptr;
}

// L op R. The result is one of the operands: L, unless only R is dynamic;
// then R survives and takes the combined scores (its own are 0 * R + (L op
// R)). The other operand is released.
HeuristicPtr combine(const AttackRelation& ar, char op, HeuristicPtr l, HeuristicPtr r,
                     Messages& messages) {
  if (!l || !r) return nullptr;
  l->zip_in_place(r.get(), op, messages);
  if (r->is_dynamic()) {
    if (l->is_dynamic()) {
      messages.err("Fail: cannot combine two dynamic heuristics\n");
      return l;
    }
    const ConstHeuristic zero(0.0, ar.arg_cnt);
    r->zip_in_place(&zero, '*', messages);
    r->zip_in_place(l.get(), '+', messages);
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
HeuristicPtr parseHeuristic(const AAF& aaf, const AttackRelation& ar, std::istream& in,
                            Messages& messages) {
  std::vector<PendingOp> pending;
  for (;;) {
    std::string token;  // fresh each time: a failed read leaves it empty
    in >> token;
    if (is_operator(token)) {
      pending.push_back(PendingOp{token[0], false, nullptr});
      continue;
    }
    HeuristicPtr term = parse_leaf(aaf, ar, in, token, messages);
    for (;;) {
      if (pending.empty()) return term;
      PendingOp& top = pending.back();
      if (!top.has_left) {
        top.has_left = true;
        top.left = std::move(term);
        break;  // read the right operand
      }
      const char op = top.op;
      HeuristicPtr left = std::move(top.left);
      pending.pop_back();
      term = combine(ar, op, std::move(left), std::move(term), messages);
    }
  }
}

}  // namespace tarvind
