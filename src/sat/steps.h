// The SAT steps both abstract-framework engines share, written once against a
// narrow view of an encoding. Each engine keeps its own encoding and life
// cycle (the fixed one grounded constants and one instance per query, the
// changing one guards and incarnations) and hands these steps a view `v`:
//
//   SatInstance& sat()            the instance
//   int in(a), out(a), range(a)   an argument's literals (out: attacked by
//                                 an in argument; range: in or out)
//   const std::vector<arg_t>& free()   the arguments whose in literal may
//                                 vary; arguments() those present (in
//                                 ascending order if ARGUMENTS_ASCENDING)
//   attackers(a), targets(a)      ranges of an argument's attackers and of
//                                 the arguments it attacks
//   std::vector<char>& mark()     scratch by argument, all 0 between uses
//   bool solve()                  a call on the assumptions made, into which
//                                 the engine puts its own guards and walks
//   int solve_limited(conflicts)  the same within a budget: 10, 20, or 0
//                                 when stopped
//   extension_t closure(set)      the least complete superset of an
//                                 admissible set
//   bool preferred_defender(a)    taken first as a defender (grounded IN)
//
// Sets are ascending argument lists (extension_t).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "model/AAF.h"
#include "model/collector.h"
#include "sat/sat_instance.h"

namespace tarvind {
namespace steps {

// The arguments whose `lit` (a member of the view, &View::in or
// &View::range) is true in the last model, among `args`, ascending.
template <class View, class Lit>
extension_t true_in_model(View& v, const std::vector<arg_t>& args, Lit lit) {
  extension_t out;
  for (arg_t a : args)
    if (v.sat().val((v.*lit)(a))) out.push_back(a);
  if (!View::ARGUMENTS_ASCENDING) std::sort(out.begin(), out.end());
  return out;
}

template <class View>
extension_t model(View& v) {
  return true_in_model(v, v.arguments(), &View::in);
}

template <class View>
extension_t range_model(View& v) {
  return true_in_model(v, v.arguments(), &View::range);
}

// (-guard or a literal of some argument outside `set`): under guard, a model
// reaches beyond `set`. In literals of the free arguments, or with `range`
// range literals of every argument.
template <class View>
void clause_beyond(View& v, int guard, const extension_t& set, bool range) {
  std::vector<char>& mark = v.mark();
  SatInstance& s = v.sat();
  for (arg_t a : set) mark[a] = 1;
  s.lit(-guard);
  for (arg_t a : range ? v.arguments() : v.free())
    if (!mark[a]) s.lit(range ? v.range(a) : v.in(a));
  s.end_clause();
  for (arg_t a : set) mark[a] = 0;
}

// (-guard or an out literal of a member of `set`): under guard, a model
// attacks `set`.
template <class View>
void clause_attacking(View& v, int guard, const extension_t& set) {
  SatInstance& s = v.sat();
  // Made first: an out literal made on first use adds clauses of its own.
  for (arg_t a : set) v.out(a);
  s.lit(-guard);
  for (arg_t a : set) s.lit(v.out(a));
  s.end_clause();
}

// One model strictly beyond the set `ext` into `beyond`; false if none.
template <class View>
bool strict_superset(View& v, const extension_t& ext, extension_t& beyond) {
  const ScopedActivation act(v.sat());
  clause_beyond(v, act.lit(), ext, false);
  v.sat().assume(act.lit());
  for (arg_t a : ext) v.sat().assume(v.in(a));
  if (!v.solve()) return false;
  beyond = model(v);
  return true;
}

// Grows `ext` by strict supersets that are models under the assumptions
// `within`, until none is left; with `close`, each closed first. One
// activation literal for the whole climb: each new clause subsumes the one
// before.
template <class View>
extension_t climb(View& v, extension_t ext, const std::vector<int>& within, bool close) {
  const ScopedActivation act(v.sat());
  for (;;) {
    clause_beyond(v, act.lit(), ext, false);
    v.sat().assume(act.lit());
    for (int l : within) v.sat().assume(l);
    for (arg_t a : ext) v.sat().assume(v.in(a));
    if (!v.solve()) break;
    ext = close ? v.closure(model(v)) : model(v);
  }
  return ext;
}

// The preferred extension grown from the admissible set `ext` (on an
// instance whose models are the admissible sets).
template <class View>
extension_t grow(View& v, const extension_t& ext) {
  return climb(v, v.closure(ext), {}, true);
}

// An admissible subset of the admissible set `s` holding its members
// `held`: those and, for each attacker of a member, one member of `s`
// attacking it (one taken already, else a preferred defender, else the
// first).
template <class View>
extension_t defence_core(View& v, const extension_t& s, const std::vector<arg_t>& held) {
  enum : char { MEMBER = 1, TAKEN = 2 };
  std::vector<char>& mark = v.mark();
  for (arg_t x : s) mark[x] = MEMBER;
  extension_t core;
  for (arg_t a : held)
    if (mark[a] != TAKEN) {
      mark[a] = TAKEN;
      core.push_back(a);
    }
  for (size_t i = 0; i < core.size(); ++i)
    for (arg_t y : v.attackers(core[i])) {
      arg_t pick = -1;
      for (arg_t z : v.attackers(y)) {
        if (mark[z] == TAKEN) {
          pick = -1;
          break;
        }
        if (mark[z] == MEMBER && (pick < 0 || v.preferred_defender(z))) pick = z;
      }
      if (pick >= 0) {
        mark[pick] = TAKEN;
        core.push_back(pick);
      }
    }
  for (arg_t x : s) mark[x] = 0;
  for (arg_t x : core) mark[x] = 0;
  std::sort(core.begin(), core.end());
  return core;
}

// Models under the literals `fixed`, at most max_cnt (0: all), each
// excluded exactly, or, for incomparable ones (stable), by the arguments
// outside it alone.
template <class View>
std::vector<extension_t> enumerate(View& v, int max_cnt, const std::vector<int>& fixed,
                                   bool incomparable) {
  SatInstance& s = v.sat();
  std::vector<extension_t> exts;
  const ScopedActivation act(s);
  while (max_cnt <= 0 || static_cast<int>(exts.size()) < max_cnt) {
    s.assume(act.lit());
    for (int l : fixed) s.assume(l);
    if (!v.solve()) break;
    exts.push_back(model(v));
    s.lit(-act.lit());
    for (arg_t a : v.free()) {
      const int l = v.in(a);
      if (!s.val(l)) s.lit(l);
      else if (!incomparable) s.lit(-l);
    }
    s.end_clause();
  }
  return exts;
}

// The range literals of `range`, to assume.
template <class View>
std::vector<int> range_lits(View& v, const extension_t& range) {
  std::vector<int> lits;
  lits.reserve(range.size());
  for (arg_t a : range) lits.push_back(v.range(a));
  return lits;
}

// Grows the last model's range to a maximal one of the instance's base.
template <class View>
extension_t grow_range(View& v) {
  extension_t range = range_model(v);
  const ScopedActivation act(v.sat());
  for (;;) {
    clause_beyond(v, act.lit(), range, true);
    v.sat().assume(act.lit());
    for (arg_t a : range) v.sat().assume(v.range(a));
    if (!v.solve()) break;
    range = range_model(v);
  }
  return range;
}

// A model with the maximal range `range` under `extra` into `ext`.
template <class View>
bool find_in_range(View& v, const extension_t& range, const std::vector<int>& extra,
                   extension_t& ext) {
  for (arg_t a : range) v.sat().assume(v.range(a));
  for (int l : extra) v.sat().assume(l);
  if (!v.solve()) return false;
  ext = model(v);
  return true;
}

// The range-maximising semantics' loop (semi-stable on the complete base,
// stage on the conflict-free one): a candidate under `want` and the
// exclusion guard `excl` grows to a maximal range, which `found_range`
// records (it excludes the ranges inside it under `excl`); an extension of
// that range under `want` answers. False when no candidate is left.
template <class View, class Record>
bool range_search(View& v, int excl, const std::vector<int>& want, extension_t& ext,
                  Record found_range) {
  for (;;) {
    v.sat().assume(excl);
    for (int l : want) v.sat().assume(l);
    if (!v.solve()) return false;
    const extension_t range = grow_range(v);
    found_range(range);
    if (find_in_range(v, range, want, ext)) return true;
  }
}

// Every extension of the range semantics, at most max_cnt (0: all): the
// ranges in `known` first, then new maximal ones under `excl`, each
// recorded by `found_range`.
template <class View, class Record>
std::vector<extension_t> enumerate_ranges(View& v, int max_cnt, int excl,
                                          const std::vector<extension_t>& known,
                                          Record found_range) {
  std::vector<extension_t> exts;
  auto more = [&] { return max_cnt <= 0 || static_cast<int>(exts.size()) < max_cnt; };
  auto add_range_exts = [&](const extension_t& range) {
    const int left = max_cnt <= 0 ? 0 : max_cnt - static_cast<int>(exts.size());
    for (extension_t& x : enumerate(v, left, range_lits(v, range), false))
      exts.push_back(std::move(x));
  };
  const size_t known_cnt = known.size();
  for (size_t i = 0; i < known_cnt && more(); ++i) add_range_exts(known[i]);
  while (more()) {
    v.sat().assume(excl);
    if (!v.solve()) break;
    const extension_t range = grow_range(v);
    found_range(range);
    add_range_exts(range);
  }
  return exts;
}

// Batches for the every-argument loops below: a set of in literals to
// assume together, so that one model settles many open arguments where the
// loop's clause alone tends to bring one more each call (the solver keeps
// the last model's phases): on symmetric frameworks 1,818 calls for 3,000
// arguments without them. A batch is conflict-free (no attack within, no
// self-attacker); a refuted one drops its failed assumptions and tries
// again, and a batch that wins nothing pauses batching for twice as many
// rounds of the loop as the last pause. Batches only ever add models, so
// the answers are the loop's own.
struct Batching {
  static constexpr std::int64_t BUDGET = 100;  // conflicts per batch call
  static constexpr int RETRIES = 2;             // after a refuted batch
  // Attacks per argument above which batches stay off: on the dense afgen
  // frameworks they settle little, and the calls they add set the long
  // calls of the loop on other courses (n512p5q2_vh DS-ST: 11 s without,
  // 22 s with).
  static constexpr std::size_t DENSE = 8;
  template <class View>
  explicit Batching(View& v) {
    std::size_t attacks = 0;
    for (arg_t a : v.free()) attacks += v.attackers(a).size();
    off = attacks > DENSE * v.free().size();
  }
  bool off = false;
  int pause = 0, next_pause = 1;
  bool ready() {
    if (off) return false;
    if (pause == 0) return true;
    --pause;
    return false;
  }
  void won() { next_pause = 1; }
  void lost() {
    pause = next_pause;
    next_pause *= 2;
  }
};

// Fills `batch` with, for each free argument a with open(a), the first of
// `choices(a)` (arguments whose in literal may vary) that keeps the batch
// conflict-free, if any.
template <class View, class Open, class Choices>
void conflict_free_batch(View& v, Open open, Choices choices, std::vector<arg_t>& batch) {
  enum : char { TAKEN = 1, BLOCKED = 2 };
  std::vector<char>& mark = v.mark();
  batch.clear();
  auto fits = [&](arg_t x) {
    if (mark[x] || is_const(v.in(x))) return false;
    for (arg_t y : v.attackers(x))
      if (y == x || mark[y] == TAKEN) return false;
    for (arg_t y : v.targets(x))
      if (mark[y] == TAKEN) return false;
    return true;
  };
  for (arg_t a : v.free()) {
    if (!open(a)) continue;
    arg_t x = -1;
    for (arg_t c : choices(a))
      if (fits(c)) {
        x = c;
        break;
      }
    if (x < 0) continue;
    mark[x] = TAKEN;
    batch.push_back(x);
    for (arg_t y : v.attackers(x))
      if (!mark[y]) mark[y] = BLOCKED;
    for (arg_t y : v.targets(x))
      if (!mark[y]) mark[y] = BLOCKED;
  }
  for (arg_t x : batch) {
    mark[x] = 0;
    for (arg_t y : v.attackers(x)) mark[y] = 0;
    for (arg_t y : v.targets(x)) mark[y] = 0;
  }
}

// A model under `within` holding every member of `batch` in, or of what is
// left once refuted ones drop their failed assumptions; false when none is
// found within the budgets.
template <class View>
bool batch_model(View& v, const std::vector<int>& within, std::vector<arg_t>& batch) {
  SatInstance& s = v.sat();
  for (int round = 0; round <= Batching::RETRIES && !batch.empty(); ++round) {
    for (int l : within) s.assume(l);
    for (arg_t x : batch) s.assume(v.in(x));
    const int r = v.solve_limited(Batching::BUDGET);
    if (r == 10) return true;
    if (r != 20) return false;
    // A refutation that needed none of the batch leaves nothing to try.
    const size_t before = batch.size();
    batch.erase(std::remove_if(batch.begin(), batch.end(),
                               [&](arg_t x) { return s.failed(v.in(x)); }),
                batch.end());
    if (batch.size() == before) return false;
  }
  return false;
}

// The arguments in some model under `within`: each model names several, and
// the next must hold one outside those known. With `on_model`, each model
// is handed over first (to be kept as evidence). With a `budget` of
// conflicts (-1: none), the loop may stop early: `complete` then says
// whether the set is whole or only some of the arguments.
template <class View, class OnModel>
extension_t credulous_set(View& v, const std::vector<int>& within, OnModel on_model,
                          std::int64_t budget = -1, bool* complete = nullptr) {
  if (complete) *complete = true;
  const std::int64_t start = v.sat().conflicts();
  // A call within what is left of the budget; false (and not complete) when
  // the budget ran out.
  auto call = [&] {
    if (budget < 0) return v.solve();
    const std::int64_t left = budget - (v.sat().conflicts() - start);
    const int r = left > 0 ? v.solve_limited(left) : 0;
    if (r == 0 && complete) *complete = false;
    if (r == 0) v.sat().drop_assumptions();
    return r == 10;
  };
  extension_t known;
  // Settled: known, or attacked by a preferred defender (grounded IN), so
  // in no model (the models are admissible or stable sets, all inside a
  // complete extension); neither is asked for again. Where the engine makes those
  // constants (the fixed one) this changes nothing; where it does not (the
  // changing one) batches and clauses leave them out.
  std::vector<char> settled(v.mark().size(), 0);
  for (arg_t a : v.free())
    if (v.preferred_defender(a))
      for (arg_t b : v.targets(a)) settled[b] = 1;
  std::vector<arg_t> batch;
  Batching batching(v);
  const ScopedActivation act(v.sat());
  auto add = [&] {
    const extension_t m = model(v);
    on_model(m);
    extension_t merged;
    merged.reserve(known.size() + m.size());
    std::set_union(known.begin(), known.end(), m.begin(), m.end(), std::back_inserter(merged));
    const bool gained = merged.size() > known.size();
    for (arg_t a : m) settled[a] = 1;
    known.swap(merged);
    return gained;
  };
  auto open = [&](arg_t a) { return !settled[a]; };
  // The first model without the clause: it holds the arguments fixed in
  // (which are not free), or there is none.
  for (bool first = true;; first = false) {
    if (!first) {
      while (batching.ready()) {
        conflict_free_batch(v, open, [](arg_t a) { return std::array<arg_t, 1>{a}; }, batch);
        if (batch.empty() || !batch_model(v, within, batch) || !add()) {
          batching.lost();
          break;
        }
        batching.won();
      }
      // Under the activation literal, a model holds an argument not settled.
      v.sat().lit(-act.lit());
      for (arg_t a : v.free())
        if (!settled[a]) v.sat().lit(v.in(a));
      v.sat().end_clause();
      v.sat().assume(act.lit());
    }
    for (int l : within) v.sat().assume(l);
    if (!call()) return known;
    add();
  }
}

// A model holding `arg` (and the literals `held`, assumed at each call)
// into `ext`, asked once per candidate defender: some admissible set holding
// `arg` attacks the attacker of `arg` with the fewest candidates (its
// attackers not in conflict with `arg` nor fixed out) by one of them. The
// candidates with the most attackers go first (3-4% fewer conflicts for NO
// on the dense afgen and random frameworks, bench/dc_split.sh); each one
// refuted is excluded under `guard` (TRUE_LIT: for good). An attacker that
// the fixed literals attack already (out TRUE_LIT) needs no defender. On
// the dense afgen frameworks the solver alone needs twice the conflicts for
// NO.
template <class View>
bool split_on_defenders(View& v, arg_t arg, const std::vector<int>& held, int guard,
                        extension_t& ext) {
  enum : char { CONFLICT = 1, TRIED = 2 };
  std::vector<char>& mark = v.mark();
  for (arg_t b : v.attackers(arg)) mark[b] = CONFLICT;
  for (arg_t b : v.targets(arg)) mark[b] = CONFLICT;
  auto candidate = [&](arg_t c) { return !mark[c] && v.in(c) != FALSE_LIT; };
  arg_t best = -1;
  size_t fewest = SIZE_MAX;
  for (arg_t b : v.attackers(arg)) {
    if (v.out(b) == TRUE_LIT) continue;
    size_t k = 0;
    for (arg_t c : v.attackers(b)) k += candidate(c);
    if (k < fewest) {
      fewest = k;
      best = b;
    }
  }
  bool found = false;
  if (best < 0) {
    for (int l : held) v.sat().assume(l);
    found = v.solve();
  } else {
    std::vector<arg_t> tried;
    for (arg_t c : v.attackers(best))
      if (candidate(c)) {
        mark[c] = TRIED;
        tried.push_back(c);
      }
    std::stable_sort(tried.begin(), tried.end(), [&](arg_t x, arg_t y) {
      return v.attackers(x).size() > v.attackers(y).size();
    });
    for (arg_t c : tried) {
      for (int l : held) v.sat().assume(l);
      v.sat().assume(v.in(c));
      if ((found = v.solve())) break;
      v.sat().clause(-guard, -v.in(c));
    }
    for (arg_t c : tried) mark[c] = 0;
  }
  for (arg_t b : v.attackers(arg)) mark[b] = 0;
  for (arg_t b : v.targets(arg)) mark[b] = 0;
  if (found) ext = model(v);
  return found;
}

// The arguments in every model under `within` (all of them when there is
// none): each model refutes the arguments outside it, and the next must
// lack one not yet refuted. One guard for the loop, as each clause
// subsumes the one before. Marks `refuted` (by argument, sized and zero).
template <class View>
void sceptical_set(View& v, const std::vector<int>& within, std::vector<char>& refuted) {
  SatInstance& s = v.sat();
  const ScopedActivation act(s);
  std::vector<arg_t> batch;
  Batching batching(v);
  // Refutes the arguments outside the last model; whether any was new.
  auto add = [&] {
    bool gained = false;
    for (arg_t a : v.arguments())
      if (!refuted[a] && !s.val(v.in(a))) {
        refuted[a] = 1;
        gained = true;
      }
    return gained;
  };
  // A batch of attackers of open arguments: a model holding one refutes it.
  auto open = [&](arg_t a) { return !refuted[a]; };
  auto attackers = [&](arg_t a) -> decltype(auto) { return v.attackers(a); };
  for (bool first = true;; first = false) {
    while (!first && batching.ready()) {
      conflict_free_batch(v, open, attackers, batch);
      if (batch.empty() || !batch_model(v, within, batch) || !add()) {
        batching.lost();
        break;
      }
      batching.won();
    }
    s.lit(-act.lit());
    for (arg_t a : v.arguments())
      if (!refuted[a]) s.lit(-v.in(a));
    s.end_clause();
    s.assume(act.lit());
    for (int l : within) s.assume(l);
    if (!v.solve()) return;
    add();
  }
}

// The members of `set` that no member attacks: with `set` the credulously
// accepted arguments, the only ones that may be in every preferred
// extension (an accepted attacker is in one).
template <class View>
extension_t unattacked_within(View& v, const extension_t& set) {
  std::vector<char>& mark = v.mark();
  for (arg_t a : set) mark[a] = 1;
  extension_t out;
  for (arg_t a : set) {
    bool attacked = false;
    for (arg_t b : v.attackers(a)) attacked = attacked || mark[b];
    if (!attacked) out.push_back(a);
  }
  for (arg_t a : set) mark[a] = 0;
  return out;
}

// Sceptical preferred acceptance of the set `s` on an instance whose models
// are the admissible sets, once no admissible set attacking a member of `s`
// is known to be cheap to find. A preferred extension lacking a member of
// `s` is a maximal admissible (with `complete`, complete) set lacking one,
// and attacks every admissible set P holding all of `s` (else their union
// would be a larger admissible set). Each round takes such a set M: first,
// on a small budget, an admissible set holding M and `s`, whose defence
// core then must be attacked (excluding M without a climb); with none, a
// preferred extension above M lacks a member of `s`. Else M climbs to a
// maximal set: with no admissible strict superset it is preferred; else the
// closure P of one holds all of `s`, and asking to attack P's core excludes
// M's subsets too. The sets in `attacked` (admissible, holding `s`) must be
// attacked from the start; `complete()` gives the literal that, assumed,
// makes the models complete (TRUE_LIT when no such literal is wanted), and
// `stopped()` whether the engine cut its calls short.
struct ScepticalResult {
  bool yes = false;
  // NO: the preferred extension found (unless want_witness was false and
  // none was needed), or the engine's call stopped (its own answer then).
  extension_t witness;
  bool has_witness = false;
  bool stopped = false;
};

template <class View, class Complete, class Stopped>
ScepticalResult sceptical_preferred(View& v, const std::vector<arg_t>& s,
                                    const std::vector<extension_t>& attacked, bool want_witness,
                                    Complete complete, Stopped stopped) {
  constexpr std::int64_t PROBE_BUDGET = 2000;
  ScepticalResult r;
  const ScopedActivation act(v.sat());
  std::vector<int> within{act.lit(), complete()};
  if (s.size() == 1) {
    within.push_back(-v.in(s[0]));
  } else {
    v.sat().lit(-act.lit());
    for (arg_t a : s) v.sat().lit(-v.in(a));
    v.sat().end_clause();
  }
  for (const extension_t& p : attacked) clause_attacking(v, act.lit(), p);
  for (;;) {
    for (int l : within) v.sat().assume(l);
    if (!v.solve()) {
      r.stopped = stopped();
      r.yes = !r.stopped;
      return r;
    }
    extension_t m = model(v);
    for (arg_t a : m) v.sat().assume(v.in(a));
    for (arg_t a : s) v.sat().assume(v.in(a));
    const int probe = v.solve_limited(PROBE_BUDGET);
    if (probe == 10) {
      clause_attacking(v, act.lit(), defence_core(v, v.closure(model(v)), s));
      continue;
    }
    if (probe == 20 && !want_witness) return r;
    // A climb the engine cut short leaves every later call false at once.
    m = climb(v, std::move(m), within, false);
    extension_t p;
    if (probe == 20 || !strict_superset(v, m, p)) {
      r.stopped = stopped();
      r.witness = std::move(m);
      r.has_witness = true;
      return r;
    }
    clause_attacking(v, act.lit(), defence_core(v, v.closure(p), s));
  }
}

}  // namespace steps
}  // namespace tarvind
