// Flat ABA in one SAT instance, on assumptions and derived atoms directly.
// Copy 1 holds S (a literal per assumption) and Th(S) (a literal per other
// atom); copy 2, for admissible and complete sets, holds U, the assumptions
// S does not attack, and Th(U).
//
// Derivation is a least fixpoint. Each rule's body has a literal (beta <->
// the conjunction of the body); the Horn clauses (beta -> head) make every
// model's atoms a closed superset of Th(S), and where the semantics needs
// Th exactly, the completion (head -> some beta of its rules) and loop
// formulas make it exact. Loop formulas are added lazily: after a model,
// Th(S) is computed by forward chaining, and each strongly connected part of
// the atoms true without derivation whose outside supports are all false
// gets "an atom of C is true -> some rule of C with a body outside C is
// true", a clause every least fixpoint satisfies. A model is taken only
// when both copies hold their least fixpoint, so cyclic rules never let an
// atom support itself. Where loops recur (RANK_AFTER rounds in one call), the atoms of
// the loops found so far get binary ranks: a true atom among them needs a
// rule whose body holds and whose body atoms among them in its cyclic part
// rank lower, which no unfounded set inside them can satisfy; the ranks
// cover more atoms each time the looped ones have grown by half.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/task.h"
#include "model/aba.h"
#include "model/collector.h"
#include "sat/sat.h"

namespace tarvind {

class AbaEncoding {
 public:
  // `fixed` per atom: 1 for assumptions in every set the instance searches,
  // -1 for those in none, 0 for the rest. Atoms that the fixed members
  // derive, and those no possible set derives, become constants.
  // Admissible, complete or stable.
  void build(const ABAF& f, SatInstance& sat, Base base, const std::vector<signed char>& fixed);

  // Copy 1: assumption a in S, or atom p in Th(S).
  int in(atom_t p) const { return copies[0].lit[p]; }
  // The assumptions whose literal is not a constant.
  const std::vector<atom_t>& free_assumptions() const { return free; }
  // S of the last model, ascending.
  extension_t model(const SatInstance& sat) const;

  // Checks the last model against the least fixpoints; false after adding
  // the loop formulas it broke (solve again under the same assumptions).
  // `round`: the models before this one under the same assumptions.
  bool founded(SatInstance& sat, std::int64_t round);

  // The literal to assume while the ranks hold (0: none, or dropped). The
  // ranks cost some frameworks more than the loops they spare (DC-CO of 733
  // on aba_5000_0.3_10_5: 77 rounds, 0.56 s, lazily; 6.0 s and 16,911
  // conflicts with ranks), so a call that runs out of RANK_CONFLICTS under
  // them drops them for good and goes on lazily.
  int rank_guard() const { return guard; }
  void drop_ranks(SatInstance& sat);
  static constexpr std::int64_t RANK_CONFLICTS = 3000;
  std::int64_t rank_conflicts = RANK_CONFLICTS;

  std::int64_t loop_rounds = 0, loop_clauses = 0, ranked_atoms = 0;
  // Rounds of one call before the looped atoms get ranks: a few loop
  // formulas are cheaper than ranks (on aba_2000_0.1_10_5, DS-PR takes 12
  // rounds over 16 calls, 0.14 s, and 12.7 s with ranks on 1,642 atoms),
  // but where one call's loops recur each formula removes one
  // self-supporting set of hundreds of atoms out of thousands and the
  // solver finds the next (bench/aba_grid.sh: SE-PR 2,000-4,400 rounds,
  // 17-48 s, at 5,000 atoms).
  static constexpr std::int64_t RANK_AFTER = 10;
  // Ranks only while the looped atoms are at most this share of the open
  // ones: ranks over nearly all of them cost what ranking the whole
  // framework costs (aba_2000_0.1_10_5 DS-PR: 1,642 of 1,800, 0.4 to 41 s).
  static constexpr double RANK_SHARE = 0.5;
  std::int64_t rank_after = RANK_AFTER;

 private:
  struct Copy {
    std::vector<int> lit;   // per atom
    std::vector<int> beta;  // per rule; 0 when the rule cannot fire or is not needed
    bool exact = false;     // completion and loop formulas
    std::vector<char> looped;  // per atom: in a loop formula
    int looped_cnt = 0, ranked_cnt = 0;
    int open_cnt = 0;  // derived atoms that are no constant
  };

  void build_copy(Copy& c, SatInstance& sat, const std::vector<char>& lower,
                  const std::vector<char>& upper, bool exact);
  bool founded_copy(Copy& c, SatInstance& sat);
  void add_loop(Copy& c, SatInstance& sat, const std::vector<atom_t>& part);
  void rank(Copy& c, SatInstance& sat);

  const ABAF* fw = nullptr;
  std::vector<int> head_off, head_rules;  // rules with head p: head_rules[head_off[p] .. head_off[p+1])
  Copy copies[2];
  int copy_cnt = 1;
  int guard = 0;
  bool ranks_dropped = false;
  std::vector<atom_t> free;
  std::unique_ptr<AbaDerivation> derivation;
  // Scratch of the check.
  std::vector<char> start, th, unfounded, in_loop;
  std::vector<int> index, low, comp;
  std::vector<atom_t> stack, part;
  struct Loop {
    int copy;
    std::vector<atom_t> atoms;
  };
  std::vector<Loop> loops;  // found in the last model, added after reading it
};

}  // namespace tarvind
