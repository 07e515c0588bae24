// The complete, preferred and stable searches: worked examples whose
// extension order and statistics lines are fixed, the self-attack and empty
// framework cases, a chain long enough that recursive propagation would
// exhaust the call stack, and the iterative propagation against a plain
// recursive transcription of the same algorithm.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "heur_support.h"
#include "io/parser.h"
#include "app/answer_writer.h"
#include "search/solver.h"

using namespace tarvind;

namespace {

using heur::Framework;
using heur::load;

using Exts = std::vector<extension_t>;

// Extensions by argument name, in the order found: "{a}{b}{}".
std::string names(const AAF& aaf, const Exts& exts) {
  std::string s;
  for (const extension_t& e : exts) {
    s += '{';
    for (size_t i = 0; i < e.size(); ++i) s += (i ? "," : "") + std::string(aaf.name(e[i]));
    s += '}';
  }
  return s;
}

struct Listing {
  std::string exts;  // by name, in order
  std::string out;   // everything written to std::cout
};

enum class Sem { CO, PR, ST };

std::unique_ptr<Solver> make_solver(Sem s, Heuristic& h) {
  switch (s) {
    case Sem::CO: return std::make_unique<CompleteSolver>(h);
    case Sem::PR: return std::make_unique<PreferredSolver>(h);
    case Sem::ST: return std::make_unique<StableSolver>(h);
  }
  return nullptr;
}

// Enumeration with the identity order (ConstHeuristic answers the position).
Listing enumerate(Framework& f, Sem s, int max_cnt = 0) {
  ConstHeuristic h(0.0, f.ar->arg_cnt);
  auto solver = make_solver(s, h);
  const Answer answer = solver->extensions(*f.ar, max_cnt);
  return Listing{names(f.aaf, answer.extensions), count_lines(answer.stats)};
}

struct QueryResult {
  bool yes;
  std::string out;
};

QueryResult query(Framework& f, Sem s, const std::string& arg, bool sceptical) {
  ConstHeuristic h(0.0, f.ar->arg_cnt);
  auto solver = make_solver(s, h);
  Pred pred;
  const int id = f.aaf.getId(arg);
  EXPECT_GE(id, 0) << arg;
  const Answer answer = solver->acceptance(*f.ar, id, sceptical);
  return QueryResult{answer.yes, count_lines(answer.stats)};
}

std::string backtracks(int n) { return "Number of backtracks: " + std::to_string(n) + "\n"; }
std::string stable_stats(int bt, int exts) {
  return backtracks(bt) + "Number of Extensions: " + std::to_string(exts) + "\n";
}

}  // namespace

// ---------------------------------------------------------------- worked examples

TEST(LabellingSearch, EnumerationOrderAndStatistics) {
  struct Case {
    const char* fixture;
    Sem sem;
    int max_cnt;
    const char* exts;
    std::string out;
  } cases[] = {
      // IN before OUT at every decision: {a}, then {b}, then neither.
      {"search_two_cycle.apx", Sem::CO, 0, "{a}{b}{}", ""},
      {"search_two_cycle.apx", Sem::PR, 0, "{a}{b}", ""},
      {"search_two_cycle.apx", Sem::ST, 0, "{a}{b}", stable_stats(5, 2)},
      // One extension: the search stops at the first report (stable: at the
      // first backtracking step after it).
      {"search_two_cycle.apx", Sem::CO, 1, "{a}", ""},
      {"search_two_cycle.apx", Sem::PR, 1, "{a}", ""},
      {"search_two_cycle.apx", Sem::ST, 1, "{a}", stable_stats(1, 1)},
      // Every choice in an odd cycle fails in propagation.
      {"search_odd_cycle.apx", Sem::CO, 0, "{}", ""},
      {"search_odd_cycle.apx", Sem::PR, 0, "{}", ""},
      {"search_odd_cycle.apx", Sem::ST, 0, "", stable_stats(6, 0)},
      {"search_self_attack.apx", Sem::CO, 0, "{}", ""},
      {"search_self_attack.apx", Sem::PR, 0, "{}", ""},
      {"search_self_attack.apx", Sem::ST, 0, "", stable_stats(0, 0)},
      // The grounded base is stable: reported while the base is built.
      {"search_grounded_stable.apx", Sem::CO, 0, "{a}", ""},
      {"search_grounded_stable.apx", Sem::PR, 0, "{a}", ""},
      {"search_grounded_stable.apx", Sem::ST, 0, "{a}", stable_stats(0, 1)},
      // The empty set is the one extension of the empty framework, stable too.
      {"search_empty.apx", Sem::CO, 0, "{}", ""},
      {"search_empty.apx", Sem::PR, 0, "{}", ""},
      {"search_empty.apx", Sem::ST, 0, "{}", stable_stats(0, 1)},
      {"search_empty.apx", Sem::ST, 1, "{}", stable_stats(0, 1)},
      // Grounded {a,c} attacks b from both sides: nothing to branch on.
      {"search_grounded_attacker.apx", Sem::CO, 0, "{a,c}", ""},
      {"search_grounded_attacker.apx", Sem::ST, 0, "{a,c}", stable_stats(0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " sem " + std::to_string(static_cast<int>(c.sem)) +
                 " max_cnt " + std::to_string(c.max_cnt));
    Framework f = load(c.fixture);
    const Listing r = enumerate(f, c.sem, c.max_cnt);
    EXPECT_EQ(r.exts, c.exts);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(LabellingSearch, AcceptanceAnswersAndBacktrackLines) {
  struct Case {
    const char* fixture;
    Sem sem;
    const char* arg;
    bool sceptical;
    bool yes;
    std::string out;
  } cases[] = {
      {"search_two_cycle.apx", Sem::CO, "a", false, true, ""},
      {"search_two_cycle.apx", Sem::CO, "a", true, false, ""},
      {"search_two_cycle.apx", Sem::PR, "a", false, true, backtracks(0)},
      // {a} passes, {b} leaves a out after two backtracking steps.
      {"search_two_cycle.apx", Sem::PR, "a", true, false, backtracks(2)},
      {"search_two_cycle.apx", Sem::ST, "b", false, true, backtracks(0)},
      {"search_two_cycle.apx", Sem::ST, "b", true, false, backtracks(0)},
      // The leaf is reached on the base alone; unwinding b then meeting a's
      // base mark counts two steps.
      {"search_grounded_stable.apx", Sem::PR, "a", true, true, backtracks(2)},
      // Unattacked: the sceptical set_out fails at once.
      {"search_grounded_stable.apx", Sem::ST, "a", true, true, backtracks(0)},
      {"search_grounded_stable.apx", Sem::ST, "b", false, false, backtracks(0)},
      // A self-attacker is never accepted credulously; no stable labelling
      // leaves it out, so sceptically it holds vacuously.
      {"search_self_attack.apx", Sem::CO, "a", false, false, ""},
      {"search_self_attack.apx", Sem::PR, "a", false, false, backtracks(0)},
      {"search_self_attack.apx", Sem::PR, "a", true, false, backtracks(0)},
      {"search_self_attack.apx", Sem::ST, "a", false, false, backtracks(0)},
      {"search_self_attack.apx", Sem::ST, "a", true, true, backtracks(0)},
      // b's attacker a could be countered only by c, which b attacks: the
      // query fails before any search (stable: the other way round).
      {"search_odd_cycle.apx", Sem::PR, "b", false, false, backtracks(0)},
      {"search_odd_cycle.apx", Sem::ST, "b", true, true, backtracks(0)},
      // Attacked by and attacking the grounded extension: refused in the base.
      {"search_grounded_attacker.apx", Sem::CO, "b", false, false, ""},
      {"search_grounded_attacker.apx", Sem::PR, "b", false, false, backtracks(0)},
      // c comes IN forced by a's propagation, not with a base mark of its
      // own: three entries to unwind before a's base mark ends the search.
      {"search_grounded_attacker.apx", Sem::PR, "c", true, true, backtracks(3)},
      {"search_grounded_attacker.apx", Sem::ST, "b", false, false, backtracks(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " sem " + std::to_string(static_cast<int>(c.sem)) + " " +
                 c.arg + (c.sceptical ? " sceptical" : " credulous"));
    Framework f = load(c.fixture);
    const QueryResult a = query(f, c.sem, c.arg, c.sceptical);
    EXPECT_EQ(a.yes, c.yes);
    EXPECT_EQ(a.out, c.out);
  }
}

// c attacks itself and a; b attacks itself and c, and is c's only other
// attacker. Labelling c OUT in the base leaves b as the one attacker that
// could counter it, but a self-attacker can never be IN: taking it anyway
// made {a,b} look stable.
TEST(LabellingSearch, SelfAttackerNeverCountersAnAttack) {
  Framework f = load("search_self_attack_counter.apx");
  EXPECT_EQ(enumerate(f, Sem::ST).exts, "");
  EXPECT_EQ(enumerate(f, Sem::CO).exts, "{}");
  EXPECT_EQ(enumerate(f, Sem::PR).exts, "{}");
  for (const char* arg : {"a", "b", "c"}) {
    SCOPED_TRACE(arg);
    EXPECT_FALSE(query(f, Sem::ST, arg, false).yes);
    EXPECT_TRUE(query(f, Sem::ST, arg, true).yes);
    EXPECT_FALSE(query(f, Sem::CO, arg, false).yes);
    EXPECT_FALSE(query(f, Sem::PR, arg, false).yes);
  }
}

// a <-> b, then a -> x1 -> x2 -> ... -> xN. Taking a (or b) IN forces the
// whole chain one link after another, and a query at the far end forces it
// back through the single-attacker rule: N nested propagations that must
// not use the call stack.
TEST(LabellingSearch, LongForcedChainsDoNotRecurse) {
  const int N = 1000000;  // even, so xN sides with a
  Framework f;
  for (int i = 0; i < N + 2; ++i) f.aaf.add_arg(std::to_string(i));
  auto att = [&](int x, int y) { f.aaf.atts.push_back(Attack{x, y}); };
  att(0, 1);
  att(1, 0);
  for (int i = 0; i < N; ++i) att(i == 0 ? 0 : i + 1, i + 2);
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  f.aaf = AAF();  // the solvers read only the index

  extension_t with_a{0}, with_b{1};
  for (int i = 1; i <= N; ++i) (i % 2 == 0 ? with_a : with_b).push_back(i + 1);
  const int last = N + 1;

  ConstHeuristic h(0.0, N + 2);
  Pred pred;
  CompleteSolver co(h);
  EXPECT_EQ(co.extensions(*f.ar, 0).extensions, (Exts{with_a, with_b, {}}));
  EXPECT_TRUE(co.credulous(*f.ar, last).yes);
  PreferredSolver pr(h);
  EXPECT_EQ(pr.extensions(*f.ar, 0).extensions, (Exts{with_a, with_b}));
  EXPECT_TRUE(pr.credulous(*f.ar, last).yes);
  EXPECT_FALSE(pr.sceptical(*f.ar, last).yes);
  StableSolver st(h);
  EXPECT_EQ(st.extensions(*f.ar, 0).extensions, (Exts{with_a, with_b}));
  EXPECT_TRUE(st.credulous(*f.ar, last).yes);
  EXPECT_FALSE(st.sceptical(*f.ar, last).yes);
  EXPECT_TRUE(st.credulous(*f.ar, last - 1).yes);
}

// ---------------------------------------------------------------- recursive reference

namespace {

bool self_attacks(const AttackRelation& ar, int a) {
  for (int x : ar.attacker_set(a))
    if (x == a) return true;
  return false;
}

// The complete search transcribed step by step, with plain recursion.
class RefComplete : public HeuristicAlgorithm {
 public:
  RefComplete(const AttackRelation& ar, bool preferred) : ar(ar), n(ar.arg_cnt), preferred(preferred) {
    labels.assign(n, labels::BLANK);
    pos_range.assign(n, 0);
    neg_range.assign(n, 0);
    agressor_cnt.resize(n);
    for (int i = 0; i < n; ++i) {
      agressor_cnt[i] = ar.indegree(i);
      if (agressor_cnt[i] == 0) ++defended_cnt;
    }
  }

  bool set_in(int a, int index) {
    labels[a] = labels::IN;
    ++in_cnt;
    idx.push_back(index);
    arg.push_back(a);
    poss_max = true;
    for (int x : ar.attacker_set(a)) ++neg_range[x];
    for (int y : ar.attacked_set(a))
      if (++pos_range[y] == 1)
        for (int z : ar.attacked_set(y))
          if (--agressor_cnt[z] == 0) ++defended_cnt;
    for (int x : ar.attacker_set(a))
      if (!set_out(x, indices::BACKTRACK)) return false;
    for (int y : ar.attacked_set(a))
      if (!set_out(y, indices::BACKTRACK)) return false;
    for (int y : ar.attacked_set(a)) {
      if (pos_range[y] != 1) continue;
      for (int z : ar.attacked_set(y)) {
        if (agressor_cnt[z] != 0) continue;
        if (labels[z] == labels::OUT) return false;
        if (labels[z] == labels::BLANK && !set_in(z, indices::BACKTRACK)) return false;
      }
    }
    return true;
  }

  bool set_out(int a, int index) {
    if (labels[a] == labels::BLANK) {
      labels[a] = labels::OUT;
      idx.push_back(index);
      arg.push_back(a);
    }
    if (neg_range[a] > 0 && pos_range[a] == 0) {
      int cand = -1, cnt = 0;
      for (int x : ar.attacker_set(a)) {
        if (labels[x] == labels::OUT || pos_range[x] != 0 || neg_range[x] != 0 || self_attacks(ar, x))
          continue;
        if (++cnt == 2) return true;
        cand = x;
      }
      if (cnt == 0) return false;
      return set_in(cand, indices::BACKTRACK);
    }
    return true;
  }

  void enumComplete(Heuristic& h, ExtensionCollector& results) {
    for (int g : GroundedSolver().find_ext(ar)) {
      if (labels[g] == labels::BLANK) {
        if (!set_in(g, indices::STOP)) return;
      } else if (labels[g] == labels::OUT) {
        return;
      }
    }
    for (int s : ar.self_attacker_set())
      if (labels[s] == labels::BLANK) set_out(s, indices::STOP);
    int p = -1;
  step4:
    ++p;
    if (p != n) {
      const int a = h.get(p, *this);
      if (labels[a] == labels::BLANK) {
        if (set_in(a, p)) goto step4;
        goto step6;
      }
      goto step4;
    }
    if ((!preferred || poss_max) && in_cnt == defended_cnt) {
      bool offender = false;
      for (int j = 0; j < n && !offender; ++j) offender = neg_range[j] > 0 && pos_range[j] == 0;
      if (!offender) {
        poss_max = false;
        results.report_ext_labelling(labels);
        if (results.is_stopped()) return;
      }
    }
  step6:
    ++backtrackCount;
    if (idx.empty()) return;
    {
      const int m = idx.back(), a = arg.back();
      idx.pop_back();
      arg.pop_back();
      if (m == indices::STOP) return;
      if (labels[a] == labels::IN) {
        --in_cnt;
        for (int x : ar.attacker_set(a)) --neg_range[x];
        for (int y : ar.attacked_set(a))
          if (--pos_range[y] == 0)
            for (int z : ar.attacked_set(y))
              if (agressor_cnt[z]++ == 0) --defended_cnt;
      }
      labels[a] = labels::BLANK;
      if (m == indices::BACKTRACK) goto step6;
      p = m;
      if (set_out(a, indices::BACKTRACK)) goto step4;
      goto step6;
    }
  }

  int backtrackCount = 0;

 private:
  const AttackRelation& ar;
  const int n;
  std::vector<int> idx, arg;
  int in_cnt = 0, defended_cnt = 0;
  const bool preferred;
  bool poss_max = true;
};

// The stable search transcribed step by step, with plain recursion.
class RefStable : public HeuristicAlgorithm {
 public:
  explicit RefStable(const AttackRelation& ar) : ar(ar), n(ar.arg_cnt) {
    labels.assign(n, labels::BLANK);
    pos_range.assign(n, 0);
    neg_range.assign(n, 0);
    agressor_cnt.resize(n);
    for (int i = 0; i < n; ++i) agressor_cnt[i] = ar.indegree(i);
  }

  bool is_stable() const {
    for (int i = 0; i < n; ++i) {
      if (labels[i] == labels::IN ? agressor_cnt[i] > 0 : pos_range[i] == 0) return false;
    }
    return true;
  }

  bool set_in(int a, int index, ExtensionCollector& results) {
    labels[a] = labels::IN;
    idx.push_back(index);
    arg.push_back(a);
    for (int x : ar.attacker_set(a)) ++neg_range[x];
    for (int y : ar.attacked_set(a))
      if (++pos_range[y] == 1)
        for (int z : ar.attacked_set(y)) --agressor_cnt[z];
    for (int x : ar.attacker_set(a))
      if (!set_out(x, results, indices::BACKTRACK)) return false;
    for (int y : ar.attacked_set(a)) set_out(y, results, indices::BACKTRACK);
    for (int y : ar.attacked_set(a)) {
      if (pos_range[y] != 1) continue;
      for (int z : ar.attacked_set(y)) {
        if (labels[z] == labels::IN || agressor_cnt[z] != 0) continue;
        if (labels[z] == labels::OUT) return false;
        if (!set_in(z, indices::BACKTRACK, results)) return false;
      }
    }
    if (is_stable()) {
      results.report_ext_labelling(labels);
      return false;
    }
    return true;
  }

  bool set_out(int a, ExtensionCollector& results, int index) {
    if (labels[a] == labels::BLANK) {
      labels[a] = labels::OUT;
      idx.push_back(index);
      arg.push_back(a);
    }
    if (pos_range[a] != 0) return true;
    int cand = -1, cnt = 0;
    for (int x : ar.attacker_set(a)) {
      if (labels[x] == labels::OUT || pos_range[x] != 0 || neg_range[x] != 0 || self_attacks(ar, x))
        continue;
      if (++cnt == 2) return true;
      cand = x;
    }
    if (cnt == 0) return false;
    return set_in(cand, indices::BACKTRACK, results);
  }

  void enumStable(Heuristic& h, ExtensionCollector& results) {
    if (n == 0) {
      results.report_ext_labelling(labels);
      return;
    }
    for (int g : GroundedSolver().find_ext(ar)) {
      if (labels[g] == labels::BLANK) {
        if (!set_in(g, indices::STOP, results)) return;
      } else if (labels[g] == labels::OUT) {
        return;
      }
    }
    for (int s : ar.self_attacker_set()) {
      if (labels[s] == labels::BLANK) {
        if (!set_out(s, results, indices::STOP)) return;
      } else if (labels[s] == labels::IN) {
        return;
      }
    }
    int p = -1;
  step4:
    ++p;
    if (p < n) {
      const int a = h.get(p, *this);
      if (labels[a] == labels::BLANK) {
        if (set_in(a, p, results)) goto step4;
        goto step5;
      }
      goto step4;
    }
  step5:
    ++backtrackCount;
    if (results.is_stopped() || idx.empty()) return;
    {
      const int m = idx.back(), a = arg.back();
      idx.pop_back();
      arg.pop_back();
      if (m == indices::STOP) return;
      if (labels[a] == labels::IN) {
        for (int x : ar.attacker_set(a)) --neg_range[x];
        for (int y : ar.attacked_set(a))
          if (--pos_range[y] == 0)
            for (int z : ar.attacked_set(y)) ++agressor_cnt[z];
      }
      labels[a] = labels::BLANK;
      if (m == indices::BACKTRACK) goto step5;
      p = m;
      if (set_out(a, results, indices::BACKTRACK)) goto step4;
      goto step5;
    }
  }

  int backtrackCount = 0;

 private:
  const AttackRelation& ar;
  const int n;
  std::vector<int> idx, arg;
};

class RefMaximalFilter : public ExtensionCollector {
 public:
  explicit RefMaximalFilter(ExtensionCollector& next) : next(next) {}
  using ExtensionCollector::report_ext_labelling;
  void report_ext_labelling(const labelling_t& labels) override {
    const extension_t ext = extension_of(labels);
    for (const labelling_t& k : kept) {
      bool inside = true;
      for (int a : ext) inside = inside && k[a] == labels::IN;
      if (inside) return;
    }
    kept.push_back(labels);
    next.report_ext_labelling(labels, ext);
    if (next.is_stopped()) stop();
  }

 private:
  ExtensionCollector& next;
  std::vector<labelling_t> kept;
};

bool ref_is_self_attacker(const AttackRelation& ar, int a) {
  for (int s : ar.self_attacker_set())
    if (s == a) return true;
  return false;
}

// What the solvers answer and print, computed with the reference searches.
struct Outcome {
  Exts exts;
  bool yes = false;
  std::string out;
  bool operator==(const Outcome& o) const { return exts == o.exts && yes == o.yes && out == o.out; }
};

enum class SearchTask { EE_CO, EE_PR, EE_ST, SE_ST, DC_CO, DC_PR, DS_PR, DC_ST, DS_ST };

Outcome reference(SearchTask t, const AttackRelation& ar, Heuristic& h, int a) {
  Outcome o;
  switch (t) {
    case SearchTask::EE_CO: {
      ExtensionEnumerator r(0);
      RefComplete(ar, false).enumComplete(h, r);
      o.exts = r.exts;
      break;
    }
    case SearchTask::EE_PR: {
      ExtensionEnumerator r(0);
      RefMaximalFilter f(r);
      RefComplete(ar, true).enumComplete(h, f);
      o.exts = r.exts;
      break;
    }
    case SearchTask::EE_ST:
    case SearchTask::SE_ST: {
      ExtensionEnumerator r(t == SearchTask::EE_ST ? 0 : 1);
      RefStable s(ar);
      s.enumStable(h, r);
      o.exts = r.exts;
      o.out = stable_stats(s.backtrackCount, static_cast<int>(r.exts.size()));
      break;
    }
    case SearchTask::DC_CO: {
      if (ref_is_self_attacker(ar, a)) break;
      ArgumentJustifier j(a, false);
      RefComplete s(ar, false);
      if (s.set_in(a, indices::STOP)) s.enumComplete(h, j);
      o.yes = j.is_justified();
      break;
    }
    case SearchTask::DC_PR:
    case SearchTask::DS_PR: {
      const bool sceptical = t == SearchTask::DS_PR;
      ArgumentJustifier j(a, sceptical);
      RefMaximalFilter f(j);
      RefComplete s(ar, true);
      if (sceptical || (s.set_in(a, indices::STOP) && !ref_is_self_attacker(ar, a))) {
        s.enumComplete(h, f);
        o.yes = j.is_justified();
      }
      o.out = backtracks(s.backtrackCount);
      break;
    }
    case SearchTask::DC_ST:
    case SearchTask::DS_ST: {
      const bool sceptical = t == SearchTask::DS_ST;
      ArgumentJustifier j(a, sceptical);
      RefStable s(ar);
      if (sceptical || !ref_is_self_attacker(ar, a)) {
        const bool open = sceptical ? s.set_out(a, j, indices::STOP) : s.set_in(a, indices::STOP, j);
        if (open) s.enumStable(h, j);
        o.yes = j.is_justified();
      }
      o.out = backtracks(s.backtrackCount);
      break;
    }
  }
  return o;
}

Outcome production(SearchTask t, const AttackRelation& ar, Heuristic& h, int a) {
  Outcome o;
  CompleteSolver co(h);
  PreferredSolver pr(h);
  StableSolver st(h);
  Answer r;
  switch (t) {
    case SearchTask::EE_CO: r = co.extensions(ar, 0); break;
    case SearchTask::EE_PR: r = pr.extensions(ar, 0); break;
    case SearchTask::EE_ST: r = st.extensions(ar, 0); break;
    case SearchTask::SE_ST: r = st.extensions(ar, 1); break;
    case SearchTask::DC_CO: r = co.credulous(ar, a); break;
    case SearchTask::DC_PR: r = pr.credulous(ar, a); break;
    case SearchTask::DS_PR: r = pr.sceptical(ar, a); break;
    case SearchTask::DC_ST: r = st.credulous(ar, a); break;
    case SearchTask::DS_ST: r = st.sceptical(ar, a); break;
  }
  o.exts = std::move(r.extensions);
  o.yes = r.yes;
  o.out = count_lines(r.stats);
  return o;
}

Framework random_framework(std::mt19937& rng, int max_n) {
  Framework f;
  const int n = static_cast<int>(rng() % (max_n + 1));
  for (int i = 0; i < n; ++i) f.aaf.add_arg("a" + std::to_string(i));
  const int m = n == 0 ? 0 : static_cast<int>(rng() % (3 * n + 1));
  for (int k = 0; k < m; ++k) {
    const int x = static_cast<int>(rng() % n);
    const int y = rng() % 10 == 0 ? x : static_cast<int>(rng() % n);
    f.aaf.atts.push_back(Attack{x, y});
    if (rng() % 12 == 0) f.aaf.atts.push_back(f.aaf.atts.back());
  }
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  return f;
}

class FixedOrder : public Heuristic {
 public:
  explicit FixedOrder(const std::vector<int>& perm) : Heuristic(false, false) {
    for (int a : perm) order.emplace_back(a, 0.0);
  }
};

}  // namespace

// Same labellings in the same order, same answers, same statistics lines:
// the explicit-stack propagation changes labels in exactly the order of the
// recursion, also for dynamic heuristics, which read the counters at every
// position and reorder their list as they go.
TEST(LabellingSearch, IterativePropagationMatchesRecursiveReference) {
  const char* const expressions[] = {
      "+ * scc 1000 * -1 * outpath inpath", "dynindeg 5 1", "+ outdeg dynindeg 3 -1",
      "+ indeg defor 5 2",                  "dynexp 4",     "dynindegrat 4",
  };
  const SearchTask tasks[] = {SearchTask::EE_CO, SearchTask::EE_PR, SearchTask::EE_ST, SearchTask::SE_ST, SearchTask::DC_CO,
                        SearchTask::DC_PR, SearchTask::DS_PR, SearchTask::DC_ST, SearchTask::DS_ST};
  const unsigned seed = 4711;
  std::mt19937 rng(seed);
  for (int round = 0; round < 600; ++round) {
    Framework f = random_framework(rng, 30);
    const int n = f.ar->arg_cnt;
    std::ostringstream where;
    where << "seed " << seed << " round " << round << ", " << n << " arguments:";
    for (const Attack& t : f.aaf.atts) where << ' ' << t.active << "->" << t.passive;

    // Each ordering is built twice, one copy per side, because dynamic
    // heuristics permute their list while they are consulted.
    std::vector<std::pair<std::string, std::function<std::unique_ptr<Heuristic>()>>> orderings;
    orderings.emplace_back("const", [&] { return std::make_unique<ConstHeuristic>(0.0, n); });
    std::vector<int> perm(n);
    for (int i = 0; i < n; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    orderings.emplace_back("permutation", [&, perm] { return std::make_unique<FixedOrder>(perm); });
    for (const char* e : expressions)
      orderings.emplace_back(e, [&, e]() -> std::unique_ptr<Heuristic> {
        std::istringstream in(e);
        Messages messages;
        std::unique_ptr<Heuristic> h(parseHeuristic(f.aaf, *f.ar, in, messages));
        if (h) h->sort(0);
        return h;
      });

    std::vector<int> queried;
    for (int k = 0; k < 4 && n > 0; ++k) queried.push_back(static_cast<int>(rng() % n));

    for (auto& [name, build] : orderings) {
      std::unique_ptr<Heuristic> hp = build(), hr = build();
      if (!hp) continue;  // expression not available yet
      for (SearchTask t : tasks) {
        const bool per_argument = t >= SearchTask::DC_CO;
        for (size_t k = 0; k < (per_argument ? queried.size() : 1); ++k) {
          const int a = per_argument ? queried[k] : -1;
          const Outcome want = reference(t, *f.ar, *hr, a);
          const Outcome got = production(t, *f.ar, *hp, a);
          if (!(got == want)) {
            ADD_FAILURE() << "task " << static_cast<int>(t) << " argument " << a << " ordering "
                          << name << ": got " << names(f.aaf, got.exts) << " " << got.yes << " "
                          << got.out << ", want " << names(f.aaf, want.exts) << " " << want.yes
                          << " " << want.out << "\n  " << where.str();
            return;
          }
        }
      }
    }
  }
}
