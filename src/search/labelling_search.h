// The propagation core shared by the complete and the stable labelling
// search: labels and counters, the trail, the explicit stack of set_in
// frames, and the branch-and-backtrack loop. The two searches differ only in
// a small rule type (see CompleteRule and StableRule) that keeps its own
// counters and says which OUT argument still needs an IN attacker, when a
// labelling is finished and how the base is laid.
//
// The search branches IN before OUT on arguments in heuristic order, from a
// base of the grounded extension and the self-attackers. Propagation of one
// labelling runs on an explicit stack of frames: the order of label changes
// is exactly that of the natural recursion (set_in -> set_out on attackers ->
// set_in on the one remaining candidate -> ...), but chains of forced labels
// as long as the framework cost heap, not call stack.
//
// Invariants after every completed propagation step: the trail holds each
// labelled argument once (so at most n entries), and pos_range, neg_range,
// agressor_cnt and the rule's counters agree with a recount from labels.
#pragma once

#include <string>
#include <vector>

#include "heuristics/heuristic.h"
#include "model/AAF.h"
#include "model/collector.h"
#include "model/labelling.h"
#include "model/stop.h"
#include "search/solver.h"

namespace tarvind {

inline bool is_self_attacker(const AttackRelation& ar, arg_t arg) {
  for (arg_t s : ar.self_attacker_set())
    if (s == arg) return true;
  return false;
}

// The query's answer and the extension that decided it, as the witness.
inline void keep_answer(Answer& answer, const ArgumentJustifier& justifier) {
  answer.yes = justifier.is_justified();
  if (justifier.has_deciding()) answer.witness = justifier.deciding_extension();
}

// A rule provides:
//   void init(const Search&);                    counters of the empty labelling
//   void before_in(const Search&, arg_t a);      a is about to go IN
//   void first_in_attacker(const Search&, arg_t y);    y's first IN attacker came
//   void lost_aggressor(int left);               an attacker of some z got attacked
//   void undone_in(const Search&, arg_t a);      a left IN (a still labelled IN)
//   void last_in_attacker_gone(const Search&, arg_t y);
//   void regained_aggressor(int before);
//   bool needs_in_attacker(const Search&, arg_t a);   for an OUT argument
//   bool finished_after_frame(const Search&);    report when a frame closes
//   bool leaf(const Search&);                    report at the end of the order
//   static constexpr bool stable_base;           base rules of the stable search
template <class Rule>
class LabellingSearch : public HeuristicAlgorithm {
 public:
  explicit LabellingSearch(const AttackRelation& relation, Rule r = Rule());

  bool set_in(arg_t arg, int index, ExtensionCollector& results);
  bool set_out(arg_t arg, int index, ExtensionCollector& results);
  void run(Heuristic& heuristic, ExtensionCollector& results);

  int backtrack_count() const { return backtrackCount; }
  const AttackRelation& relation() const { return ar; }
  int size() const { return n; }
  const std::vector<int>& pos() const { return pos_range; }
  const std::vector<int>& neg() const { return neg_range; }
  const std::vector<int>& aggressors() const { return agressor_cnt; }
  const labelling_t& label_of() const { return labels; }

  Rule rule;

 private:
  // Outcome of the non-recursive part of set_out: a contradiction, done, or
  // the one remaining attacker that must now go IN.
  static constexpr int OUT_FAIL = -2;
  static constexpr int OUT_DONE = -1;

  // One pending set_in: which loop of the propagation it is in and where.
  enum Phase : unsigned char { ATTACKERS, ATTACKED, DEFENDED };
  struct Frame {
    arg_t arg;
    Phase phase;
    int i;  // cursor into the attacker or attacked list of arg
    int j;  // cursor into attacked_set(attacked_set(arg)[i]); -1: not yet examined
  };

  void label_in(arg_t a, int index);
  int out_step(arg_t a, int index);
  bool propagate(ExtensionCollector& results);
  void unlabel(arg_t a);
  bool lay_base(ExtensionCollector& results);

  const AttackRelation& ar;
  const int n;
  std::vector<int> decisions_index;  // trail marks: position, BACKTRACK or STOP
  std::vector<int> decisions_arg;    // trail arguments, same height
  int backtrackCount = 0;

  std::vector<char> self_attacking;  // never a candidate attacker
  std::vector<Frame> frames;         // propagation stack, at most n deep
};

template <class Rule>
LabellingSearch<Rule>::LabellingSearch(const AttackRelation& relation, Rule r)
    : rule(r), ar(relation), n(relation.arg_cnt) {
  labels.assign(n, labels::BLANK);
  pos_range.assign(n, 0);
  neg_range.assign(n, 0);
  agressor_cnt.resize(n);
  for (int i = 0; i < n; ++i) agressor_cnt[i] = ar.indegree(i);
  self_attacking.assign(n, 0);
  for (arg_t s : ar.self_attacker_set()) self_attacking[s] = 1;
  rule.init(*this);
  // Every trail entry labels a distinct BLANK argument, every frame a
  // distinct new IN: neither stack grows past n, so no push reallocates.
  decisions_index.reserve(n);
  decisions_arg.reserve(n);
  frames.reserve(n);
}

// Labels a IN, updates the counters and opens its propagation frame.
template <class Rule>
void LabellingSearch<Rule>::label_in(arg_t a, int index) {
  rule.before_in(*this, a);
  labels[a] = labels::IN;
  decisions_index.push_back(index);
  decisions_arg.push_back(a);
  for (arg_t x : ar.attacker_set(a)) ++neg_range[x];
  for (arg_t y : ar.attacked_set(a)) {
    if (++pos_range[y] != 1) continue;
    rule.first_in_attacker(*this, y);
    for (arg_t z : ar.attacked_set(y)) rule.lost_aggressor(--agressor_cnt[z]);
  }
  frames.push_back(Frame{a, ATTACKERS, 0, -1});
}

// set_out up to the point where it would call set_in.
template <class Rule>
int LabellingSearch<Rule>::out_step(arg_t a, int index) {
  if (labels[a] == labels::BLANK) {
    labels[a] = labels::OUT;
    decisions_index.push_back(index);
    decisions_arg.push_back(a);
  }
  if (!rule.needs_in_attacker(*this, a)) return OUT_DONE;
  int candidate = OUT_FAIL;
  for (arg_t x : ar.attacker_set(a)) {
    // A self-attacker can never be IN, so it cannot be the attacker.
    if (labels[x] == labels::OUT || pos_range[x] != 0 || neg_range[x] != 0 || self_attacking[x])
      continue;
    if (candidate != OUT_FAIL) return OUT_DONE;  // two ways left: decide later
    candidate = x;
  }
  return candidate;
}

// Runs the open frames to the end. Any false inside ends the whole chain:
// every caller in the recursive form passes a false straight up. So does a
// report when a frame closes, which makes the caller backtrack.
template <class Rule>
bool LabellingSearch<Rule>::propagate(ExtensionCollector& results) {
  while (!frames.empty()) {
    Frame& f = frames.back();
    switch (f.phase) {
      case ATTACKERS: {
        const ArgList attackers = ar.attacker_set(f.arg);
        if (f.i == attackers.size()) {
          f.phase = ATTACKED;
          f.i = 0;
          break;
        }
        const int r = out_step(attackers[f.i++], indices::BACKTRACK);
        if (r == OUT_FAIL) {
          frames.clear();
          return false;
        }
        if (r >= 0) label_in(r, indices::BACKTRACK);
        break;
      }
      case ATTACKED: {
        // Each target is attacked by f.arg, so out_step only labels it:
        // there is no outcome to look at and no frame to open.
        const ArgList attacked = ar.attacked_set(f.arg);
        for (; f.i < attacked.size(); ++f.i) out_step(attacked[f.i], indices::BACKTRACK);
        f.phase = DEFENDED;
        f.i = 0;
        break;
      }
      case DEFENDED: {
        const ArgList attacked = ar.attacked_set(f.arg);
        if (f.i == attacked.size()) {
          frames.pop_back();
          if (rule.finished_after_frame(*this)) {
            results.report_ext_labelling(labels);
            frames.clear();
            return false;
          }
          break;
        }
        const arg_t y = attacked[f.i];
        if (f.j < 0) {
          // Only a y whose sole IN attacker is f.arg can newly defend
          // anything; the count is read when the loop reaches y.
          if (pos_range[y] != 1) {
            ++f.i;
            break;
          }
          f.j = 0;
        }
        const ArgList targets = ar.attacked_set(y);
        if (f.j == targets.size()) {
          ++f.i;
          f.j = -1;
          break;
        }
        const arg_t z = targets[f.j++];
        if (labels[z] == labels::IN || agressor_cnt[z] != 0) break;
        if (labels[z] == labels::OUT) {
          frames.clear();
          return false;
        }
        label_in(z, indices::BACKTRACK);
        break;
      }
    }
  }
  return true;
}

template <class Rule>
bool LabellingSearch<Rule>::set_in(arg_t arg, int index, ExtensionCollector& results) {
  label_in(arg, index);
  return propagate(results);
}

template <class Rule>
bool LabellingSearch<Rule>::set_out(arg_t arg, int index, ExtensionCollector& results) {
  const int r = out_step(arg, index);
  if (r == OUT_FAIL) return false;
  if (r == OUT_DONE) return true;
  label_in(r, indices::BACKTRACK);
  return propagate(results);
}

// Exact inverse of the counter updates of label_in, then BLANK.
template <class Rule>
void LabellingSearch<Rule>::unlabel(arg_t a) {
  if (labels[a] == labels::IN) {
    for (arg_t x : ar.attacker_set(a)) --neg_range[x];
    for (arg_t y : ar.attacked_set(a)) {
      if (--pos_range[y] != 0) continue;
      rule.last_in_attacker_gone(*this, y);
      for (arg_t z : ar.attacked_set(y)) rule.regained_aggressor(agressor_cnt[z]++);
    }
    rule.undone_in(*this, a);
  }
  labels[a] = labels::BLANK;
}

// The grounded extension IN and the self-attackers OUT, never undone; false
// when nothing is left to search.
template <class Rule>
bool LabellingSearch<Rule>::lay_base(ExtensionCollector& results) {
  // The stable search reports only at the end of an IN propagation; the
  // empty framework has none, yet the empty set is its one stable extension.
  if (Rule::stable_base && n == 0) {
    results.report_ext_labelling(labels);
    return false;
  }
  const extension_t grounded = GroundedSolver().find_ext(ar);
  for (arg_t g : grounded) {
    if (labels[g] == labels::BLANK) {
      // False also when the base alone is already stable and was reported.
      if (!set_in(g, indices::STOP, results)) return false;
    } else if (labels[g] == labels::OUT) {
      return false;
    }
  }
  for (arg_t s : ar.self_attacker_set()) {
    if (labels[s] == labels::BLANK) {
      // In the complete search a self-attacker left uncountered here is
      // caught by the leaf test.
      if (!set_out(s, indices::STOP, results) && Rule::stable_base) return false;
    } else if (Rule::stable_base && labels[s] == labels::IN) {
      return false;
    }
  }
  return true;
}

template <class Rule>
void LabellingSearch<Rule>::run(Heuristic& heuristic, ExtensionCollector& results) {
  if (!lay_base(results)) return;
  int p = -1;
  for (;;) {
    bool consistent = true;
    while (++p < n) {
      const arg_t a = heuristic.get(p, *this);
      if (labels[a] == labels::BLANK && !set_in(a, p, results)) {
        consistent = false;
        break;
      }
    }
    if (consistent && rule.leaf(*this)) {
      results.report_ext_labelling(labels);
      if (results.is_stopped()) return;
    }

    for (;;) {
      ++backtrackCount;
      stop_point();  // a deadline or a portfolio's winner ends the search here
      if (results.is_stopped() || decisions_index.empty()) return;
      const int m = decisions_index.back();
      const arg_t a = decisions_arg.back();
      decisions_index.pop_back();
      decisions_arg.pop_back();
      if (m == indices::STOP) return;  // the base is never undone
      unlabel(a);
      if (m == indices::BACKTRACK) continue;
      p = m;
      // The OUT branch carries the forced mark, so it is never retried.
      if (set_out(a, indices::BACKTRACK, results)) break;
    }
  }
}

}  // namespace tarvind
