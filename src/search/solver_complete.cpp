// Complete labelling search and the preferred solver built on it: the
// complete rule for the shared labelling search, the filter that keeps
// maximal extensions, and the two solvers.
#include <string>
#include <utility>
#include <vector>

#include "search/labelling_search.h"
#include "search/solver.h"

namespace tarvind {

namespace {

// ---------------------------------------------------------------- search

// What makes the shared search a complete one: an OUT argument needs an IN
// attacker only when it attacks the IN set, and a labelling is finished at
// the end of the order when every IN argument and nothing else is defended.
struct CompleteRule {
  static constexpr bool stable_base = false;
  bool preferred = false;
  bool poss_max = true;  // some IN since the last report
  int in_cnt = 0;
  int defended_cnt = 0;  // arguments with agressor_cnt 0

  template <class S>
  void init(const S& s) {
    for (int c : s.aggressors())
      if (c == 0) ++defended_cnt;
  }
  template <class S>
  void before_in(const S&, arg_t) {
    ++in_cnt;
    poss_max = true;
  }
  template <class S>
  void first_in_attacker(const S&, arg_t) {}
  void lost_aggressor(int left) {
    if (left == 0) ++defended_cnt;
  }
  template <class S>
  void undone_in(const S&, arg_t) {
    --in_cnt;
  }
  template <class S>
  void last_in_attacker_gone(const S&, arg_t) {}
  void regained_aggressor(int before) {
    if (before == 0) --defended_cnt;
  }
  // Only an argument that attacks the IN set without being countered needs
  // an IN attacker.
  template <class S>
  bool needs_in_attacker(const S& s, arg_t a) const {
    return s.neg()[a] != 0 && s.pos()[a] == 0;
  }
  template <class S>
  bool finished_after_frame(const S&) const {
    return false;
  }
  // Every argument that attacks the IN set is attacked by it (so every IN is
  // defended), and nothing outside the IN set is defended.
  template <class S>
  bool leaf(const S& s) {
    if (preferred && !poss_max) return false;
    if (in_cnt != defended_cnt) return false;
    const std::vector<int>& pos = s.pos();
    const std::vector<int>& neg = s.neg();
    for (int j = 0; j < s.size(); ++j)
      if (neg[j] > 0 && pos[j] == 0) return false;
    poss_max = false;
    return true;
  }
};

class CompleteEnumerator : public LabellingSearch<CompleteRule> {
 public:
  CompleteEnumerator(const AttackRelation& relation, bool maximal)
      : LabellingSearch<CompleteRule>(relation, CompleteRule{maximal}) {}
  void enumComplete(Heuristic& heuristic, ExtensionCollector& results) { run(heuristic, results); }
};

// ---------------------------------------------------------------- filter

// Keeps only labellings whose IN set is not within one passed on before.
// Sound because the search tries IN first: a later report always has OUT
// some argument that an earlier one has IN, so it is never a strict superset.
class MaximalFilter : public ExtensionCollector {
 public:
  explicit MaximalFilter(ExtensionCollector& next) : collector(next) {}
  using ExtensionCollector::report_ext_labelling;
  void report_ext_labelling(const labelling_t& labels) override;

 private:
  ExtensionCollector& collector;
  std::vector<labelling_t> ext_labellings;  // every labelling passed on
};

void MaximalFilter::report_ext_labelling(const labelling_t& labels) {
  const extension_t ext = extension_of(labels);
  for (const labelling_t& k : ext_labellings) {
    bool contained = true;
    for (int a : ext)
      if (k[a] != labels::IN) {
        contained = false;
        break;
      }
    if (contained) return;
  }
  ext_labellings.push_back(labels);
  collector.report_ext_labelling(labels, ext);
  if (collector.is_stopped()) stop();
}

}  // namespace

// ---------------------------------------------------------------- solvers

Answer CompleteSolver::extensions(const AttackRelation& ar, int max_cnt) {
  ExtensionEnumerator results(max_cnt);
  CompleteEnumerator search(ar, false);
  search.enumComplete(heuristic, results);
  Answer answer;
  answer.extensions = std::move(results.exts);
  answer.stats.add("backtracks", search.backtrack_count());  // for -d only
  return answer;
}

Answer CompleteSolver::acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) {
  // In every complete extension exactly when in the least one, which is
  // then also the witness of a NO.
  if (sceptical) return GroundedSolver().sceptical(ar, arg);
  Answer answer;
  if (is_self_attacker(ar, arg)) return answer;
  ArgumentJustifier justifier(arg, false);
  CompleteEnumerator search(ar, false);
  if (!search.set_in(arg, indices::STOP, justifier)) return answer;
  search.enumComplete(heuristic, justifier);
  keep_answer(answer, justifier);
  answer.stats.add("backtracks", search.backtrack_count());  // for -d only
  return answer;
}

Answer PreferredSolver::extensions(const AttackRelation& ar, int max_cnt) {
  ExtensionEnumerator results(max_cnt);
  MaximalFilter filter(results);
  CompleteEnumerator search(ar, true);
  search.enumComplete(heuristic, filter);
  Answer answer;
  answer.extensions = std::move(results.exts);
  answer.stats.add("backtracks", search.backtrack_count());  // for -d only
  return answer;
}

// The deciding report is preferred, not merely complete: every report the
// filter passes is, because the search tries IN first and so reaches any
// complete superset of a labelling before the labelling itself.
Answer PreferredSolver::acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) {
  Answer answer;
  ArgumentJustifier justifier(arg, sceptical);
  MaximalFilter filter(justifier);
  CompleteEnumerator search(ar, true);
  if (!sceptical) {
    if (!search.set_in(arg, indices::STOP, justifier) || is_self_attacker(ar, arg)) {
      answer.stats.add("backtracks", search.backtrack_count(), true);  // 0: the search never ran
      return answer;
    }
  }
  search.enumComplete(heuristic, filter);
  answer.stats.add("backtracks", search.backtrack_count(), true);
  keep_answer(answer, justifier);
  return answer;
}

}  // namespace tarvind
