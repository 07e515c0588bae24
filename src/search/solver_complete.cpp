// Complete labelling search and the preferred solver built on it.
//
// CompleteEnumerator branches IN before OUT on arguments in heuristic order,
// from a base of the grounded extension and the self-attackers, and undoes
// its work through a trail. Propagation of one labelling runs on an explicit
// stack of set_in frames: the order of label changes is exactly that of the
// natural recursion (set_in -> set_out on attackers -> set_in on the one
// remaining candidate -> ...), but chains of forced labels as long as the
// framework cost heap, not call stack.
//
// Invariants after every completed propagation step: the trail holds each
// labelled argument once (so at most n entries), and pos_range, neg_range,
// agressor_cnt, in_cnt and defended_cnt agree with a recount from labels.
#include <string>
#include <utility>
#include <vector>

#include "search/solver.h"

namespace {

// ---------------------------------------------------------------- search

class CompleteEnumerator : public HeuristicAlgorithm {
 public:
  CompleteEnumerator(const AttackRelation& ar, bool preferred);

  bool set_in(arg_t arg, int index);
  bool set_out(arg_t arg, int index);
  void enumComplete(Heuristic& heuristic, ExtensionCollector& results);

  int backtrack_count() const { return backtrackCount; }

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
  bool propagate();
  void undo_in(arg_t a);
  bool is_candidate_leaf() const;

  const AttackRelation& ar;
  const int n;
  std::vector<int> decisions_index;  // trail marks: position, BACKTRACK or STOP
  std::vector<int> decisions_arg;    // trail arguments, same height
  int in_cnt = 0;
  int defended_cnt = 0;  // arguments with agressor_cnt 0
  const bool preferred;
  bool poss_max = true;  // some IN since the last report
  int backtrackCount = 0;

  std::vector<char> self_attacking;  // never a candidate attacker
  std::vector<Frame> frames;         // propagation stack, at most n deep
};

CompleteEnumerator::CompleteEnumerator(const AttackRelation& ar, bool preferred)
    : ar(ar), n(ar.arg_cnt), preferred(preferred) {
  labels.assign(n, labels::BLANK);
  pos_range.assign(n, 0);
  neg_range.assign(n, 0);
  agressor_cnt.resize(n);
  for (int i = 0; i < n; ++i) {
    agressor_cnt[i] = ar.indegree(i);
    if (agressor_cnt[i] == 0) ++defended_cnt;
  }
  self_attacking.assign(n, 0);
  for (arg_t s : ar.self_attacker_set()) self_attacking[s] = 1;
  // Every trail entry labels a distinct BLANK argument, every frame a
  // distinct new IN: neither stack grows past n, so no push reallocates.
  decisions_index.reserve(n);
  decisions_arg.reserve(n);
  frames.reserve(n);
}

// Labels a IN, updates the counters and opens its propagation frame.
void CompleteEnumerator::label_in(arg_t a, int index) {
  labels[a] = labels::IN;
  ++in_cnt;
  decisions_index.push_back(index);
  decisions_arg.push_back(a);
  poss_max = true;
  for (arg_t x : ar.attacker_set(a)) ++neg_range[x];
  for (arg_t y : ar.attacked_set(a)) {
    if (++pos_range[y] != 1) continue;
    for (arg_t z : ar.attacked_set(y))
      if (--agressor_cnt[z] == 0) ++defended_cnt;
  }
  frames.push_back(Frame{a, ATTACKERS, 0, -1});
}

// set_out up to the point where it would call set_in.
int CompleteEnumerator::out_step(arg_t a, int index) {
  if (labels[a] == labels::BLANK) {
    labels[a] = labels::OUT;
    decisions_index.push_back(index);
    decisions_arg.push_back(a);
  }
  // Only an argument that attacks the IN set without being countered needs
  // an IN attacker.
  if (neg_range[a] == 0 || pos_range[a] != 0) return OUT_DONE;
  int candidate = OUT_FAIL;
  for (arg_t x : ar.attacker_set(a)) {
    // A self-attacker can never be IN, so it cannot be the counter.
    if (labels[x] == labels::OUT || pos_range[x] != 0 || neg_range[x] != 0 || self_attacking[x])
      continue;
    if (candidate != OUT_FAIL) return OUT_DONE;  // two ways left: decide later
    candidate = x;
  }
  return candidate;
}

// Runs the open frames to the end. Any false inside ends the whole chain:
// every caller in the recursive form passes a false straight up.
bool CompleteEnumerator::propagate() {
  while (!frames.empty()) {
    Frame& f = frames.back();
    switch (f.phase) {
      case ATTACKERS:
      case ATTACKED: {
        const ArgList list = f.phase == ATTACKERS ? ar.attacker_set(f.arg) : ar.attacked_set(f.arg);
        if (f.i == list.size()) {
          f.phase = f.phase == ATTACKERS ? ATTACKED : DEFENDED;
          f.i = 0;
          break;
        }
        const int r = out_step(list[f.i++], indices::BACKTRACK);
        if (r == OUT_FAIL) {
          frames.clear();
          return false;
        }
        if (r >= 0) label_in(r, indices::BACKTRACK);
        break;
      }
      case DEFENDED: {
        const ArgList attacked = ar.attacked_set(f.arg);
        if (f.i == attacked.size()) {
          frames.pop_back();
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
        if (agressor_cnt[z] != 0) break;
        if (labels[z] == labels::OUT) {
          frames.clear();
          return false;
        }
        if (labels[z] == labels::BLANK) label_in(z, indices::BACKTRACK);
        break;
      }
    }
  }
  return true;
}

bool CompleteEnumerator::set_in(arg_t arg, int index) {
  label_in(arg, index);
  return propagate();
}

bool CompleteEnumerator::set_out(arg_t arg, int index) {
  const int r = out_step(arg, index);
  if (r == OUT_FAIL) return false;
  if (r == OUT_DONE) return true;
  label_in(r, indices::BACKTRACK);
  return propagate();
}

// Exact inverse of the counter updates of label_in; the caller relabels.
void CompleteEnumerator::undo_in(arg_t a) {
  --in_cnt;
  for (arg_t x : ar.attacker_set(a)) --neg_range[x];
  for (arg_t y : ar.attacked_set(a)) {
    if (--pos_range[y] != 0) continue;
    for (arg_t z : ar.attacked_set(y))
      if (agressor_cnt[z]++ == 0) --defended_cnt;
  }
}

// Every argument that attacks the IN set is attacked by it (so every IN is
// defended), and nothing outside the IN set is defended.
bool CompleteEnumerator::is_candidate_leaf() const {
  if (preferred && !poss_max) return false;
  if (in_cnt != defended_cnt) return false;
  for (int j = 0; j < n; ++j)
    if (neg_range[j] > 0 && pos_range[j] == 0) return false;
  return true;
}

void CompleteEnumerator::enumComplete(Heuristic& heuristic, ExtensionCollector& results) {
  const extension_t grounded = GroundedSolver().find_ext(ar);
  for (arg_t g : grounded) {
    if (labels[g] == labels::BLANK) {
      if (!set_in(g, indices::STOP)) return;
    } else if (labels[g] == labels::OUT) {
      return;
    }
  }
  // A self-attacker left uncountered here is caught by the leaf test.
  for (arg_t s : ar.self_attacker_set())
    if (labels[s] == labels::BLANK) set_out(s, indices::STOP);

  int p = -1;
  for (;;) {
    bool consistent = true;
    while (++p != n) {
      const arg_t a = heuristic.get(p, *this);
      if (labels[a] == labels::BLANK && !set_in(a, p)) {
        consistent = false;
        break;
      }
    }
    if (consistent && is_candidate_leaf()) {
      poss_max = false;
      results.report_ext_labelling(labels);
      if (results.is_stopped()) return;
    }

    for (;;) {
      ++backtrackCount;
      if (decisions_index.empty()) return;
      const int m = decisions_index.back();
      const arg_t a = decisions_arg.back();
      decisions_index.pop_back();
      decisions_arg.pop_back();
      if (m == indices::STOP) return;  // the base is never undone
      if (labels[a] == labels::IN) undo_in(a);
      labels[a] = labels::BLANK;
      if (m == indices::BACKTRACK) continue;
      p = m;
      // The OUT branch carries the forced mark, so it is never retried.
      if (set_out(a, indices::BACKTRACK)) break;
    }
  }
}

// ---------------------------------------------------------------- filter

// Keeps only labellings whose IN set is not within one passed on before.
// Sound because the search tries IN first: a later report always has OUT
// some argument that an earlier one has IN, so it is never a strict superset.
class MaximalFilter : public ExtensionCollector {
 public:
  explicit MaximalFilter(ExtensionCollector& collector) : collector(collector) {}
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

// ---------------------------------------------------------------- solvers

std::vector<extension_t> CompleteSolver::enum_exts(const AttackRelation& ar, Pred&, int max_cnt) {
  ExtensionEnumerator results(max_cnt);
  CompleteEnumerator search(ar, false);
  search.enumComplete(heuristic, results);
  return std::move(results.exts);
}

bool CompleteSolver::justify(AAF& aaf, const AttackRelation& ar, arg_t arg, bool sceptical,
                             Pred& prediction) {
  has_witness = false;
  witness.clear();
  // In every complete extension exactly when in the least one, which is
  // then also the witness of a NO.
  if (sceptical) {
    GroundedSolver grounded;
    const bool yes = grounded.justify(aaf, ar, arg, true, prediction);
    has_witness = grounded.has_witness;
    witness = std::move(grounded.witness);
    return yes;
  }
  if (is_self_attacker(ar, arg)) return false;
  ArgumentJustifier justifier(arg, false);
  CompleteEnumerator search(ar, false);
  if (!search.set_in(arg, indices::STOP)) return false;
  search.enumComplete(heuristic, justifier);
  keep_witness(*this, justifier);
  return justifier.is_justified();
}

std::vector<extension_t> PreferredSolver::enum_exts(const AttackRelation& ar, Pred&, int max_cnt) {
  ExtensionEnumerator results(max_cnt);
  MaximalFilter filter(results);
  CompleteEnumerator search(ar, true);
  search.enumComplete(heuristic, filter);
  return std::move(results.exts);
}

// The deciding report is preferred, not merely complete: every report the
// filter passes is, because the search tries IN first and so reaches any
// complete superset of a labelling before the labelling itself.
bool PreferredSolver::justify(AAF&, const AttackRelation& ar, arg_t arg, bool sceptical, Pred&) {
  has_witness = false;
  witness.clear();
  ArgumentJustifier justifier(arg, sceptical);
  MaximalFilter filter(justifier);
  CompleteEnumerator search(ar, true);
  if (!sceptical) {
    if (!search.set_in(arg, indices::STOP) || is_self_attacker(ar, arg)) {
      notes.out(backtracks_line(search.backtrack_count()));  // 0: the search never ran
      return false;
    }
  }
  search.enumComplete(heuristic, filter);
  notes.out(backtracks_line(search.backtrack_count()));
  keep_witness(*this, justifier);
  return justifier.is_justified();
}
