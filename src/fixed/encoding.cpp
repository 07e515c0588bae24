// Clauses of the base semantics, grounded preprocessing and range literals.
// Each argument's attackers are taken once (repeated attacks collapse), so
// the encoding has at most 2 binary clauses per attack and a constant number
// of clauses per argument.
#include "fixed/encoding.h"

#include "model/stop.h"

namespace tarvind {

void Encoding::build(const AttackRelation& ar, SatInstance& sat, Base base, bool fix_grounded,
                     bool as_units) {
  const int n = ar.arg_cnt;
  base_ = base;
  complete_guard_ = 0;
  grounded_ = grounded_labelling(ar);
  in_.assign(n, 0);
  out_.assign(n, 0);
  range_.clear();
  free_.clear();
  all_.resize(n);
  for (int a = 0; a < n; ++a) all_[a] = a;
  for (int a = 0; a < n; ++a) {
    const label_t g = fix_grounded ? grounded_[a] : labels::UNDEC;
    if (g == labels::UNDEC || as_units) {
      in_[a] = sat.new_var();
      // A stable extension leaves nothing UNDEC: out is not in.
      out_[a] = base == Base::STABLE ? -in_[a] : sat.new_var();
      free_.push_back(a);
      if (g == labels::IN) {
        sat.clause(in_[a]);
        sat.clause(-out_[a]);
      } else if (g == labels::OUT) {
        sat.clause(-in_[a]);
        sat.clause(out_[a]);
      }
    } else {
      in_[a] = g == labels::IN ? TRUE_LIT : FALSE_LIT;
      out_[a] = -in_[a];
    }
  }

  std::vector<int> stamp(n, -1), target(n, -1);
  std::vector<arg_t> atts;
  unsigned done = 0;
  for (const arg_t a : free_) {
    atts.clear();
    for (arg_t b : ar.attacker_set(a))
      if (stamp[b] != a) {
        stamp[b] = a;
        atts.push_back(b);
      }
    for (arg_t b : ar.attacked_set(a)) target[b] = a;
    // An attacker that a attacks back, with clauses of its own: the clause
    // that a defends itself against b (in a, so out b) is the one saying
    // that a in makes b out, which b's attackers give. Added once, not
    // twice (symmetric frameworks: 3 of 7.9 million clauses).
    auto answered = [&](arg_t b) { return target[b] == a && !is_const(in_[b]) && b != a; };
    // A deadline may end a long encoding.
    if ((++done & 4095) == 0) stop_point();
    const int ia = in_[a], oa = out_[a];
    if (base == Base::STABLE) {
      // Conflict-free. A pair attacking both ways gives its clause twice:
      // added once, the solver takes other courses, on n384p5q2_vh DS-ST
      // -a '*' 55k conflicts became 214k.
      for (arg_t b : atts) sat.clause(-in_[b], -ia);
      for (arg_t b : atts) sat.lit(in_[b]);           // in or attacked by an in one
      sat.lit(ia);
      sat.end_clause();
      continue;
    }
    sat.clause(-ia, -oa);
    for (arg_t b : atts) sat.clause(-in_[b], oa);  // an in attacker makes a out
    for (arg_t b : atts) sat.lit(in_[b]);          // out only through an in attacker
    sat.lit(-oa);
    sat.end_clause();
    if (base == Base::CONFLICT_FREE) continue;
    for (arg_t b : atts)
      if (!answered(b)) sat.clause(-ia, out_[b]);  // in arguments are defended
    if (base == Base::ADMISSIBLE) continue;
    for (arg_t b : atts) sat.lit(-out_[b]);  // defended arguments are in
    sat.lit(ia);
    sat.end_clause();
  }
}

void Encoding::add_range(SatInstance& sat) {
  if (!range_.empty()) return;
  const int n = arg_cnt();
  range_.assign(n, 0);
  for (int a = 0; a < n; ++a) {
    if ((a & 4095) == 0) stop_point();
    const int i = in_[a], o = out_[a];
    if (i == TRUE_LIT || o == TRUE_LIT) {
      range_[a] = TRUE_LIT;
    } else if (i == FALSE_LIT && o == FALSE_LIT) {
      range_[a] = FALSE_LIT;
    } else {
      const int r = sat.new_var();
      range_[a] = r;
      sat.clause(-r, i, o);
      sat.clause(r, -i);
      sat.clause(r, -o);
    }
  }
}

int Encoding::complete_guard(const AttackRelation& ar, SatInstance& sat) {
  if (base_ == Base::COMPLETE || base_ == Base::STABLE) return TRUE_LIT;
  if (complete_guard_) return complete_guard_;
  complete_guard_ = sat.new_var();
  std::vector<int> stamp(arg_cnt(), -1);
  unsigned done = 0;
  for (const arg_t a : free_) {
    if ((++done & 4095) == 0) stop_point();
    sat.lit(-complete_guard_);
    sat.lit(in_[a]);
    for (arg_t b : ar.attacker_set(a))
      if (stamp[b] != a) {
        stamp[b] = a;
        sat.lit(-out_[b]);
      }
    sat.end_clause();
  }
  return complete_guard_;
}

}  // namespace tarvind
