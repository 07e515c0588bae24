// Semi-stable and stage semantics by range maximisation: extensions of the
// base (complete for SST, conflict-free for STG) whose range, the set and
// everything it attacks, is maximal. A range grows by asking for a strict
// superset until none exists. Where a stable extension exists both equal
// stable, so that is asked first. Maximal ranges found are kept with a
// clause excluding the ranges inside them; DC and DS look for a candidate
// with or without the argument outside the known ranges, grow its range,
// and ask whether that maximal range has an extension with or without the
// argument.
#include "fixed/sat_semantics.h"

namespace tarvind {

namespace {

class Range : public SatSemantics {
 public:
  explicit Range(Base base) : base_(base) {}

  // Stage extensions need not contain the grounded one.
  EncodingChoice encoding(bool) const override {
    EncodingChoice c;
    c.base = base_;
    c.fix_grounded = base_ != Base::CONFLICT_FREE;
    c.ranges = true;
    return c;
  }

  std::vector<extension_t> enumerate(SatEngine& e, int max_cnt) const override {
    if (stable_exists(e)) {
      if (max_cnt == 1) return {e.run.stable_ext};
      return steps::enumerate(e, max_cnt, {stable_lit(e)}, false);
    }
    // Ranges found by earlier calls first, then new ones.
    return steps::enumerate_ranges(e, max_cnt, e.run.range_excl, e.run.known_ranges,
                                   [&](const extension_t& range) { record_range(e, range); });
  }

  Answer credulous(SatEngine& e, arg_t arg) const override { return acceptance(e, arg, false); }
  Answer sceptical(SatEngine& e, arg_t arg) const override { return acceptance(e, arg, true); }

 private:
  Answer acceptance(SatEngine& e, arg_t arg, bool sceptical_task) const {
    // The literal a witness must satisfy: in for DC, not in for DS.
    const int want = sceptical_task ? -e.enc().in(arg) : e.enc().in(arg);
    const bool found = !sceptical_task;  // the answer when a witness exists
    // Where a stable extension exists the answer is the stable one; a stable
    // witness settles it without asking whether one exists.
    if (e.run.stable.value_or(true)) {
      SatEngine::StableGoal goal;
      (sceptical_task ? goal.out : goal.in).push_back(arg);
      const std::int64_t ticks = sceptical_task ? SatEngine::WALK_TICKS : SatEngine::WALK_TICKS_DC;
      extension_t w;
      if (e.race({stable_lit(e), want}, goal, w, ticks) != SatEngine::Found::NONE) {
        if (!e.run.stable) e.run.stable_ext = w;
        e.run.stable = true;
        return answer(found, std::move(w));
      }
      if (stable_exists(e)) return answer(!found);
    }
    extension_t w;
    for (const extension_t& range : e.run.known_ranges)
      if (steps::find_in_range(e, range, {want}, w)) return answer(found, std::move(w));
    if (steps::range_search(e, e.run.range_excl, {want}, w,
                            [&](const extension_t& range) { record_range(e, range); }))
      return answer(found, std::move(w));
    return answer(!found);
  }

  // One literal for "the extension is stable", rather than an assumption
  // per argument (twice as fast on hard frameworks): every range literal,
  // and the stable rule on in literals alone, which the range clauses only
  // imply and which propagates sooner.
  static int stable_lit(SatEngine& e) {
    EncodedRun& r = e.run;
    if (r.stable_act) return *r.stable_act;
    SatInstance& s = e.sat();
    const int act = s.new_var();
    r.stable_act = act;
    for (int a = 0; a < e.enc().arg_cnt(); ++a) s.clause(-act, e.enc().range(a));
    for (arg_t a : e.enc().free_args()) {
      s.lit(-act);
      s.lit(e.enc().in(a));
      r.mark[a] = 1;
      for (arg_t b : r.ar->attacker_set(a))
        if (!r.mark[b]) {
          r.mark[b] = 1;
          s.lit(e.enc().in(b));
        }
      s.end_clause();
      r.mark[a] = 0;
      for (arg_t b : r.ar->attacker_set(a)) r.mark[b] = 0;
    }
    return act;
  }

  static bool stable_exists(SatEngine& e) {
    if (!e.run.stable)
      e.run.stable = e.race({stable_lit(e)}, {}, e.run.stable_ext) != SatEngine::Found::NONE;
    return *e.run.stable;
  }

  static void record_range(SatEngine& e, const extension_t& range) {
    e.run.known_ranges.push_back(range);
    steps::clause_beyond(e, e.run.range_excl, range, true);
  }

  const Base base_;
};

}  // namespace

std::unique_ptr<SatSemantics> range_semantics(Base base) {
  return std::make_unique<Range>(base);
}

}  // namespace tarvind
