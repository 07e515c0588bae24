// The steps the semantics share on one encoded framework.
//  A preferred extension grows from an admissible set, closed to its least
//    complete superset at each step, by asking for a strict superset until
//    none exists.
//  Questions that a stable extension can answer race the solver, under
//    doubling conflict budgets, against a local search for such a stable
//    extension.
#include "fixed/sat_engine.h"

#include <chrono>
#include <cstdint>

namespace tarvind {

namespace {


double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

void SatEngine::drop() {
  if (run.sat) {
    past_calls += run.sat->calls();
    past_conflicts += run.sat->conflicts();
    past_solve_s += run.sat->solve_seconds();
  }
  run = EncodedRun();
}

void SatEngine::prepare(const AttackRelation& ar, const EncodingChoice& choice) {
  if (run.ar == &ar && run.sat && run.choice == choice) return;
  const auto t0 = std::chrono::steady_clock::now();
  drop();  // the old instance goes first: one alive at a time
  run.sat.reset(new SatInstance(cfg.statistics));
  if (choice.target_phases) run.sat->keep_target_phases();
  if (choice.stable_mode)
    run.sat->stay_stable(choice.eliminate && !dense(ar));
  run.choice = choice;
  run.enc.build(ar, *run.sat, choice.base, choice.fix_grounded, cfg.fix_as_units, choice.lazy_out);
  if (choice.ranges) run.enc.add_range();
  run.ar = &ar;
  if (choice.preferred_guard) run.excl = run.sat->new_var();
  if (choice.ranges) run.range_excl = run.sat->new_var();
  run.mark.assign(ar.arg_cnt, 0);
  encode_s += seconds_since(t0);
}

// What it defends, repeatedly: saves the climb the calls that would add these.
extension_t SatEngine::closure(const extension_t& ext) const {
  return extension_of(grounded_labelling(*run.ar, ext));
}

// A stable extension is preferred, and on hard frameworks one is often found
// much sooner than the first strict superset of the grounded extension.
extension_t SatEngine::stable_or_grown() {
  extension_t ext;
  {
    const ScopedActivation act(*run.sat);
    for (arg_t a : run.enc.free_args()) {
      run.sat->lit(-act.lit());
      run.sat->lit(run.enc.in(a));
      run.enc.lits_attacked(a);
      run.sat->end_clause();
    }
    if (race({act.lit()}, {}, ext) != Found::NONE) return ext;
  }
  solve();  // the admissible sets always hold the grounded extension
  return steps::grow(*this, steps::model(*this));
}

void SatEngine::record_preferred(const extension_t& ext) {
  run.known_pr.push_back(ext);
  steps::clause_beyond(*this, run.excl, ext, false);
}

bool SatEngine::walk_round(const StableGoal& goal, bool& posed, std::int64_t ticks,
                           extension_t& ext) {
  if (run.walk_off || !cfg.walks) return false;
  if (!posed) {
    if (!run.walker) run.walker.reset(new StableWalk(*run.ar, run.enc.grounded()));
    run.walker->pose(goal.in, goal.out, goal.some_in);
    posed = true;
  }
  StableWalk& w = *run.walker;
  const auto t0 = std::chrono::steady_clock::now();
  const std::int64_t flips0 = w.flips();
  const bool found = w.walk(ticks);
  walk_flips += w.flips() - flips0;
  walk_s += seconds_since(t0);
  ++walk_cnt;
  if (found) {
    ext = w.extension();
    ++walk_found;
  }
  // Where a round ends far from any stable extension (crusti: 30 and more
  // clauses left, the afgen and WS frameworks: 2 at most), the walk only
  // takes the solver's time: it is left off for this framework.
  if (!found && w.least_unsat() > WALK_GIVE_UP) run.walk_off = true;
  return found;
}

SatEngine::Found SatEngine::race(const std::vector<int>& question, const StableGoal& goal,
                                 extension_t& ext, std::int64_t ticks_per_conflict,
                                 std::int64_t last_budget) {
  bool posed = false;
  if (cfg.walk_first && walk_round(goal, posed, 100000, ext)) return Found::WALK;
  for (std::int64_t budget = FIRST_BUDGET;; budget *= 2) {
    if (last_budget >= 0 && budget > last_budget) return Found::OPEN;
    for (int l : question) run.sat->assume(l);
    // Without the walk, no more stops: each costs the solver its momentum.
    const int r = run.walk_off ? (run.sat->solve() ? 10 : 20) : run.sat->solve_limited(budget);
    if (r == 10) {
      ext = steps::model(*this);
      return Found::SOLVER;
    }
    if (r == 20) return Found::NONE;
    if (walk_round(goal, posed, budget * ticks_per_conflict, ext)) return Found::WALK;
  }
}

SatEngine::Walking::Walking(SatEngine& engine, StableGoal g, std::int64_t first_span,
                            std::int64_t ticks)
    : e(engine), goal(std::move(g)), ticks_per_conflict(ticks),
      span(std::max<std::int64_t>(first_span, 1)), mark(engine.run.sat->conflicts() + span) {
  e.walking = this;
}

bool SatEngine::solve() {
  SatInstance& s = *run.sat;
  if (!walking) return s.solve();
  Walking& w = *walking;
  if (w.found) {
    s.drop_assumptions();
    return false;
  }
  const std::vector<int> held = s.assumed();
  bool pending = true;
  for (;;) {
    if (run.walk_off || w.mark > s.conflicts()) {
      if (!pending)
        for (int l : held) s.assume(l);
      pending = false;
      if (run.walk_off) return s.solve();
      const int r = s.solve_limited(w.mark - s.conflicts());
      if (r) return r == 10;
    }
    extension_t ext;
    if (walk_round(w.goal, w.posed, w.span * w.ticks_per_conflict, ext)) {
      w.found = std::move(ext);
      if (pending) s.drop_assumptions();
      return false;
    }
    w.span *= 2;
    w.mark = s.conflicts() + w.span;
  }
}

SatEngine::Found SatEngine::ask_in(arg_t arg, extension_t& ext) {
  const StableGoal goal{{arg}, {}, {}};
  if (!run.query_unit) return race({run.enc.in(arg)}, goal, ext, WALK_TICKS_DC);
  run.sat->clause(run.enc.in(arg));
  const Found found = race({}, goal, ext, WALK_TICKS_DC, cfg.split_after);
  if (found != Found::OPEN) return found;
  return steps::split_on_defenders(*this, arg, {}, TRUE_LIT, ext) ? Found::SOLVER : Found::NONE;
}

void SatEngine::add_statistics(Statistics& stats) const {
  if (!cfg.statistics) return;
  const SatInstance& s = *run.sat;
  auto ms = [](double sec) { return static_cast<std::int64_t>(sec * 1000 + 0.5); };
  stats.solver = s.signature();
  stats.add("sat_calls", past_calls + s.calls());
  stats.add("sat_variables", s.vars());
  stats.add("sat_clauses", s.clauses());
  stats.add("sat_conflicts", past_conflicts + s.conflicts());
  if (walk_cnt > 0) {
    stats.add("walks", walk_cnt);
    stats.add("walk_flips", walk_flips);
    stats.add("walks_found", walk_found);
  }
  stats.add("encode_ms", ms(encode_s));
  const double solve_s = past_solve_s + s.solve_seconds();
  stats.add("solve_ms", ms(solve_s));
  stats.add("walk_ms", ms(walk_s));
  stats.add("other_ms", ms(std::max(0.0, total_s - solve_s - walk_s)));
}

}  // namespace tarvind
