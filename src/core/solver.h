// The interface the driver calls for one task; both engines implement it.
#pragma once

#include "core/answer.h"
#include "model/AAF.h"

namespace tarvind {

class Solver {
 public:
  virtual ~Solver() = default;
  // EE (max_cnt 0: all) and SE (max_cnt 1).
  virtual Answer extensions(const AttackRelation& ar, int max_cnt) = 0;
  // DC (sceptical false) and DS of `arg`.
  virtual Answer acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) = 0;
  Answer credulous(const AttackRelation& ar, arg_t arg) { return acceptance(ar, arg, false); }
  Answer sceptical(const AttackRelation& ar, arg_t arg) { return acceptance(ar, arg, true); }
  // DC or DS of every argument; by default one question each, the last
  // one's statistics kept.
  virtual AllAnswers accepted(const AttackRelation& ar, bool sceptical);
};

}  // namespace tarvind
