// Semi-stable and stage semantics by range maximisation, and the ideal
// extension, on the SAT engine's instance.
//  Range semantics: extensions of the base (complete for SST, conflict-free
//    for STG) whose range, the set and everything it attacks, is maximal. A
//    range grows by asking for a strict superset until none exists. Where a
//    stable extension exists both equal stable, so that is asked first.
//    Maximal ranges found are kept with a clause excluding the ranges inside
//    them; DC and DS look for a candidate with or without the argument
//    outside the known ranges, grow its range, and ask whether that maximal
//    range has an extension with or without the argument.
//  Ideal: the members of a first preferred extension (stable if one is
//    found) none of whose
//    attackers is credulously accepted (one call per step asks for an
//    admissible set holding an attacker of a remaining candidate), then the
//    largest admissible subset of them.
#include <algorithm>

#include "sat/sat_solver.h"

extension_t SatSolver::model_range() const {
  extension_t range;
  for (int a = 0; a < enc.arg_cnt(); ++a)
    if (sat->val(enc.range(a))) range.push_back(a);
  return range;
}

std::vector<int> SatSolver::range_lits(const extension_t& range) const {
  std::vector<int> lits;
  lits.reserve(range.size());
  for (arg_t a : range) lits.push_back(enc.range(a));
  return lits;
}

// One literal for "the extension is stable", rather than an assumption per
// argument (twice as fast on hard frameworks): every range literal, and the
// stable rule on in literals alone, which the range clauses only imply and
// which propagates sooner.
int SatSolver::stable_lit() {
  if (stable_act) return stable_act;
  stable_act = sat->new_var();
  for (int a = 0; a < enc.arg_cnt(); ++a) sat->clause(-stable_act, enc.range(a));
  for (arg_t a : enc.free_args()) {
    sat->lit(-stable_act);
    sat->lit(enc.in(a));
    mark[a] = 1;
    for (arg_t b : encoded->attacker_set(a))
      if (!mark[b]) {
        mark[b] = 1;
        sat->lit(enc.in(b));
      }
    sat->end_clause();
    mark[a] = 0;
    for (arg_t b : encoded->attacker_set(a)) mark[b] = 0;
  }
  return stable_act;
}

bool SatSolver::stable_exists() {
  if (stable_state < 0)
    stable_state = race({stable_lit()}, {}, stable_ext) == Found::NONE ? 0 : 1;
  return stable_state == 1;
}

void SatSolver::grow_range(extension_t& ext, extension_t& range) {
  const int act = sat->new_var();
  for (;;) {
    clause_beyond(act, range, true);
    sat->assume(act);
    for (arg_t a : range) sat->assume(enc.range(a));
    if (!solve()) break;
    ext = model();
    range = model_range();
  }
  sat->clause(-act);
}

void SatSolver::record_range(const extension_t& range) {
  known_ranges.push_back(range);
  clause_beyond(range_excl, range, true);
}

// An extension with the maximal range `range` and `lit`; kept as witness.
bool SatSolver::find_in_range(const extension_t& range, int lit) {
  for (arg_t a : range) sat->assume(enc.range(a));
  sat->assume(lit);
  if (!solve()) return false;
  witness = model();
  has_witness = true;
  return true;
}

std::vector<extension_t> SatSolver::range_enum_exts(int max_cnt) {
  if (stable_exists()) {
    if (max_cnt == 1) return {stable_ext};
    return enumerate(max_cnt, {stable_lit()});
  }
  std::vector<extension_t> exts;
  auto more = [&] { return max_cnt <= 0 || static_cast<int>(exts.size()) < max_cnt; };
  // Ranges found by earlier calls first, then new ones.
  auto add_range_exts = [&](const extension_t& range) {
    const int left = max_cnt <= 0 ? 0 : max_cnt - static_cast<int>(exts.size());
    for (extension_t& e : enumerate(left, range_lits(range))) exts.push_back(std::move(e));
  };
  for (const extension_t& range : known_ranges) {
    if (!more()) break;
    add_range_exts(range);
  }
  while (more()) {
    sat->assume(range_excl);
    if (!solve()) break;
    extension_t ext = model(), range = model_range();
    grow_range(ext, range);
    record_range(range);
    add_range_exts(range);
  }
  return exts;
}

bool SatSolver::range_justify(arg_t arg, bool sceptical_task) {
  // The literal a witness must satisfy: in for DC, not in for DS.
  const int want = sceptical_task ? -enc.in(arg) : enc.in(arg);
  auto found = [&] { return !sceptical_task; };  // the answer when a witness exists
  // Where a stable extension exists the answer is the stable one; a stable
  // witness settles it without asking whether one exists.
  if (stable_state != 0) {
    StableGoal goal;
    (sceptical_task ? goal.out : goal.in).push_back(arg);
    const std::int64_t ticks = sceptical_task ? WALK_TICKS : WALK_TICKS_DC;
    if (race({stable_lit(), want}, goal, witness, ticks) != Found::NONE) {
      if (stable_state < 0) stable_ext = witness;
      stable_state = 1;
      has_witness = true;
      return found();
    }
    witness.clear();
    if (stable_exists()) return !found();
  }
  for (const extension_t& range : known_ranges)
    if (find_in_range(range, want)) return found();
  for (;;) {
    sat->assume(range_excl);
    sat->assume(want);
    if (!solve()) return !found();
    extension_t ext = model(), range = model_range();
    grow_range(ext, range);
    record_range(range);
    if (find_in_range(range, want)) return found();
  }
}

extension_t SatSolver::largest_admissible_subset(const extension_t& set) const {
  // Drop members with an attacker the set does not attack, until none is
  // left; what remains is the union of the admissible subsets.
  const AttackRelation& ar = *encoded;
  const int n = ar.arg_cnt;
  std::vector<char> member(n, 0);
  std::vector<int> hits(n, 0);  // attacks on each argument from members
  for (arg_t a : set) member[a] = 1;
  for (arg_t a : set)
    for (arg_t b : ar.attacked_set(a)) ++hits[b];
  std::vector<arg_t> drop;
  for (arg_t a : set)
    for (arg_t b : ar.attacker_set(a))
      if (hits[b] == 0) {
        drop.push_back(a);
        break;
      }
  for (size_t head = 0; head < drop.size(); ++head) {
    const arg_t a = drop[head];
    if (!member[a]) continue;
    member[a] = 0;
    for (arg_t b : ar.attacked_set(a))
      if (--hits[b] == 0)
        for (arg_t c : ar.attacked_set(b))
          if (member[c]) drop.push_back(c);
  }
  extension_t out;
  for (arg_t a : set)
    if (member[a]) out.push_back(a);
  return out;
}

const extension_t& SatSolver::ideal() {
  if (ideal_done) return ideal_ext;
  // An ideal argument lies in every preferred extension and none of its
  // attackers lies in an admissible set; such arguments are conflict-free,
  // and the ideal extension is the largest admissible set among them.
  // A stable extension, when one is found soon, is a preferred one.
  if (known_pr.empty()) record_preferred(stable_or_grown());
  extension_t cand = known_pr.empty() ? extension_t() : known_pr.front();
  for (size_t i = 1; i < known_pr.size(); ++i) {
    extension_t next;
    std::set_intersection(cand.begin(), cand.end(), known_pr[i].begin(), known_pr[i].end(),
                          std::back_inserter(next));
    cand.swap(next);
  }
  const int n = enc.arg_cnt();
  std::vector<char> accepted(n, 0);
  for (const extension_t& p : known_pr)
    for (arg_t a : p) accepted[a] = 1;
  std::vector<arg_t> open;
  for (;;) {
    // Drop the candidates with an accepted attacker; ask for an admissible
    // set holding an attacker of a remaining one, not known to be accepted.
    extension_t live;
    open.clear();
    for (arg_t x : cand) {
      bool attacked = false;
      for (arg_t b : encoded->attacker_set(x))
        if (accepted[b]) attacked = true;
      if (attacked) continue;
      live.push_back(x);
      for (arg_t b : encoded->attacker_set(x))
        if (!mark[b]) {
          mark[b] = 1;
          open.push_back(b);
        }
    }
    for (arg_t b : open) mark[b] = 0;
    cand.swap(live);
    const int act = sat->new_var();
    sat->lit(-act);
    for (arg_t b : open) sat->lit(enc.in(b));
    sat->end_clause();
    // A stable extension holding one of them is admissible.
    extension_t set;
    const bool found = !open.empty() && race({act}, {{}, {}, open}, set) != Found::NONE;
    if (found)
      for (arg_t a : closure(set)) accepted[a] = 1;
    sat->clause(-act);
    if (!found) break;
  }
  has_witness = false;
  witness.clear();
  ideal_ext = largest_admissible_subset(cand);
  ideal_done = true;
  return ideal_ext;
}
