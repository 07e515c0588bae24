// Clauses of the base semantics, grounded preprocessing and range literals.
// Each argument's attackers are taken once (repeated attacks collapse), so
// the encoding has at most 2 binary clauses per attack and a constant number
// of clauses per argument.
#include "fixed/encoding.h"

#include "model/stop.h"

namespace tarvind {

void Encoding::build(const AttackRelation& ar, SatInstance& sat, Base base, bool fix_grounded,
                     bool as_units, bool lazy_out) {
  const int n = ar.arg_cnt;
  base_ = base;
  complete_guard_ = 0;
  ar_ = &ar;
  sat_ = &sat;
  seen_.assign(n, 0);
  seen_mark_ = 0;
  grounded_ = grounded_labelling(ar);
  in_.assign(n, 0);
  out_.assign(n, 0);
  range_.clear();
  free_.clear();
  all_.resize(n);
  for (int a = 0; a < n; ++a) all_[a] = a;
  lazy_out = lazy_out && !as_units && base == Base::ADMISSIBLE;
  auto undecided = [&](arg_t a) {
    return (fix_grounded ? grounded_[a] : labels::UNDEC) == labels::UNDEC || as_units;
  };
  std::vector<int> target(n, -1);
  // Lazily, an out literal is made where a defence clause needs it: for an
  // attacker that the defended argument does not attack back (a symmetric
  // framework needs none; its admissible sets are its conflict-free ones).
  std::vector<char> need_out;
  if (lazy_out) {
    need_out.assign(n, 0);
    for (int a = 0; a < n; ++a) {
      if (!undecided(a)) continue;
      for (arg_t b : ar.attacked_set(a)) target[b] = a;
      for (arg_t b : ar.attacker_set(a))
        if (b != a && target[b] != a && undecided(b)) need_out[b] = 1;
    }
    std::fill(target.begin(), target.end(), -1);
  }
  int free_cnt = 0, needed = 0;
  for (int a = 0; a < n; ++a)
    if (undecided(a)) {
      ++free_cnt;
      needed += lazy_out ? need_out[a] : 1;
    }
  // Worth it only where many go: a few dropped save little and set the
  // solver on another course (B-3-stb_767_429 DC-PR, 29 of 680 out
  // literals left out: 1.6k conflicts became 4.3k).
  if (lazy_out && needed > free_cnt - free_cnt / 4) {
    lazy_out = false;
    needed = free_cnt;
  }
  // On large encodings only, with room for a few calls' activation
  // literals: the variables reserved and not yet made sit idle in the
  // solver, and on small ones they change its course (crusti DC-CO, 750
  // variables and 1,000 idle ones: 4k conflicts became 11k).
  const int vars = free_cnt + (base == Base::STABLE ? 0 : needed);
  if (vars >= 1 << 16) sat.reserve_vars(vars + 64);
  for (int a = 0; a < n; ++a) {
    const label_t g = fix_grounded ? grounded_[a] : labels::UNDEC;
    if (undecided(a)) {
      in_[a] = sat.new_var();
      // A stable extension leaves nothing UNDEC: out is not in.
      if (!lazy_out || need_out[a]) out_[a] = base == Base::STABLE ? -in_[a] : sat.new_var();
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

  unsigned done = 0;
  for (const arg_t a : free_) {
    const std::vector<arg_t>& atts = attackers_once(a);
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
    if (oa) {
      define_out(a, atts);
    } else {
      // Conflict-free without out(a). A pair attacking both ways gives its
      // clause once: from the first of the two, or through the out literal
      // of an attacker that has one.
      for (arg_t b : atts) {
        const bool given = answered(b) && (out_[b] || b < a);
        if (!given) sat.clause(-in_[b], -ia);
      }
    }
    if (base == Base::CONFLICT_FREE) continue;
    for (arg_t b : atts)
      if (!answered(b) && !(b == a && !oa)) sat.clause(-ia, out_[b]);  // in arguments are defended
    if (base == Base::ADMISSIBLE) continue;
    for (arg_t b : atts) sat.lit(-out_[b]);  // defended arguments are in
    sat.lit(ia);
    sat.end_clause();
  }
}

const std::vector<arg_t>& Encoding::attackers_once(arg_t a) {
  ++seen_mark_;
  atts_.clear();
  for (arg_t b : ar_->attacker_set(a))
    if (seen_[b] != seen_mark_) {
      seen_[b] = seen_mark_;
      atts_.push_back(b);
    }
  return atts_;
}

void Encoding::define_out(arg_t a, const std::vector<arg_t>& atts) {
  SatInstance& sat = *sat_;
  const int ia = in_[a], oa = out_[a];
  sat.clause(-ia, -oa);
  for (arg_t b : atts) sat.clause(-in_[b], oa);  // an in attacker makes a out
  for (arg_t b : atts) sat.lit(in_[b]);          // out only through an in attacker
  sat.lit(-oa);
  sat.end_clause();
}

int Encoding::make_out(arg_t a) {
  out_[a] = sat_->new_var();
  define_out(a, attackers_once(a));
  return out_[a];
}

void Encoding::lits_attacked(arg_t a) {
  if (out_[a]) {
    sat_->lit(out_[a]);
    return;
  }
  for (arg_t b : ar_->attacker_set(a)) sat_->lit(in_[b]);
}

void Encoding::add_range() {
  if (!range_.empty()) return;
  SatInstance& sat = *sat_;
  const int n = arg_cnt();
  range_.assign(n, 0);
  for (int a = 0; a < n; ++a) {
    if ((a & 4095) == 0) stop_point();
    const int i = in_[a], o = out(a);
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

int Encoding::complete_guard() {
  if (base_ == Base::COMPLETE || base_ == Base::STABLE) return TRUE_LIT;
  if (complete_guard_) return complete_guard_;
  SatInstance& sat = *sat_;
  // Every attacker's out literal first: one made later would add its
  // clauses in the middle of the guard's.
  for (const arg_t a : free_)
    for (arg_t b : ar_->attacker_set(a)) out(b);
  complete_guard_ = sat.new_var();
  unsigned done = 0;
  for (const arg_t a : free_) {
    if ((++done & 4095) == 0) stop_point();
    sat.lit(-complete_guard_);
    sat.lit(in_[a]);
    for (arg_t b : attackers_once(a)) sat.lit(-out_[b]);
    sat.end_clause();
  }
  return complete_guard_;
}

}  // namespace tarvind
