/*
 * Turns a framework into the rows of floats that the model reads. Totals over the whole framework
 * come first, then the stable walks, then the strengths, and last a loop that fills one row per
 * requested argument by summing over its neighbours. That order matters: the row loop reads the
 * walks' best set and frequencies, the strengths and the framework-wide ratios. An interrupt
 * inside the walks is caught there, so the later passes still run on whatever rounds were
 * completed.
 */
#include "approx/features.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/stop.h"
#include "sat/stable_walk.h"

namespace tarvind {

// A name's position is its column index, so this order must match the f[0] to f[21] assignments
// below; the model's weights and tree splits also address columns by position.
const char* const FEATURE_NAMES[FEATURE_CNT] = {
    "log_in",          "log_out",        "self",            "att_out",       "att_undec",
    "tgt_undec",       "att_self",       "mutual",          "hcat",          "att_hcat_mean",
    "att_log_in_mean", "log_in_undec",   "log_out_undec",   "walk_in",       "att_walk_in",
    "walk_unsat_frac", "log_n",          "log_density",     "undec_frac",    "defended_frac",
    "walk_freq",       "att_walk_freq_max", "admissible",      "attacked_by_admissible",
};

namespace {

float log1(double x) { return static_cast<float>(std::log1p(x)); }

// The h-categoriser strength 1 / (1 + sum of the attackers' strengths),
// iterated from 1 a fixed number of times (Jacobi steps, two flat arrays).
// No stop point: once the walk has used up the time, the rest of the table
// (linear passes) is still made.
std::vector<float> h_categoriser(const AttackRelation& ar, int rounds) {
  // Each round reads only the previous round's values, so argument order has no effect. In a chain
  // where x attacks y and y attacks z, x stays at 1, y becomes 1/2, and z goes from 1/2 in round
  // one to 1/1.5 = 0.667 in round two.
  const int n = ar.arg_cnt;
  std::vector<float> s(n, 1.0f), next(n);
  for (int r = 0; r < rounds; ++r) {
    for (int a = 0; a < n; ++a) {
      float sum = 0;
      for (arg_t b : ar.attacker_set(a)) sum += s[b];
      next[a] = 1.0f / (1.0f + sum);
    }
    s.swap(next);
  }
  return s;
}

}  // namespace

FeatureTable argument_features(const AttackRelation& ar, const labelling_t& grounded,
                               std::int64_t walk_ticks_per_size, arg_t only) {
  const int n = ar.arg_cnt;
  FeatureTable t;
  t.only = only;
  // The zero fill is what leaves the last two columns at "not known", since the row loop never
  // writes them.
  t.cells.assign(static_cast<size_t>(only >= 0 ? 1 : n) * FEATURE_CNT, 0.0f);
  t.walk_in.assign(n, 0);
  std::int64_t attacks = 0;
  int undec_cnt = 0;
  for (int a = 0; a < n; ++a) {
    attacks += ar.indegree(a);
    undec_cnt += grounded[a] == labels::UNDEC;
  }
  std::vector<char> self(n, 0);
  for (arg_t s : ar.self_attacker_set()) self[s] = 1;

  // The walks first: their columns are the costly ones, and a StopScope may
  // cut them short (then the rounds walked count).
  size_t walk_unsat = 0;
  std::vector<float> freq(n, 0.0f);
  if (undec_cnt > 0 && walk_ticks_per_size > 0) {
    StableWalk walk(ar, grounded);
    // With 20 ticks, 1000 arguments and 3000 attacks, a round may use 80000 ticks: four steps of
    // 16384 and a last one of 14464.
    const std::int64_t total = walk_ticks_per_size * (n + attacks);
    // Short steps: a StopScope reads the clock on every 16th check only.
    const std::int64_t step = 1 << 14;
    size_t best = SIZE_MAX;
    int rounds = 0;
    try {
      // A stable round ends the loop but is still counted in `rounds`. A stop point that throws
      // does so before the round touches `freq` or `walk_in`, so an unfinished round leaves no
      // trace in either.
      for (; rounds < WALK_ROUNDS && !t.walk_stable; ++rounds) {
        walk.pose({}, {}, {});
        bool stable = false;
        for (std::int64_t done = 0; done < total && !stable; done += step) {
          stable = walk.walk(std::min(step, total - done));
          stop_point();
        }
        const extension_t e = walk.extension();
        for (arg_t a : e) freq[a] += 1;
        const size_t unsat = stable ? 0 : walk.least_unsat();
        // Strictly less, so a tie keeps the earlier round's set.
        if (unsat < best) {
          best = unsat;
          std::fill(t.walk_in.begin(), t.walk_in.end(), 0);
          for (arg_t a : e) t.walk_in[a] = 1;
        }
        t.walk_stable = stable;
      }
    } catch (const Interrupted&) {
    }
    // Turns counts into shares: held in 3 of 4 rounds gives 0.75. If no round finished, the counts
    // stay 0 and the unsatisfied count falls back to the undecided one, making that fraction 1.
    if (rounds > 0)
      for (float& f : freq) f /= rounds;
    walk_unsat = best == SIZE_MAX ? undec_cnt : best;
  } else {
    for (int a = 0; a < n; ++a) freq[a] = t.walk_in[a] = grounded[a] == labels::IN;
    t.walk_stable = undec_cnt == 0;
  }

  const std::vector<float> hcat = h_categoriser(ar, 12);
  std::vector<char> mark(n, 0), hit(n, 0);  // hit: attacked by the walk's set
  for (int c = 0; c < n; ++c)
    if (t.walk_in[c])
      for (arg_t b : ar.attacked_set(c)) hit[b] = 1;
  const float log_n = log1(n), log_density = log1(n ? double(attacks) / n : 0),
              undec_frac = n ? float(undec_cnt) / n : 0,
              unsat_frac = float(walk_unsat) / float(std::max(1, undec_cnt));
  // With `only` set this runs once and writes to the start of `cells`, where FeatureTable::row
  // looks for it.
  for (int a = only >= 0 ? only : 0; a < (only >= 0 ? only + 1 : n); ++a) {
    float* f = t.cells.data() + (only >= 0 ? 0 : static_cast<size_t>(a) * FEATURE_CNT);
    const ArgList atts = ar.attacker_set(a), tgts = ar.attacked_set(a);
    const int in = ar.indegree(a);
    const int out = static_cast<int>(tgts.size());
    int att_out = 0, att_undec = 0, att_self = 0, mutual = 0, att_walk = 0, tgt_undec = 0,
        defended = 0;
    float hsum = 0, lin = 0, att_freq = 0;
    for (arg_t b : tgts) {
      mark[b] = 1;
      tgt_undec += grounded[b] == labels::UNDEC;
    }
    for (arg_t b : atts) {
      att_out += grounded[b] == labels::OUT;
      att_undec += grounded[b] == labels::UNDEC;
      att_self += self[b];
      mutual += mark[b];
      att_walk += t.walk_in[b];
      hsum += hcat[b];
      lin += log1(ar.indegree(b));
      defended += hit[b];
      att_freq = std::max(att_freq, freq[b]);
    }
    // Clearing just the marks set above keeps the cost at this argument's degree instead of n, and
    // leaves `mark` all zero for the next one.
    for (arg_t b : tgts) mark[b] = 0;
    // Without attackers the counts divided by this are all 0, so 1 yields 0 rather than NaN.
    const float din = in ? float(in) : 1.0f;
    f[0] = log1(in);
    f[1] = log1(out);
    f[2] = self[a];
    f[3] = att_out / din;
    f[4] = att_undec / din;
    f[5] = out ? float(tgt_undec) / out : 0;
    f[6] = att_self / din;
    f[7] = mutual / din;
    f[8] = hcat[a];
    f[9] = in ? hsum / in : 0;
    f[10] = in ? lin / in : 0;
    f[11] = log1(att_undec);
    f[12] = log1(tgt_undec);
    f[13] = t.walk_in[a];
    f[14] = att_walk / din;
    f[15] = unsat_frac;
    f[16] = log_n;
    f[17] = log_density;
    f[18] = undec_frac;
    f[19] = in ? float(defended) / in : 1;
    // An unattacked argument counts as fully defended, hence 1 and not 0.
    f[20] = freq[a];
    f[21] = att_freq;
  }
  return t;
}

}  // namespace tarvind
