// Tasks on the SAT encoding.
//  CO, ST: one call per query; enumeration adds a clause excluding each
//    extension found (under an activation literal, dropped afterwards).
//    DC-CO asks the admissible encoding and closes the set it finds.
//  PR, on the admissible encoding (preferred = maximal admissible): credulous
//    PR is credulous admissibility. A preferred extension grows from an
//    admissible set, closed to its least complete superset at each step, by
//    asking for a strict superset until none exists. Enumeration asks for a
//    set inside no preferred extension found so far and grows it. Sceptical
//    PR is counterexample-guided: an admissible set without the argument
//    outside the known preferred extensions that hold it, grown; if the
//    argument is still missing the answer is NO, else the subsets of the
//    grown extension are excluded and the loop goes on.
//  Questions that a stable extension can answer (SE-ST, DC and DS under
//    ST, PR, SST and STG, DC-CO, the steps of the ideal extension) race the
//    solver, under doubling conflict budgets, against a local search for
//    such a stable extension.
//  Queries on directional semantics (DC-CO; DC and DS under PR and ID when
//    no witness is printed) are answered on the query's ancestors only.
#include "sat/sat_solver.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool contains(const extension_t& ext, arg_t a) {
  return std::binary_search(ext.begin(), ext.end(), a);
}

}  // namespace

void SatSolver::prepare(const AttackRelation& ar, bool credulous_query) {
  // Preferred extensions are the maximal admissible sets; stage extensions
  // need not contain the grounded one. An argument in a complete extension
  // is in an admissible set, and that set's closure is the witness; the
  // admissible clauses answer that much faster on hard frameworks.
  Encoding::Base base = Encoding::Base::COMPLETE;
  if (sem == Semantics::ST) base = Encoding::Base::STABLE;
  if (sem == Semantics::PR || sem == Semantics::ID) base = Encoding::Base::ADMISSIBLE;
  if (sem == Semantics::CO && credulous_query) base = Encoding::Base::ADMISSIBLE;
  if (sem == Semantics::STG) base = Encoding::Base::CONFLICT_FREE;
  if (encoded == &ar && sat && base == encoded_base) return;
  const auto t0 = std::chrono::steady_clock::now();
  sat.reset();  // one instance alive at a time
  sat.reset(new SatInstance(cfg.statistics));
  encoded_base = base;
  enc.build(ar, *sat, base, sem != Semantics::STG, cfg.fix_as_units);
  if (is_range_semantics()) enc.add_range(*sat);
  encoded = &ar;
  known_pr.clear();
  known_ranges.clear();
  stable_state = -1;
  walker.reset();
  walk_off = false;
  stable_act = 0;
  ideal_done = false;
  excl = sem == Semantics::PR || sem == Semantics::ID ? sat->new_var() : 0;
  range_excl = is_range_semantics() ? sat->new_var() : 0;
  mark.assign(ar.arg_cnt, 0);
  encode_s += seconds_since(t0);
}

extension_t SatSolver::model() const {
  extension_t ext;
  for (int a = 0; a < enc.arg_cnt(); ++a)
    if (sat->val(enc.in(a))) ext.push_back(a);
  return ext;
}

// The least complete extension containing the admissible set `ext`: what
// it defends, repeatedly. Saves the climb the calls that would add these.
extension_t SatSolver::closure(const extension_t& ext) {
  return extension_of(grounded_labelling(*encoded, ext));
}

void SatSolver::clause_beyond(int guard, const extension_t& set, bool range) {
  for (arg_t a : set) mark[a] = 1;
  sat->lit(-guard);
  if (range) {
    for (int a = 0; a < enc.arg_cnt(); ++a)
      if (!mark[a]) sat->lit(enc.range(a));
  } else {
    for (arg_t a : enc.free_args())
      if (!mark[a]) sat->lit(enc.in(a));
  }
  sat->end_clause();
  for (arg_t a : set) mark[a] = 0;
}

extension_t SatSolver::grow(extension_t ext) {
  ext = closure(ext);
  // One activation literal for the whole climb: each new clause subsumes the
  // one before.
  const int act = sat->new_var();
  for (;;) {
    clause_beyond(act, ext, false);
    sat->assume(act);
    for (arg_t a : ext) sat->assume(enc.in(a));
    if (!solve()) break;
    ext = closure(model());
  }
  sat->clause(-act);
  return ext;
}

// A stable extension is preferred, and on hard frameworks one is often found
// much sooner than the first strict superset of the grounded extension.
extension_t SatSolver::stable_or_grown() {
  const int act = sat->new_var();
  for (arg_t a : enc.free_args()) sat->clause(-act, enc.in(a), enc.out(a));
  extension_t ext;
  const bool stable = race({act}, {}, ext) != Found::NONE;
  sat->clause(-act);
  if (stable) return ext;
  solve();  // the admissible sets always hold the grounded extension
  return grow(model());
}

void SatSolver::record_preferred(const extension_t& ext) {
  known_pr.push_back(ext);
  clause_beyond(excl, ext, false);
}

std::vector<extension_t> SatSolver::enumerate(int max_cnt, const std::vector<int>& fixed) {
  std::vector<extension_t> exts;
  const int act = sat->new_var();
  while (max_cnt <= 0 || static_cast<int>(exts.size()) < max_cnt) {
    sat->assume(act);
    for (int l : fixed) sat->assume(l);
    if (!solve()) break;
    exts.push_back(model());
    // Stable extensions are pairwise incomparable: one of the arguments
    // outside suffices to tell a new one.
    sat->lit(-act);
    for (arg_t a : enc.free_args()) {
      const int l = enc.in(a);
      if (!sat->val(l)) sat->lit(l);
      else if (sem != Semantics::ST) sat->lit(-l);
    }
    sat->end_clause();
  }
  sat->clause(-act);
  return exts;
}

SatSolver::Found SatSolver::race(const std::vector<int>& question, const StableGoal& goal,
                                 extension_t& ext, std::int64_t ticks_per_conflict) {
  bool posed = false;
  auto walk = [&](std::int64_t ticks) {
    if (walk_off) return false;
    if (!posed) {
      if (!walker) walker.reset(new StableWalk(*encoded, enc.grounded()));
      walker->pose(goal.in, goal.out, goal.some_in);
      posed = true;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::int64_t flips0 = walker->flips();
    const bool found = walker->walk(ticks);
    walk_flips += walker->flips() - flips0;
    walk_s += seconds_since(t0);
    ++walk_cnt;
    if (found) {
      ext = walker->extension();
      ++walk_found;
    }
    // Where a round ends far from any stable extension (crusti: 30 and more
    // clauses left, the afgen and WS frameworks: 2 at most), the walk only
    // takes the solver's time: it is left off for this framework.
    if (!found && walker->least_unsat() > WALK_GIVE_UP) walk_off = true;
    return found;
  };
  if (cfg.walk_first && walk(100000)) return Found::WALK;
  for (std::int64_t budget = 1000;; budget *= 2) {
    for (int l : question) sat->assume(l);
    // Without the walk, no more stops: each costs the solver its momentum.
    const int r = walk_off ? (sat->solve() ? 10 : 20) : sat->solve_limited(budget);
    if (r == 10) {
      ext = model();
      return Found::SOLVER;
    }
    if (r == 20) return Found::NONE;
    if (walk(budget * ticks_per_conflict)) return Found::WALK;
  }
}

std::vector<extension_t> SatSolver::enumerate_preferred(int max_cnt) {
  std::vector<extension_t> exts = known_pr;
  auto more = [&] { return max_cnt <= 0 || static_cast<int>(exts.size()) < max_cnt; };
  if (!more()) exts.resize(max_cnt);
  while (more()) {
    sat->assume(excl);
    if (!solve()) break;
    exts.push_back(grow(model()));
    record_preferred(exts.back());
  }
  return exts;
}

bool SatSolver::credulous(arg_t arg) {
  // A preferred extension grown from a complete one holding the argument is
  // new unless a known one holds it already.
  if (sem == Semantics::PR)
    for (const extension_t& p : known_pr)
      if (contains(p, arg)) {
        witness = p;
        has_witness = true;
        return true;
      }
  // A stable extension holding the argument is a witness under CO, PR and ST.
  const Found found = race({enc.in(arg)}, {{arg}, {}, {}}, witness, WALK_TICKS_DC);
  if (found == Found::NONE) return false;
  if (found == Found::WALK) {
    if (sem == Semantics::PR) record_preferred(witness);
    has_witness = true;
    return true;
  }
  if (sem == Semantics::PR && !cfg.witnesses) {
    witness.clear();
    return true;
  }
  if (sem == Semantics::PR) {
    witness = grow(witness);
    record_preferred(witness);
  } else if (sem == Semantics::CO && encoded_base == Encoding::Base::ADMISSIBLE) {
    witness = closure(witness);
  }
  has_witness = true;
  return true;
}

bool SatSolver::sceptical(arg_t arg) {
  if (sem == Semantics::PR) return sceptical_preferred(arg, cfg.witnesses);
  if (sem == Semantics::CO) {
    // Sceptical complete is grounded membership; the grounded extension is
    // the counterexample.
    if (enc.grounded()[arg] == labels::IN) return true;
    witness.clear();
    for (int a = 0; a < enc.arg_cnt(); ++a)
      if (enc.grounded()[a] == labels::IN) witness.push_back(a);
    has_witness = true;
    return false;
  }
  // ST, the one semantics left: a stable extension without the argument.
  if (race({-enc.in(arg)}, {{}, {arg}, {}}, witness) == Found::NONE) return true;
  has_witness = true;
  return false;
}

bool SatSolver::sceptical_preferred(arg_t arg, bool need_witness) {
  auto counterexample = [&](const extension_t& ext) {
    witness = ext;
    has_witness = true;
    return false;
  };
  for (const extension_t& p : known_pr)
    if (!contains(p, arg)) return counterexample(p);
  // An attacker in some admissible set: it stays in the preferred extension
  // grown from there.
  // A stable extension without the argument is a preferred one.
  extension_t set;
  const Found found = race({enc.out(arg)}, {{}, {arg}, {}}, set);
  if (found == Found::WALK) {
    record_preferred(set);
    return counterexample(set);
  }
  if (found == Found::SOLVER) {
    if (!need_witness) return false;
    const extension_t p = grow(set);
    record_preferred(p);
    return counterexample(p);
  }
  for (;;) {
    sat->assume(excl);
    sat->assume(-enc.in(arg));
    if (!solve()) return true;
    const extension_t p = grow(model());
    record_preferred(p);
    if (!contains(p, arg)) return counterexample(p);
  }
}

Answer SatSolver::enum_exts(const AttackRelation& ar, int max_cnt) {
  const auto t0 = std::chrono::steady_clock::now();
  const double encode0 = encode_s;
  prepare(ar);
  std::vector<extension_t> exts;
  if (is_range_semantics()) {
    exts = range_enum_exts(max_cnt);
  } else if (sem == Semantics::ID) {
    exts.push_back(ideal());
  } else if (sem == Semantics::ST && max_cnt == 1) {
    extension_t ext;
    if (race({}, {}, ext) != Found::NONE) exts.push_back(ext);
  } else if (sem != Semantics::PR) {
    exts = enumerate(max_cnt);
  } else if (max_cnt == 1 && known_pr.empty()) {
    exts.push_back(stable_or_grown());
    record_preferred(exts.back());
  } else {
    exts = enumerate_preferred(max_cnt);
  }
  total_s += seconds_since(t0) - (encode_s - encode0);
  Answer answer;
  answer.extensions = std::move(exts);
  add_statistics(answer.stats);
  return answer;
}

bool SatSolver::restrict_to_ancestors(const AttackRelation& ar, arg_t arg, bool sceptical_task) {
  const bool directional = (sem == Semantics::CO && !sceptical_task) ||
                           ((sem == Semantics::PR || sem == Semantics::ID) && !cfg.witnesses);
  if (!directional) return false;
  const int n = ar.arg_cnt;
  std::vector<arg_t> local(n, -1), global{arg};
  local[arg] = 0;
  for (size_t i = 0; i < global.size(); ++i)
    for (arg_t b : ar.attacker_set(global[i]))
      if (local[b] < 0) {
        local[b] = static_cast<arg_t>(global.size());
        global.push_back(b);
      }
  // Nearly everything: not worth the copy.
  if (4 * global.size() > 3 * static_cast<size_t>(n)) return false;
  std::vector<std::pair<arg_t, arg_t>> atts;
  for (arg_t g : global)
    for (arg_t b : ar.attacker_set(g)) atts.emplace_back(local[b], local[g]);
  const int k = static_cast<int>(global.size());
  // A new part may reuse the old one's address: encode it afresh.
  encoded = nullptr;
  part.reset(new Part{std::make_unique<AttackRelation>(k, atts), std::move(global)});
  return true;
}

// Without a witness to show, two calls often settle it: an argument with a
// credulously accepted attacker, or in no admissible set, is not ideal.
bool SatSolver::in_ideal(arg_t arg) {
  if (!ideal_done && enc.grounded()[arg] != labels::IN) {
    extension_t set;
    if (race({enc.out(arg)}, {{}, {arg}, {}}, set) != Found::NONE) return false;
    if (race({enc.in(arg)}, {{arg}, {}, {}}, set) == Found::NONE) return false;
  }
  return contains(ideal(), arg);
}

Answer SatSolver::justify(const AttackRelation& ar, arg_t arg, bool sceptical_task) {
  const auto t0 = std::chrono::steady_clock::now();
  const double encode0 = encode_s;
  const bool restricted = restrict_to_ancestors(ar, arg, sceptical_task);
  if (restricted) arg = 0;
  prepare(restricted ? *part->ar : ar, !sceptical_task);
  has_witness = false;
  witness.clear();
  bool yes;
  if (is_range_semantics()) {
    yes = range_justify(arg, sceptical_task);
  } else if (sem == Semantics::ID && !cfg.witnesses) {
    yes = in_ideal(arg);
  } else if (sem == Semantics::ID) {
    // One ideal extension: credulous and sceptical alike, and it shows both.
    yes = contains(ideal(), arg);
    witness = ideal();
    has_witness = true;
  } else {
    yes = sceptical_task ? sceptical(arg) : credulous(arg);
  }
  if (restricted) {
    if (has_witness && sem == Semantics::CO) {
      // An admissible set of the part is admissible in the framework; its
      // least complete superset there is the witness.
      for (arg_t& a : witness) a = part->global[a];
      std::sort(witness.begin(), witness.end());
      witness = extension_of(grounded_labelling(ar, witness));
    } else {
      has_witness = false;  // only complete witnesses carry over
      witness.clear();
    }
  }
  total_s += seconds_since(t0) - (encode_s - encode0);
  Answer answer;
  answer.yes = yes;
  if (has_witness) answer.witness = witness;
  if (cfg.statistics && restricted)
    answer.stats.add("query_part_arguments", static_cast<std::int64_t>(part->global.size()));
  add_statistics(answer.stats);
  return answer;
}

void SatSolver::add_statistics(Statistics& stats) const {
  if (!cfg.statistics) return;
  auto ms = [](double sec) { return static_cast<std::int64_t>(sec * 1000 + 0.5); };
  stats.solver = sat->signature();
  stats.add("sat_calls", sat->calls());
  stats.add("sat_variables", sat->vars());
  stats.add("sat_clauses", sat->clauses());
  stats.add("sat_conflicts", sat->conflicts());
  if (walk_cnt > 0) {
    stats.add("walks", walk_cnt);
    stats.add("walk_flips", walk_flips);
    stats.add("walks_found", walk_found);
  }
  stats.add("encode_ms", ms(encode_s));
  stats.add("solve_ms", ms(sat->solve_seconds()));
  stats.add("walk_ms", ms(walk_s));
  stats.add("other_ms", ms(std::max(0.0, total_s - sat->solve_seconds() - walk_s)));
}
