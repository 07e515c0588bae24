#include "heuristics/heuristic_deg.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tarvind {

namespace {

// Adds alpha^k * (walks of length k) for k = 2 .. depth to the scores.
// `step(l)` is the list walked back from l (attackers for in-walks, attacked
// arguments for out-walks). Counts are doubles: exact up to 2^53 and never
// overflowing, where 32- or 64-bit integers would wrap on dense frameworks.
// The walk ends early once no later length can add anything: when the weight
// alpha^k has become 0 (it only shrinks from there), or when every count is
// 0 or infinite and equal to the previous length's (the counts then repeat
// for ever, and an infinite count has already made its score infinite).
// Where counts stay finite and the weight does not vanish, every length
// costs one pass over the lists.
template <typename Step>
void add_walks(std::vector<std::pair<int, rational_t>>& order, std::vector<double>& last,
               std::vector<double>& next, int depth, rational_t alpha, Step step) {
  const int n = static_cast<int>(order.size());
  for (long long k = 2; k <= depth; ++k) {  // wider than depth: no overflow at INT_MAX
    const rational_t factor = std::pow(alpha, static_cast<double>(k));
    if (factor == 0.0) return;
    bool settled = true;
    for (int l = 0; l < n; ++l) {
      double c = 0.0;
      for (const arg_t a : step(l)) c += last[a];
      next[l] = c;
      order[l].second += factor * c;
      settled = settled && c == last[l] && (c == 0.0 || std::isinf(c));
    }
    last.swap(next);
    if (settled) return;
  }
}

// Window [from, end) cut at `limit`, computed without int overflow for any
// window size.
int window_end(int from, int window_size, int limit) {
  const long long end = static_cast<long long>(from) + window_size;
  return static_cast<int>(std::min<long long>(end, limit));
}

// Positions the search state can be indexed with: the state's arrays are
// sized together, and `labels` is the one whose length is visible.
int state_limit(const std::vector<std::pair<int, rational_t>>& order,
                const HeuristicAlgorithm& algo) {
  return static_cast<int>(std::min(order.size(), algo.get_labels().size()));
}

void fill_zero(std::vector<std::pair<int, rational_t>>& order, int n) {
  order.reserve(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) order.emplace_back(i, 0.0);
}

}  // namespace

// ---------------------------------------------------------------- static

PathHeuristic::PathHeuristic(const AttackRelation& ar, int in_depth, rational_t in_alpha,
                             int out_depth, rational_t out_alpha)
    : Heuristic(false, false) {
  const int n = ar.arg_cnt;
  order.reserve(n);
  for (int i = 0; i < n; ++i)
    order.emplace_back(i, in_alpha * ar.indegree(i) + out_alpha * ar.outdegree(i));
  if (in_depth <= 1 && out_depth <= 1) return;

  std::vector<double> last(n), next(n);
  if (in_depth > 1) {
    for (int j = 0; j < n; ++j) last[j] = ar.indegree(j);
    add_walks(order, last, next, in_depth, in_alpha,
              [&ar](int l) { return ar.attacker_set(l); });
  }
  if (out_depth > 1) {
    for (int j = 0; j < n; ++j) last[j] = ar.outdegree(j);
    add_walks(order, last, next, out_depth, out_alpha,
              [&ar](int l) { return ar.attacked_set(l); });
  }
}

ExtendedDegreeRatioHeuristic::ExtendedDegreeRatioHeuristic(const AttackRelation& ar)
    : Heuristic(false, false) {
  const int n = ar.arg_cnt;
  std::vector<double> deg_ratio(n);
  for (int i = 0; i < n; ++i) deg_ratio[i] = (ar.outdegree(i) + 1.0) / (ar.indegree(i) + 1.0);
  order.reserve(n);
  for (int j = 0; j < n; ++j) {
    double atter_sum = 1.0;
    for (const arg_t a : ar.attacker_set(j)) atter_sum += deg_ratio[a];
    double atted_sum = 1.0;
    for (const arg_t b : ar.attacked_set(j)) atted_sum += deg_ratio[b];
    order.emplace_back(j, atted_sum / atter_sum);
  }
}

// ---------------------------------------------------------------- dynamic

DynamicDegreeHeuristic::DynamicDegreeHeuristic(const AttackRelation& ar, int window,
                                               rational_t factor)
    : Heuristic(true, false), window_size(window), weight(factor) {
  fill_zero(order, ar.arg_cnt);
}

int DynamicDegreeHeuristic::get(int from, const HeuristicAlgorithm& algo) {
  const int limit = state_limit(order, algo);
  if (from < 0 || from >= limit) return Heuristic::get(from, algo);
  const int* adjusted_indegree = algo.get_aggressor_cnt();
  int max_pos = from;
  rational_t max_val = order[from].second + weight * adjusted_indegree[from];
  const int end = window_end(from, window_size, limit);
  for (int i = from + 1; i < end; ++i) {
    const rational_t val = order[i].second + weight * adjusted_indegree[i];
    if (val > max_val) {
      max_pos = i;
      max_val = val;
    }
  }
  std::swap(order[from], order[max_pos]);
  return order[from].first;
}

DynamicDegreeRatioHeuristic::DynamicDegreeRatioHeuristic(const AttackRelation& ar, int window)
    : Heuristic(true, false), window_size(window) {
  fill_zero(order, ar.arg_cnt);
}

int DynamicDegreeRatioHeuristic::get(int from, const HeuristicAlgorithm& algo) {
  const int limit = state_limit(order, algo);
  if (from < 0 || from >= limit) return Heuristic::get(from, algo);
  const int* adjusted_indegree = algo.get_aggressor_cnt();
  int max_pos = from;
  rational_t max_val = order[from].second / (adjusted_indegree[from] + 1.0);
  const int end = window_end(from, window_size, limit);
  for (int i = from + 1; i < end; ++i) {
    const rational_t val = order[i].second / (adjusted_indegree[i] + 1.0);
    if (val > max_val) {
      max_pos = i;
      max_val = val;
    }
  }
  std::swap(order[from], order[max_pos]);
  return order[from].first;
}

DefensorHeuristic::DefensorHeuristic(const AttackRelation& relation, int window, rational_t factor)
    : Heuristic(true, false), ar(relation), window_size(window), weight(factor) {
  fill_zero(order, ar.arg_cnt);
}

int DefensorHeuristic::get(int from, const HeuristicAlgorithm& algo) {
  const int* neg_range = algo.get_neg_range();
  const int* pos_range = algo.get_pos_range();
  const labelling_t& lab = algo.get_labels();
  const int nlab = static_cast<int>(lab.size());
  const int limit = std::min(state_limit(order, algo), ar.arg_cnt);
  if (from < 0 || from >= limit) return Heuristic::get(from, algo);
  int max_pos = from;
  rational_t max_val = 0.0;
  const int end = window_end(from, window_size, limit);
  for (int i = from; i < end; ++i) {
    if (lab[i] != labels::BLANK) continue;
    rational_t val = order[i].second;
    for (const arg_t a : ar.attacked_set(i))
      if (a < nlab && neg_range[a] != 0 && pos_range[a] == 0) val += weight;
    if (val > max_val) {
      max_pos = i;
      max_val = val;
    }
  }
  std::swap(order[from], order[max_pos]);
  return order[from].first;
}

}  // namespace tarvind
