#include "heuristics/heuristic_mlPred.h"

#include <algorithm>
#include <vector>

namespace tarvind {

// All four constructors loop over the prediction entries that have a
// framework argument at the same index; entries past the framework's end are
// ignored. Membership sets are byte flags scanned in identifier order, which
// gives the same ascending iteration as ordered sets at linear cost.

namespace {

const char* const MISALIGNED =
    "Make sure argument order in apx/tgf file matches argument order in pred file.";

// Number of prediction entries that have both an argument and all three
// columns; guards against a hand-filled Pred with uneven arrays too.
size_t usable_entries(const AAF& aaf, const Pred& pred) {
  return std::min({static_cast<size_t>(aaf.arg_count()), pred.args.size(), pred.predictLabel.size(),
                   pred.predProp.size()});
}

bool aligned(const AAF& aaf, const Pred& pred, size_t i) {
  return aaf.name(static_cast<arg_t>(i)) == pred.args[i].label;
}

// An argument without an entry has probability 0, like a stored 0.
float prob(const Pred& pred, int a) {
  return static_cast<size_t>(a) < pred.predProp.size() ? pred.predProp[a] : 0.0f;
}

bool says_yes(const Pred& pred, int a) {
  return a >= 0 && static_cast<size_t>(a) < pred.predictLabel.size() &&
         pred.predictLabel[a] == "YES";
}

// The searches branch on positions 0..n-1, so every argument needs exactly
// one pair: drop repeats (keeping the first) and append the missing ones with
// score 0 in identifier order.
void complete(std::vector<std::pair<int, rational_t>>& order, int n) {
  std::vector<char> seen(n, 0);
  size_t w = 0;
  for (size_t r = 0; r < order.size(); ++r) {
    const int a = order[r].first;
    if (seen[a]) continue;
    seen[a] = 1;
    order[w++] = order[r];
  }
  order.resize(w);
  for (int a = 0; a < n; ++a)
    if (!seen[a]) order.emplace_back(a, 0.0);
}

// The conflict-free candidate extension grown around the query, shared by
// MLPredHeuristic and MLPredHeuristicDyn.
struct Collection {
  std::vector<char> attackers, out_ext, possible_ext, defenders;
  size_t n_possible = 0, n_defenders = 0;
};

Collection collect(const AAF& aaf, const Pred& pred, int item, Messages& notes) {
  const AttackRelation ar(aaf);
  const int n = ar.arg_cnt;
  Collection c;
  c.attackers.assign(n, 0);
  c.out_ext.assign(n, 0);
  c.possible_ext.assign(n, 0);
  c.defenders.assign(n, 0);

  for (arg_t a : ar.attacker_set(item)) c.attackers[a] = c.out_ext[a] = 1;
  for (arg_t a : ar.attacked_set(item)) c.out_ext[a] = 1;
  c.possible_ext[item] = 1;
  c.n_possible = 1;

  const size_t m = usable_entries(aaf, pred);
  for (size_t k = 0; k < m; ++k) {
    const int i = static_cast<int>(k);
    // Exclusion is tested before alignment: an excluded index stays silent.
    if (c.out_ext[i] || i == item) continue;
    const ArgList cur_attackers = ar.attacker_set(i);
    const ArgList cur_attacks = ar.attacked_set(i);
    const bool is_defender = std::any_of(cur_attacks.begin(), cur_attacks.end(),
                                         [&](arg_t a) { return c.attackers[a] != 0; });
    if (!aligned(aaf, pred, k)) {
      notes.out(MISALIGNED);
      continue;
    }
    if (pred.predictLabel[k] != "YES") {
      c.out_ext[i] = 1;
      continue;
    }
    if (is_defender) {
      c.defenders[i] = 1;
      ++c.n_defenders;
    } else {
      c.possible_ext[i] = 1;
      ++c.n_possible;
    }
    // Everything next to a collected argument is excluded from now on, which
    // keeps the collection conflict-free.
    for (arg_t a : cur_attackers) c.attackers[a] = c.out_ext[a] = 1;
    for (arg_t a : cur_attacks) c.out_ext[a] = 1;
  }
  return c;
}

// Defenders first, then the rest of the candidate extension, then the
// excluded arguments; each group ascending.
void append_collection(std::vector<std::pair<int, rational_t>>& order, const Collection& c,
                       const Pred& pred) {
  const int n = static_cast<int>(c.out_ext.size());
  for (int d = 0; d < n; ++d)
    if (c.defenders[d]) order.emplace_back(d, prob(pred, d) * 1000.0f);
  for (int s = 0; s < n; ++s)
    if (c.possible_ext[s]) order.emplace_back(s, prob(pred, s) * 100.0f);
  for (int x = 0; x < n; ++x)
    if (c.out_ext[x]) order.emplace_back(x, 2.0f / prob(pred, x));
}

}  // namespace

MLPredHeuristic::MLPredHeuristic(const AAF& aaf, const Pred& pred, const std::string& item,
                                 float threshold)
    : Heuristic(false, false) {
  const int item_index = aaf.getId(item);
  if (item_index < 0) return;
  const Collection c = collect(aaf, pred, item_index, notes);
  // Single precision on purpose: the cut-off must match to the last bit.
  if (static_cast<float>(c.n_defenders) < static_cast<float>(c.n_possible) * threshold) return;
  append_collection(order, c, pred);
  complete(order, aaf.arg_count());
}

MLPredOrder::MLPredOrder(const AAF& aaf, const Pred& pred) : Heuristic(false, false) {
  const size_t m = usable_entries(aaf, pred);
  for (size_t i = 0; i < m; ++i) {
    if (!aligned(aaf, pred, i)) continue;
    const float p = pred.predProp[i];
    const float score = pred.predictLabel[i] == "YES" ? p * 100.0f : 2.0f / p;
    order.emplace_back(static_cast<int>(i), score);
  }
  complete(order, aaf.arg_count());
}

MLPredHeuristicDyn::MLPredHeuristicDyn(const AAF& aaf, const Pred& pred,
                                       const std::string& item)
    : Heuristic(true, false) {
  const int item_index = aaf.getId(item);
  if (item_index < 0) return;
  const Collection c = collect(aaf, pred, item_index, notes);
  if (c.n_defenders < 6) return;
  append_collection(order, c, pred);
  complete(order, aaf.arg_count());
}

MLPredHeuristic2::MLPredHeuristic2(const AAF& aaf, const Pred& pred, const std::string& item)
    : Heuristic(false, false) {
  const int item_index = aaf.getId(item);
  const int n = aaf.arg_count();
  std::vector<char> conflict(n, 0);
  if (item_index >= 0) {
    const AttackRelation ar(aaf);
    for (arg_t a : ar.attacker_set(item_index)) conflict[a] = 1;
    for (arg_t a : ar.attacked_set(item_index)) conflict[a] = 1;
  }
  const bool item_yes = says_yes(pred, item_index);

  const size_t m = usable_entries(aaf, pred);
  for (size_t k = 0; k < m; ++k) {
    if (!aligned(aaf, pred, k)) {
      notes.out(MISALIGNED);
      continue;
    }
    const float p = pred.predProp[k];
    float score = p;
    if (pred.predictLabel[k] == "YES") {
      // A "YES" query favours compatible arguments; otherwise its neighbours.
      const bool favoured = item_yes ? !conflict[k] : conflict[k];
      score = favoured ? p * 1000.0f : p * 100.0f;
    }
    order.emplace_back(static_cast<int>(k), score);
  }
  complete(order, n);
}

}  // namespace tarvind
