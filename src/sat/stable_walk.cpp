/*
 * Runs a randomised local search over one flat clause table, with counters that limit the work of
 * a flip to the clauses its variable occurs in. The constructor builds the table and its
 * occurrence index once from the grounded labelling. For each question, pose sets the fixed
 * values, an optional extra clause and a starting assignment with its counters, so it must run
 * before walk. Then walk flips variables until no clause is unsatisfied or the budget ends, and
 * extension turns the assignment back into arguments.
 */
#include "sat/stable_walk.h"

#include <algorithm>
#include <cmath>

namespace tarvind {

namespace {

// Measured on the dense afgen frameworks: 5 and 6 find stable extensions
// fastest; 2.3 (probSAT's value for 3-SAT) rarely finds one, 12 stalls.
constexpr double CB = 5.0;
constexpr int MAX_BREAKS = 64;  // weights beyond are negligible

}  // namespace

StableWalk::StableWalk(const AttackRelation& ar, const labelling_t& grounded) {
  const int n = ar.arg_cnt;
  decided = grounded;
  var_of.assign(n, -1);
  for (int a = 0; a < n; ++a) {
    if (grounded[a] == labels::UNDEC) {
      var_of[a] = static_cast<int>(arg_of.size());
      arg_of.push_back(a);
    } else if (grounded[a] == labels::IN) {
      grounded_in.push_back(a);
    }
  }
  const int k = static_cast<int>(arg_of.size());
  base_fixed.assign(k, -1);
  // Each pair in conflict once, whatever the direction and repeats; the
  // attackers of an undecided argument are undecided or grounded OUT.
  std::vector<int> stamp(k, -1);
  start.push_back(0);
  for (int v = 0; v < k; ++v) {
    const arg_t a = arg_of[v];
    // Stamping v itself keeps a self-attacker from being paired with itself; its value is fixed to
    // 0 further down instead.
    stamp[v] = v;
    auto pair_with = [&](arg_t b) {
      const int w = var_of[b];
      if (w < 0 || stamp[w] == v) return;
      stamp[w] = v;
      // A pair is met from both ends, and the lower variable writes it: variables 0 and 2 give the
      // literals 1 and 5.
      if (w > v) {
        lits.push_back(2 * v + 1);
        lits.push_back(2 * w + 1);
        start.push_back(static_cast<int>(lits.size()));
      }
    };
    for (arg_t b : ar.attacker_set(a)) pair_with(b);
    for (arg_t b : ar.attacked_set(a)) pair_with(b);
  }
  // Stamps left by the pair pass can equal a v of the next pass, which would drop attackers from
  // its clause.
  std::fill(stamp.begin(), stamp.end(), -1);
  for (int v = 0; v < k; ++v) {
    const arg_t a = arg_of[v];
    lits.push_back(2 * v);
    stamp[v] = v;
    for (arg_t b : ar.attacker_set(a)) {
      const int w = var_of[b];
      if (w < 0 || stamp[w] == v) continue;
      stamp[w] = v;
      lits.push_back(2 * w);
    }
    start.push_back(static_cast<int>(lits.size()));
  }
  for (arg_t a : ar.self_attacker_set())
    if (var_of[a] >= 0) base_fixed[var_of[a]] = 0;
  // start ends with a sentinel, hence the minus one. The count is also the index that a question's
  // clause takes.
  base_clauses = static_cast<int>(start.size()) - 1;

  // Counting sort: occurrences of v are counted in slot v + 1, so the prefix sums leave v's first
  // position in slot v.
  occ_start.assign(k + 1, 0);
  for (int l : lits) ++occ_start[(l >> 1) + 1];
  for (int v = 0; v < k; ++v) occ_start[v + 1] += occ_start[v];
  occ.resize(lits.size());
  std::vector<int> fill(occ_start.begin(), occ_start.end() - 1);
  for (int c = 0; c < base_clauses; ++c)
    for (int i = start[c]; i < start[c + 1]; ++i) occ[fill[lits[i] >> 1]++] = 2 * c + (lits[i] & 1);

  in_extra.assign(k, 0);
  val.assign(k, 0);
  breaks.assign(k, 0);
  // Breaking no clause weighs 1, breaking one 2^-5 = 0.03125. Every entry is positive, so a zero
  // sum in walk means that all literals are fixed.
  weight.resize(MAX_BREAKS + 1);
  for (int b = 0; b <= MAX_BREAKS; ++b) weight[b] = std::pow(1.0 + b, -CB);
}

// Xorshift with a final multiply; the state must never be zero, which the shifts preserve. It runs
// on across questions, so a repeated one draws a new random order.
std::uint64_t StableWalk::next_random() {
  rng ^= rng >> 12;
  rng ^= rng << 25;
  rng ^= rng >> 27;
  return rng * 0x2545f4914f6cdd1dULL;
}

void StableWalk::pose(const std::vector<arg_t>& in, const std::vector<arg_t>& out,
                      const std::vector<arg_t>& some_in) {
  const int k = static_cast<int>(arg_of.size());
  hopeless = false;
  least = 0;
  fixed = base_fixed;
  auto force = [&](arg_t a, int value) {
    const int v = var_of[a];
    // A decided argument cannot change, so wanting a grounded OUT argument in ends the question.
    // The next branch catches an argument wanted both in and out, or a self-attacker wanted in.
    if (v < 0) {
      if ((decided[a] == labels::IN) != (value == 1)) hopeless = true;
    } else if (fixed[v] >= 0 && fixed[v] != value) {
      hopeless = true;
    } else {
      fixed[v] = static_cast<signed char>(value);
    }
  };
  for (arg_t a : in) force(a, 1);
  for (arg_t a : out) force(a, 0);

  lits.resize(start[base_clauses]);
  start.resize(base_clauses + 1);
  std::fill(in_extra.begin(), in_extra.end(), 0);
  if (!some_in.empty()) {
    bool met = false;
    for (arg_t a : some_in) {
      const int v = var_of[a];
      if (v < 0) {
        met = met || decided[a] == labels::IN;
      } else if (!in_extra[v]) {
        in_extra[v] = 1;
        lits.push_back(2 * v);
      }
    }
    // A grounded member already meets the clause. Its marks must go with its literals, or flip
    // would visit a clause that does not exist.
    if (met) {
      lits.resize(start[base_clauses]);
      std::fill(in_extra.begin(), in_extra.end(), 0);
    } else if (lits.size() == static_cast<size_t>(start[base_clauses])) {
      hopeless = true;
    } else {
      start.push_back(static_cast<int>(lits.size()));
    }
  }
  if (hopeless) return;

  // A greedy conflict-free set in random order, forced members first.
  std::vector<int> order;
  order.reserve(k);
  for (int v = 0; v < k; ++v) {
    val[v] = 0;
    if (fixed[v] == 1) val[v] = 1;
    else if (fixed[v] < 0) order.push_back(v);
  }
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[next_random() % i]);
  std::vector<char> blocked(k, 0);
  auto block_around = [&](int v) {
    for (int i = occ_start[v]; i < occ_start[v + 1]; ++i) {
      const int c = occ[i] >> 1;
      // Negated literals occur in pair clauses only, so this blocks v and everything in conflict
      // with it.
      if ((occ[i] & 1) && start[c + 1] - start[c] == 2)
        for (int j = start[c]; j < start[c + 1]; ++j) blocked[lits[j] >> 1] = 1;
    }
  };
  for (int v = 0; v < k; ++v)
    if (val[v]) block_around(v);
  for (int v : order)
    if (!blocked[v]) {
      val[v] = 1;
      block_around(v);
    }

  const int m = static_cast<int>(start.size()) - 1;
  state.assign(m, ClauseState{0, 0});
  unsat_pos.assign(m, -1);
  unsat.clear();
  std::fill(breaks.begin(), breaks.end(), 0);
  for (int c = 0; c < m; ++c) {
    for (int i = start[c]; i < start[c + 1]; ++i) {
      const int v = lits[i] >> 1;
      // A literal is true when value and sign bit differ: value 1 with 2v, or value 0 with 2v + 1.
      if (val[v] != (lits[i] & 1)) {
        ++state[c].true_cnt;
        state[c].true_xor ^= v;
      }
    }
    if (state[c].true_cnt == 0) make_unsat(c);
    else if (state[c].true_cnt == 1) ++breaks[state[c].true_xor];
  }
  least = unsat.size();
}

void StableWalk::make_unsat(int c) {
  unsat_pos[c] = static_cast<int>(unsat.size());
  unsat.push_back(c);
}

// Moves the last entry into the gap, in constant time. Clearing unsat_pos[c] comes last because c
// may itself be that entry.
void StableWalk::make_sat(int c) {
  const int p = unsat_pos[c], last = unsat.back();
  unsat[p] = last;
  unsat_pos[last] = p;
  unsat.pop_back();
  unsat_pos[c] = -1;
}

void StableWalk::flip(int v) {
  val[v] ^= 1;
  ++flip_cnt;
  // Raw pointers: the stores through them would otherwise make the
  // compiler reload each vector's data on every visit.
  ClauseState* st = state.data();
  int* brk = breaks.data();
  auto visit = [&](int c, bool now_true) {
    ClauseState& cs = st[c];
    if (now_true) {
      if (cs.true_cnt == 0) {
        make_sat(c);
        ++brk[v];
      } else if (cs.true_cnt == 1) {
        // The former sole supporter now shares the clause with v, so flipping it no longer breaks
        // this one.
        --brk[cs.true_xor];
      }
      ++cs.true_cnt;
      cs.true_xor ^= v;
    } else {
      --cs.true_cnt;
      cs.true_xor ^= v;
      if (cs.true_cnt == 0) {
        make_unsat(c);
        --brk[v];
      } else if (cs.true_cnt == 1) {
        // The xor now names the one supporter left: with 3 and 5 true it is 6, and removing 3
        // gives 5.
        ++brk[cs.true_xor];
      }
    }
  };
  const int value = val[v];
  const int* o = occ.data();
  for (int i = occ_start[v], end = occ_start[v + 1]; i < end; ++i)
    visit(o[i] >> 1, value != (o[i] & 1));
  // The question's clause is not in occ, so it is visited separately; its literals are all
  // positive.
  if (in_extra[v]) visit(base_clauses, value == 1);
}

bool StableWalk::walk(std::int64_t ticks) {
  if (hopeless) return false;
  while (!unsat.empty() && ticks > 0) {
    const int c = unsat[next_random() % unsat.size()];
    const int len = start[c + 1] - start[c];
    if (static_cast<int>(pick.size()) < len) pick.resize(len);
    double sum = 0;
    for (int i = 0; i < len; ++i) {
      const int v = lits[start[c] + i] >> 1;
      const double w = fixed[v] >= 0 ? 0.0 : weight[std::min(breaks[v], MAX_BREAKS)];
      sum += w;
      pick[i] = sum;
    }
    if (sum == 0) {
      // Every variable of the clause is forced: the question has no answer.
      hopeless = true;
      return false;
    }
    const double r = sum * static_cast<double>(next_random() >> 11) * 0x1.0p-53;
    int i = static_cast<int>(std::upper_bound(pick.begin(), pick.begin() + len, r) - pick.begin());
    // Rounding can bring r up to sum, which puts the search past the end; the loop below then
    // steps back over zero-weight entries.
    if (i >= len) i = len - 1;
    while (pick[i] == (i ? pick[i - 1] : 0.0)) --i;  // never a forced variable
    const int v = lits[start[c] + i] >> 1;
    flip(v);
    if (unsat.size() < least) least = unsat.size();
    // The cost is the literals weighed plus the clauses visited: 40 literals and 200 occurrences
    // use 240 ticks.
    ticks -= len + (occ_start[v + 1] - occ_start[v]);
  }
  return unsat.empty();
}

extension_t StableWalk::extension() const {
  extension_t ext = grounded_in;
  for (size_t v = 0; v < arg_of.size(); ++v)
    if (val[v]) ext.push_back(arg_of[v]);
  std::sort(ext.begin(), ext.end());
  return ext;
}

}  // namespace tarvind
