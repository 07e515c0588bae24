// The framework as clauses, built once per run: per argument an `in` and an
// `out` literal (UNDEC is neither) and the clauses of the chosen base
// semantics. On the admissible base the out literal can be left to first
// use: an argument that every one of its targets attacks back needs none,
// and conflict-freeness then goes clause by clause. Arguments the grounded
// labelling decides get constant literals (or, for comparison, variables
// fixed by unit clauses), so the solver sees only the undecided part. Range literals can be added later for the
// range-maximising semantics.
#pragma once

#include <vector>

#include "model/AAF.h"
#include "model/collector.h"
#include "core/grounded.h"
#include "core/task.h"
#include "sat/sat.h"

namespace tarvind {

class Encoding {
 public:
  // out(a) iff an attacker is in, on every base (on the stable one: not in).
  // fix_grounded: give the grounded labelling's decisions as constants (valid
  // for complete-based semantics only); as_units: as unit clauses instead.
  // lazy_out (admissible base): an out literal only where
  // a clause needs one, the others made on first use by out().
  void build(const AttackRelation& ar, SatInstance& sat, Base base, bool fix_grounded,
             bool as_units, bool lazy_out = false);

  // r(a) iff in(a) or out(a); built on first call.
  void add_range();
  // A literal that, assumed, makes the models complete: TRUE_LIT on the
  // complete and stable bases, else a guard built on first call.
  int complete_guard();

  int in(arg_t a) const { return in_[a]; }
  // Made here on first use when the build left it out: a fresh variable
  // with its definition, which holds in every model.
  int out(arg_t a) { return out_[a] ? out_[a] : make_out(a); }
  // Adds to the clause being built "a is attacked by an in argument": out(a),
  // or its attackers' in literals when out(a) was not made.
  void lits_attacked(arg_t a);
  bool has_out(arg_t a) const { return out_[a] != 0; }
  int range(arg_t a) const { return range_[a]; }
  bool has_range() const { return !range_.empty() || in_.empty(); }
  // Arguments whose in literal is a variable, ascending.
  const std::vector<arg_t>& free_args() const { return free_; }
  // Every argument, ascending.
  const std::vector<arg_t>& args() const { return all_; }
  const labelling_t& grounded() const { return grounded_; }
  int arg_cnt() const { return static_cast<int>(in_.size()); }

 private:
  Base base_ = Base::COMPLETE;
  int complete_guard_ = 0;
  const AttackRelation* ar_ = nullptr;
  SatInstance* sat_ = nullptr;
  int make_out(arg_t a);
  void define_out(arg_t a, const std::vector<arg_t>& atts);
  // a's attackers, each once, in the framework's order (a scratch list).
  const std::vector<arg_t>& attackers_once(arg_t a);
  std::vector<int> seen_;  // attackers_once's stamps
  int seen_mark_ = 0;
  std::vector<arg_t> atts_;
  labelling_t grounded_;
  std::vector<int> in_, out_, range_;
  std::vector<arg_t> free_, all_;
};

}  // namespace tarvind
