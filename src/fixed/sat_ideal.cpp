// The ideal extension: the members of a first preferred extension (stable
// if one is found) none of whose attackers is credulously accepted (one call
// per step asks for an admissible set holding an attacker of a remaining
// candidate), then the largest admissible subset of them. Computed once per
// encoding; every task reads it.
#include <iterator>

#include "fixed/sat_semantics.h"

namespace tarvind {

namespace {

class Ideal : public SatSemantics {
 public:
  EncodingChoice encoding(bool) const override { return preferred_encoding(); }
  bool directional(bool, const SatConfig& cfg) const override { return !cfg.witnesses; }

  std::vector<extension_t> enumerate(SatEngine& e, int) const override { return {ideal(e)}; }

  // One ideal extension: credulous and sceptical alike, and it shows both.
  Answer credulous(SatEngine& e, arg_t arg) const override {
    if (!e.cfg.witnesses) return answer(in_ideal(e, arg));
    const extension_t& id = ideal(e);
    return answer(SatEngine::holds(id, arg), id);
  }
  Answer sceptical(SatEngine& e, arg_t arg) const override { return credulous(e, arg); }

 private:
  // Without a witness to show, two calls often settle it: an argument with a
  // credulously accepted attacker, or in no admissible set, is not ideal.
  static bool in_ideal(SatEngine& e, arg_t arg) {
    if (!e.run.ideal && e.enc().grounded()[arg] != labels::IN) {
      extension_t set;
      if (e.race({e.out(arg)}, {{}, {arg}, {}}, set) != SatEngine::Found::NONE) return false;
      if (e.race({e.enc().in(arg)}, {{arg}, {}, {}}, set) == SatEngine::Found::NONE) return false;
    }
    return SatEngine::holds(ideal(e), arg);
  }

  static const extension_t& ideal(SatEngine& e) {
    EncodedRun& r = e.run;
    if (r.ideal) return *r.ideal;
    // An ideal argument lies in every preferred extension and none of its
    // attackers lies in an admissible set; such arguments are conflict-free,
    // and the ideal extension is the largest admissible set among them.
    // A stable extension, when one is found soon, is a preferred one.
    if (r.known_pr.empty()) e.record_preferred(e.stable_or_grown());
    extension_t cand = r.known_pr.empty() ? extension_t() : r.known_pr.front();
    for (size_t i = 1; i < r.known_pr.size(); ++i) {
      extension_t next;
      std::set_intersection(cand.begin(), cand.end(), r.known_pr[i].begin(),
                            r.known_pr[i].end(), std::back_inserter(next));
      cand.swap(next);
    }
    std::vector<char> accepted(e.enc().arg_cnt(), 0);
    for (const extension_t& p : r.known_pr)
      for (arg_t a : p) accepted[a] = 1;
    std::vector<arg_t> open;
    for (bool found = true; found;) {
      // Drop the candidates with an accepted attacker; ask for an admissible
      // set holding an attacker of a remaining one, not known to be accepted.
      extension_t live;
      open.clear();
      for (arg_t x : cand) {
        bool attacked = false;
        for (arg_t b : r.ar->attacker_set(x))
          if (accepted[b]) attacked = true;
        if (attacked) continue;
        live.push_back(x);
        for (arg_t b : r.ar->attacker_set(x))
          if (!r.mark[b]) {
            r.mark[b] = 1;
            open.push_back(b);
          }
      }
      for (arg_t b : open) r.mark[b] = 0;
      cand.swap(live);
      const ScopedActivation act(e.sat());
      e.sat().lit(-act.lit());
      for (arg_t b : open) e.sat().lit(e.enc().in(b));
      e.sat().end_clause();
      // A stable extension holding one of them is admissible.
      extension_t set;
      found = !open.empty() && e.race({act.lit()}, {{}, {}, open}, set) != SatEngine::Found::NONE;
      if (found)
        for (arg_t a : e.closure(set)) accepted[a] = 1;
    }
    r.ideal = largest_admissible_subset_of(FixedGraph{*r.ar}, cand);
    return *r.ideal;
  }
};

}  // namespace

std::unique_ptr<SatSemantics> ideal_semantics() { return std::make_unique<Ideal>(); }

}  // namespace tarvind
