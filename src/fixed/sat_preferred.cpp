// Preferred semantics on the admissible encoding (preferred = maximal
// admissible): credulous PR is credulous admissibility, the set found grown
// to a preferred extension. Enumeration asks for a set inside no preferred
// extension found so far and grows it. Sceptical PR is
// counterexample-guided: a complete set without the argument, grown within
// the complete sets without it; if no admissible set lies beyond, it is a
// preferred counterexample, else the sets not attacking what lies beyond are
// excluded and the loop goes on. Every preferred extension found is kept.
#include "fixed/sat_semantics.h"

#include <algorithm>
#include <iterator>

namespace tarvind {

EncodingChoice preferred_encoding() {
  EncodingChoice c;
  c.base = Base::ADMISSIBLE;
  c.preferred_guard = true;
  c.lazy_out = true;
  return c;
}

namespace {

class Preferred : public SatSemantics {
 public:
  EncodingChoice encoding(bool) const override { return preferred_encoding(); }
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
      exts.push_back(steps::grow(e, steps::model(e)));
      e.record_preferred(exts.back());
    }
    return exts;
  }

  // DS: only a credulously accepted argument that no credulously accepted
  // one attacks can be in every preferred extension (the grounded IN ones
  // among them are). The others are asked as one set: every preferred
  // extension holds all of them, or the loop's witness lacks some, which
  // drop out; the last one left takes the single question with its race.
  std::vector<char> accepted(SatEngine& e, bool sceptical) const override {
    if (!sceptical) return credulous_all(e);
    const int n = e.enc().arg_cnt();
    std::vector<char> yes(n, 0);
    const labelling_t& gr = e.enc().grounded();
    bool whole = false;
    const extension_t cred =
        steps::credulous_set(e, {}, [](const extension_t&) {}, e.cfg.all_credulous_budget, &whole);
    if (!whole) {
      // Too hard to finish on dense frameworks, where the single questions
      // end at once: an accepted attacker still refutes, and the rest get a
      // question each (the grounded IN and OUT ones none).
      std::vector<char> refuted(n, 0);
      for (arg_t a : cred)
        for (arg_t b : e.framework().attacked_set(a)) refuted[b] = 1;
      return SatSemantics::accepted_open(e, true, [&](arg_t a) -> int {
        return gr[a] == labels::IN ? 1 : gr[a] == labels::OUT || refuted[a] ? 0 : -1;
      });
    }
    extension_t open;
    for (arg_t a : steps::unattacked_within(e, cred)) {
      if (gr[a] == labels::IN) yes[a] = 1;
      else open.push_back(a);
    }
    auto keep_in = [&](const extension_t& p) {
      extension_t kept;
      std::set_intersection(open.begin(), open.end(), p.begin(), p.end(), std::back_inserter(kept));
      const bool shrank = kept.size() < open.size();
      open.swap(kept);
      return shrank;
    };
    for (const extension_t& p : e.run.known_pr) keep_in(p);
    while (open.size() > 1) {
      const steps::ScepticalResult r = steps::sceptical_preferred(
          e, open, e.run.known_pr, true, [&] { return e.complete_guard(); }, [] { return false; });
      if (r.yes) break;
      e.record_preferred(r.witness);
      if (!keep_in(r.witness)) {
        // A NO always lacks a member; should one not, each gets a question.
        for (arg_t a : open) yes[a] = this->sceptical(e, a).yes;
        return yes;
      }
    }
    if (open.size() == 1) open = this->sceptical(e, open[0]).yes ? open : extension_t{};
    for (arg_t a : open) yes[a] = 1;
    return yes;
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
      w = steps::grow(e, w);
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
    const SatEngine::Found found = e.race({e.out(arg)}, {{}, {arg}, {}}, set,
                                          SatEngine::WALK_TICKS, e.cfg.sceptical_race_budget);
    if (found == SatEngine::Found::WALK) {
      e.record_preferred(set);
      return answer(false, std::move(set));
    }
    if (found == SatEngine::Found::SOLVER) {
      if (!e.cfg.witnesses) return answer(false);
      if (e.on_part) return answer(false, e.closure(set));
      const extension_t p = steps::grow(e, set);
      e.record_preferred(p);
      return answer(false, p);
    }
    // The loop of sat/steps.h over the complete sets without the argument.
    // Past the race, the walk comes back once the loop has spent
    // loop_walk_after conflicts: on random frameworks a stable extension
    // without the argument often takes the walk 3 to 7 rounds, while one
    // climb step can take minutes.
    SatEngine::Walking walking(e, {{}, {arg}, {}}, e.cfg.loop_walk_after,
                               SatEngine::LOOP_WALK_TICKS);
    const steps::ScepticalResult r = steps::sceptical_preferred(
        e, {arg}, e.run.known_pr, e.cfg.witnesses, [&] { return e.complete_guard(); },
        [&] { return walking.won().has_value(); });
    if (r.stopped) {
      extension_t w = *walking.won();
      e.record_preferred(w);
      return answer(false, std::move(w));
    }
    if (r.yes) return answer(true);
    if (!r.has_witness) return answer(false);
    e.record_preferred(r.witness);
    return answer(false, r.witness);
  }
};

}  // namespace

std::unique_ptr<SatSemantics> preferred_semantics() { return std::make_unique<Preferred>(); }

}  // namespace tarvind
