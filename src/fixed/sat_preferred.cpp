// Preferred semantics on the admissible encoding (preferred = maximal
// admissible): credulous PR is credulous admissibility, the set found grown
// to a preferred extension. Enumeration asks for a set inside no preferred
// extension found so far and grows it. Sceptical PR is
// counterexample-guided: a complete set without the argument, grown within
// the complete sets without it; if no admissible set lies beyond, it is a
// preferred counterexample, else the sets not attacking what lies beyond are
// excluded and the loop goes on. Every preferred extension found is kept.
#include "fixed/sat_semantics.h"

namespace tarvind {

namespace {

class Preferred : public SatSemantics {
  static constexpr std::int64_t PROBE_BUDGET = 2000;

 public:
  EncodingChoice encoding(bool) const override {
    EncodingChoice c;
    c.base = Encoding::Base::ADMISSIBLE;
    c.preferred_guard = true;
    return c;
  }
  bool directional(bool, const SatConfig&) const override { return true; }
  bool part_witness_grows() const override { return true; }
  bool query_as_unit(bool sceptical) const override { return !sceptical; }
  // DS-PR: B-3-stb_767_429 0.64 to 0.45 s; the hard YES of bench/ds_tails.sh
  // in half the time, two more NO answered.
  bool stable_mode(bool sceptical) const override { return sceptical; }

  std::vector<extension_t> enumerate(SatEngine& e, int max_cnt) const override {
    if (max_cnt == 1 && e.run.known_pr.empty()) {
      const extension_t p = e.stable_or_grown();
      e.record_preferred(p);
      return {p};
    }
    std::vector<extension_t> exts = e.run.known_pr;
    auto more = [&] { return max_cnt <= 0 || static_cast<int>(exts.size()) < max_cnt; };
    if (!more()) exts.resize(max_cnt);
    while (more()) {
      e.sat().assume(e.run.excl);
      if (!e.solve()) break;
      exts.push_back(e.grow(e.model()));
      e.record_preferred(exts.back());
    }
    return exts;
  }

  Answer credulous(SatEngine& e, arg_t arg) const override {
    // A preferred extension grown from a complete one holding the argument
    // is new unless a known one holds it already.
    for (const extension_t& p : e.run.known_pr)
      if (SatEngine::holds(p, arg)) return answer(true, p);
    // A stable extension holding the argument is preferred.
    extension_t w;
    const SatEngine::Found found = e.ask_in(arg, w);
    if (found == SatEngine::Found::NONE) return answer(false);
    if (found == SatEngine::Found::SOLVER) {
      if (!e.cfg.witnesses) return answer(true);
      if (e.on_part) return answer(true, e.closure(w));
      w = e.grow(w);
    }
    e.record_preferred(w);
    return answer(true, std::move(w));
  }

  Answer sceptical(SatEngine& e, arg_t arg) const override {
    for (const extension_t& p : e.run.known_pr)
      if (!SatEngine::holds(p, arg)) return answer(false, p);
    // An attacker in some admissible set: it stays in the preferred extension
    // grown from there. A stable extension without the argument is a
    // preferred one. This only shortcuts a NO, so it gets two budgets: the
    // loop below settles both answers, and past them it costs less than the
    // race would (B-3-stb_767_429's YES: 12k conflicts and three walks in
    // the race, then 7k in the loop).
    extension_t set;
    const SatEngine::Found found = e.race({e.enc().out(arg)}, {{}, {arg}, {}}, set,
                                          SatEngine::WALK_TICKS, e.cfg.sceptical_race_budget);
    if (found == SatEngine::Found::WALK) {
      e.record_preferred(set);
      return answer(false, std::move(set));
    }
    if (found == SatEngine::Found::SOLVER) {
      if (!e.cfg.witnesses) return answer(false);
      if (e.on_part) return answer(false, e.closure(set));
      const extension_t p = e.grow(set);
      e.record_preferred(p);
      return answer(false, p);
    }
    // A preferred extension without the argument is a maximal complete set
    // without it, and attacks every admissible set P holding the argument
    // (else it would be conflict-free with P, and its union with P a larger
    // admissible set). Each round climbs to such a maximal set M: M with no
    // admissible strict superset is preferred; else the closure P of one
    // holds the argument, and asking to attack P excludes M's subsets too.
    const ScopedActivation act(e.sat());
    // Past the race, the walk comes back once the loop has spent
    // loop_walk_after conflicts: on random frameworks a stable extension
    // without the argument often takes the walk 3 to 7 rounds, while one
    // climb step can take minutes.
    SatEngine::Walking walking(e, {{}, {arg}, {}}, e.cfg.loop_walk_after,
                               SatEngine::LOOP_WALK_TICKS);
    auto walked = [&] { return walking.won().has_value(); };
    auto walk_answer = [&] {
      extension_t w = *walking.won();
      e.record_preferred(w);
      return answer(false, std::move(w));
    };
    const std::vector<int> within{act.lit(), e.complete_guard(), -e.enc().in(arg)};
    for (const extension_t& p : e.run.known_pr) e.clause_attacking(act.lit(), p);
    for (;;) {
      for (int l : within) e.sat().assume(l);
      if (!e.solve()) return walked() ? walk_answer() : answer(true);
      extension_t m = e.model();
      // First, on a small budget, an admissible set holding m and the
      // argument: its defence core excludes m without the climb, and with
      // none, a preferred extension above m lacks the argument. On
      // B-3-stb_767_429's YES this saves the climb's 8k conflicts; on
      // n256p3q08n such a set takes 5.7k, and the round after its clause
      // over 100k.
      for (arg_t a : m) e.sat().assume(e.enc().in(a));
      e.sat().assume(e.enc().in(arg));
      const int probe = e.sat().solve_limited(PROBE_BUDGET);
      if (probe == 10) {
        e.clause_attacking(act.lit(), e.defence_core(e.closure(e.model()), arg));
        continue;
      }
      if (probe == 20 && !e.cfg.witnesses) return answer(false);
      // A climb the walk cut short leaves every later call false at once.
      m = e.climb(std::move(m), within, false);
      extension_t p;
      if (probe == 20 || !e.strict_superset(m, p)) {
        if (walked()) return walk_answer();
        e.record_preferred(m);
        return answer(false, m);
      }
      e.clause_attacking(act.lit(), e.defence_core(e.closure(p), arg));
    }
  }
};

}  // namespace

std::unique_ptr<SatSemantics> preferred_semantics() { return std::make_unique<Preferred>(); }

}  // namespace tarvind
