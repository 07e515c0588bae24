// Stable labelling search: the stable rule for the shared labelling search,
// and the stable solver.
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "search/labelling_search.h"
#include "search/solver.h"

namespace tarvind {

namespace {

// What makes the shared search a stable one: every OUT argument needs an IN
// attacker, and a labelling is finished, and reported, when an IN
// propagation closes with every IN argument defended and every other one
// attacked by the IN set. A count of arguments outside the IN set that
// nothing IN attacks answers that at once almost always; the scan runs only
// when that count is 0.
struct StableRule {
  static constexpr bool stable_base = true;
  int uncovered_cnt = 0;  // arguments not IN with pos_range 0

  template <class S>
  void init(const S& s) {
    uncovered_cnt = s.size();
  }
  template <class S>
  void before_in(const S& s, arg_t a) {
    if (s.pos()[a] == 0) --uncovered_cnt;
  }
  template <class S>
  void first_in_attacker(const S& s, arg_t y) {
    if (s.label_of()[y] != labels::IN) --uncovered_cnt;
  }
  void lost_aggressor(int) {}
  // While a is still IN.
  template <class S>
  void undone_in(const S& s, arg_t a) {
    if (s.pos()[a] == 0) ++uncovered_cnt;
  }
  template <class S>
  void last_in_attacker_gone(const S& s, arg_t y) {
    if (s.label_of()[y] != labels::IN) ++uncovered_cnt;
  }
  void regained_aggressor(int) {}
  // Every OUT argument needs an IN attacker, whether it attacks the IN set
  // or not.
  template <class S>
  bool needs_in_attacker(const S& s, arg_t a) const {
    return s.pos()[a] == 0;
  }
  template <class S>
  bool finished_after_frame(const S& s) const {
    return is_stable(s);
  }
  template <class S>
  bool leaf(const S&) const {
    return false;  // reaching the end of the order without a report: no stable labelling here
  }

  // Every IN argument defended and every other one attacked by the IN set.
  template <class S>
  bool is_stable(const S& s) const {
    const labelling_t& labels = s.label_of();
    const std::vector<int>& pos = s.pos();
    const int n = s.size();
#ifndef NDEBUG
    int uncovered = 0;
    for (int i = 0; i < n; ++i) uncovered += labels[i] != labels::IN && pos[i] == 0;
    assert(uncovered == uncovered_cnt);
#endif
    // With some argument uncovered the scan below would fail on it.
    if (uncovered_cnt != 0) return false;
    const std::vector<int>& aggressors = s.aggressors();
    for (int i = 0; i < n; ++i) {
      if (labels[i] == labels::IN) {
        if (aggressors[i] > 0) return false;
      } else if (pos[i] == 0) {
        return false;
      }
    }
    return true;
  }
};

class StableEnumerator : public LabellingSearch<StableRule> {
 public:
  explicit StableEnumerator(const AttackRelation& relation) : LabellingSearch<StableRule>(relation) {}
  void enumStable(Heuristic& heuristic, ExtensionCollector& results) {
    run(heuristic, results);
  }
};

}  // namespace

Answer StableSolver::extensions(const AttackRelation& ar, int max_cnt) {
  ExtensionEnumerator results(max_cnt);
  StableEnumerator search(ar);
  search.enumStable(heuristic, results);
  Answer answer;
  answer.stats.add("backtracks", search.backtrack_count(), true);
  answer.stats.add("extensions", static_cast<std::int64_t>(results.exts.size()), true);
  answer.extensions = std::move(results.exts);
  return answer;
}

Answer StableSolver::acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) {
  Answer answer;
  ArgumentJustifier justifier(arg, sceptical);
  StableEnumerator search(ar);
  if (!sceptical && is_self_attacker(ar, arg)) {
    answer.stats.add("backtracks", search.backtrack_count(), true);
    return answer;
  }
  // Look for a stable labelling that contradicts (sceptical) or confirms
  // (credulous) the query; a report may already come from this first step.
  const bool open = sceptical ? search.set_out(arg, indices::STOP, justifier)
                              : search.set_in(arg, indices::STOP, justifier);
  if (open) search.enumStable(heuristic, justifier);
  answer.stats.add("backtracks", search.backtrack_count(), true);
  keep_answer(answer, justifier);
  return answer;
}

}  // namespace tarvind
