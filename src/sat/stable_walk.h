// Local search for stable extensions, raced against the SAT solver on the
// questions a stable extension answers. On dense frameworks with few, small
// stable extensions the solver's single call is heavy-tailed, while a walk
// on the same clauses finds one in a fraction of the time.
//
// The clauses are those of the stable base on the arguments the grounded
// labelling leaves undecided: (not a or not b) for each pair in conflict,
// and (a or one of its attackers) for each argument. The walk is probSAT
// (Balint and Schöning, SAT 2012): pick an unsatisfied clause at random and
// flip one of its literals, chosen with probability (1 + breaks)^-CB, where
// breaks counts the clauses that the flip would leave unsatisfied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/AAF.h"
#include "model/collector.h"

namespace tarvind {

class StableWalk {
 public:
  StableWalk(const AttackRelation& ar, const labelling_t& grounded);

  // A new question: stable extensions with every argument of `in` and none
  // of `out`, and, unless `some_in` is empty, one of `some_in`. Starts from
  // a fresh greedy conflict-free set.
  void pose(const std::vector<arg_t>& in, const std::vector<arg_t>& out,
            const std::vector<arg_t>& some_in);
  // Walks on for about `ticks` more clause visits; true once the current
  // set is a stable extension that answers the question.
  bool walk(std::int64_t ticks);
  // The current set with the grounded extension, ascending.
  extension_t extension() const;
  std::int64_t flips() const { return flip_cnt; }
  // The fewest unsatisfied clauses since the question was posed.
  size_t least_unsat() const { return least; }

 private:
  void flip(int v);
  std::uint64_t next_random();
  void make_unsat(int c);
  void make_sat(int c);

  // Variables are the undecided arguments, numbered densely.
  std::vector<arg_t> arg_of;     // variable -> argument
  std::vector<int> var_of;       // argument -> variable, -1 when decided
  std::vector<arg_t> grounded_in;
  std::vector<label_t> decided;  // grounded label per argument
  // Clauses: literal 2v is v, 2v+1 is not v; clause c is
  // lits[start[c] .. start[c+1]); the question's clause, if any, is last.
  std::vector<int> lits, start;
  int base_clauses = 0;
  // Occurrences: occ[occ_start[v] .. occ_start[v+1]) holds 2c + (v negated
  // in c) for the base clauses; in_extra marks the question clause's
  // variables.
  std::vector<int> occ, occ_start;
  std::vector<char> in_extra;
  std::vector<signed char> base_fixed, fixed;  // -1 free, else the value
  bool hopeless = false;                       // the question has no stable answer

  std::vector<char> val;
  struct ClauseState {
    int true_cnt;  // true literals
    int true_xor;  // xor of their variables: the variable itself when one
  };
  std::vector<ClauseState> state;  // per clause, packed: one cache line per visit
  std::vector<int> breaks;              // per variable: clauses it alone satisfies
  std::vector<int> unsat, unsat_pos;
  std::vector<double> weight, pick;
  std::uint64_t rng = 0x9e3779b97f4a7c15ULL;
  std::int64_t flip_cnt = 0;
  size_t least = 0;
};

}  // namespace tarvind
