// Stable labelling search. Like the complete search it branches IN before
// OUT in heuristic order over a base of the grounded extension and the
// self-attackers, but it recognises a finished labelling at the end of each
// IN propagation and reports it there. Propagation runs on an explicit stack
// of set_in frames with the same order of label changes as the recursion
// set_in -> set_out -> set_in, so chain length costs heap, not call stack.
//
// Invariant after every completed propagation step: the trail holds each
// labelled argument once (at most n entries) and the counters agree with a
// recount from labels. is_stable is asked at the end of every IN propagation;
// a count of arguments outside the IN set that nothing IN attacks answers it
// at once almost always, and the scan runs only when that count is 0.
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "search/solver.h"

namespace {

class StableEnumerator : public HeuristicAlgorithm {
 public:
  explicit StableEnumerator(const AttackRelation& ar);

  bool set_in(arg_t arg, int index, ExtensionCollector& results);
  bool set_out(arg_t arg, ExtensionCollector& results, int index);
  bool is_stable() const;
  void enumStable(Heuristic& heuristic, ExtensionCollector& results, Pred& prediction);

  int backtrack_count() const { return backtrackCount; }

 private:
  static constexpr int OUT_FAIL = -2;
  static constexpr int OUT_DONE = -1;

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
  void undo_in(arg_t a);
  void unlabel(arg_t a);

  const AttackRelation& ar;
  const int n;
  std::vector<int> decisions_index;  // trail marks: position, BACKTRACK or STOP
  std::vector<int> decisions_arg;    // trail arguments, same height
  int backtrackCount = 0;

  int uncovered_cnt;  // arguments not IN with pos_range 0
  std::vector<char> self_attacking;  // never a candidate attacker
  std::vector<Frame> frames;         // propagation stack, at most n deep
};

StableEnumerator::StableEnumerator(const AttackRelation& ar)
    : ar(ar), n(ar.arg_cnt), uncovered_cnt(n) {
  labels.assign(n, labels::BLANK);
  pos_range.assign(n, 0);
  neg_range.assign(n, 0);
  agressor_cnt.resize(n);
  for (int i = 0; i < n; ++i) agressor_cnt[i] = ar.indegree(i);
  self_attacking.assign(n, 0);
  for (arg_t s : ar.self_attacker_set()) self_attacking[s] = 1;
  // Each trail entry labels a distinct BLANK argument and each frame a
  // distinct new IN, so neither stack outgrows n.
  decisions_index.reserve(n);
  decisions_arg.reserve(n);
  frames.reserve(n);
}

void StableEnumerator::label_in(arg_t a, int index) {
  if (pos_range[a] == 0) --uncovered_cnt;
  labels[a] = labels::IN;
  decisions_index.push_back(index);
  decisions_arg.push_back(a);
  for (arg_t x : ar.attacker_set(a)) ++neg_range[x];
  for (arg_t y : ar.attacked_set(a)) {
    if (++pos_range[y] != 1) continue;
    if (labels[y] != labels::IN) --uncovered_cnt;
    for (arg_t z : ar.attacked_set(y)) --agressor_cnt[z];
  }
  frames.push_back(Frame{a, ATTACKERS, 0, -1});
}

// set_out up to the point where it would call set_in.
int StableEnumerator::out_step(arg_t a, int index) {
  if (labels[a] == labels::BLANK) {
    labels[a] = labels::OUT;
    decisions_index.push_back(index);
    decisions_arg.push_back(a);
  }
  // Every OUT argument needs an IN attacker, whether it attacks the IN set
  // or not.
  if (pos_range[a] != 0) return OUT_DONE;
  int candidate = OUT_FAIL;
  for (arg_t x : ar.attacker_set(a)) {
    // A self-attacker can never be IN, so it cannot be the attacker.
    if (labels[x] == labels::OUT || pos_range[x] != 0 || neg_range[x] != 0 || self_attacking[x])
      continue;
    if (candidate != OUT_FAIL) return OUT_DONE;
    candidate = x;
  }
  return candidate;
}

// Runs the open frames to the end; a false anywhere ends the whole chain,
// and so does a report, which returns false to make the caller backtrack.
bool StableEnumerator::propagate(ExtensionCollector& results) {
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
        // there is no outcome to look at.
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
          if (is_stable()) {
            results.report_ext_labelling(labels);
            frames.clear();
            return false;
          }
          break;
        }
        const arg_t y = attacked[f.i];
        if (f.j < 0) {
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

bool StableEnumerator::set_in(arg_t arg, int index, ExtensionCollector& results) {
  label_in(arg, index);
  return propagate(results);
}

bool StableEnumerator::set_out(arg_t arg, ExtensionCollector& results, int index) {
  const int r = out_step(arg, index);
  if (r == OUT_FAIL) return false;
  if (r == OUT_DONE) return true;
  label_in(r, indices::BACKTRACK);
  return propagate(results);
}

// Every IN argument defended and every other one attacked by the IN set.
bool StableEnumerator::is_stable() const {
#ifndef NDEBUG
  int uncovered = 0;
  for (int i = 0; i < n; ++i) uncovered += labels[i] != labels::IN && pos_range[i] == 0;
  assert(uncovered == uncovered_cnt);
#endif
  // With some argument uncovered the scan below would fail on it.
  if (uncovered_cnt != 0) return false;
  for (int i = 0; i < n; ++i) {
    if (labels[i] == labels::IN) {
      if (agressor_cnt[i] > 0) return false;
    } else if (pos_range[i] == 0) {
      return false;
    }
  }
  return true;
}

// Inverse of label_in's counter updates, while a is still IN.
void StableEnumerator::undo_in(arg_t a) {
  for (arg_t x : ar.attacker_set(a)) --neg_range[x];
  for (arg_t y : ar.attacked_set(a)) {
    if (--pos_range[y] != 0) continue;
    if (labels[y] != labels::IN) ++uncovered_cnt;
    for (arg_t z : ar.attacked_set(y)) ++agressor_cnt[z];
  }
}

void StableEnumerator::unlabel(arg_t a) {
  if (labels[a] == labels::IN) {
    undo_in(a);
    if (pos_range[a] == 0) ++uncovered_cnt;
  }
  labels[a] = labels::BLANK;
}

void StableEnumerator::enumStable(Heuristic& heuristic, ExtensionCollector& results, Pred&) {
  // Reports happen only at the end of an IN propagation; the empty framework
  // has none, yet the empty set is its one stable extension.
  if (n == 0) {
    results.report_ext_labelling(labels);
    return;
  }
  const extension_t grounded = GroundedSolver().find_ext(ar);
  for (arg_t g : grounded) {
    if (labels[g] == labels::BLANK) {
      // False also when the base alone is already stable and was reported.
      if (!set_in(g, indices::STOP, results)) return;
    } else if (labels[g] == labels::OUT) {
      return;
    }
  }
  for (arg_t s : ar.self_attacker_set()) {
    if (labels[s] == labels::BLANK) {
      if (!set_out(s, results, indices::STOP)) return;
    } else if (labels[s] == labels::IN) {
      return;
    }
  }

  int p = -1;
  for (;;) {
    // Reaching the end of the order without a report means no stable
    // labelling down this branch.
    while (++p < n) {
      const arg_t a = heuristic.get(p, *this);
      if (labels[a] == labels::BLANK && !set_in(a, p, results)) break;
    }

    for (;;) {
      ++backtrackCount;
      if (results.is_stopped() || decisions_index.empty()) return;
      const int m = decisions_index.back();
      const arg_t a = decisions_arg.back();
      decisions_index.pop_back();
      decisions_arg.pop_back();
      if (m == indices::STOP) return;
      unlabel(a);
      if (m == indices::BACKTRACK) continue;
      p = m;
      if (set_out(a, results, indices::BACKTRACK)) break;
    }
  }
}

bool is_self_attacker(const AttackRelation& ar, arg_t arg) {
  for (arg_t s : ar.self_attacker_set())
    if (s == arg) return true;
  return false;
}

std::string backtracks_line(int count) {
  return "Number of backtracks: " + std::to_string(count) + '\n';
}

void keep_witness(Solver& solver, const ArgumentJustifier& justifier) {
  solver.has_witness = justifier.has_deciding();
  solver.witness = justifier.deciding_extension();
}

}  // namespace

std::vector<extension_t> StableSolver::enum_exts(const AttackRelation& ar, Pred& pred, int max_cnt) {
  ExtensionEnumerator results(max_cnt);
  StableEnumerator search(ar);
  search.enumStable(heuristic, results, pred);
  notes.out(backtracks_line(search.backtrack_count()));
  notes.out("Number of Extensions: " + std::to_string(results.exts.size()) + '\n');
  return std::move(results.exts);
}

bool StableSolver::justify(AAF&, const AttackRelation& ar, arg_t arg, bool sceptical, Pred& pred) {
  has_witness = false;
  witness.clear();
  ArgumentJustifier justifier(arg, sceptical);
  StableEnumerator search(ar);
  if (!sceptical && is_self_attacker(ar, arg)) {
    notes.out(backtracks_line(search.backtrack_count()));
    return false;
  }
  // Look for a stable labelling that contradicts (sceptical) or confirms
  // (credulous) the query; a report may already come from this first step.
  const bool open = sceptical ? search.set_out(arg, justifier, indices::STOP)
                              : search.set_in(arg, indices::STOP, justifier);
  if (open) search.enumStable(heuristic, justifier, pred);
  notes.out(backtracks_line(search.backtrack_count()));
  keep_witness(*this, justifier);
  return justifier.is_justified();
}
