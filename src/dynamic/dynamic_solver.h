// A framework that changes between queries, kept in incremental SAT
// instances: arguments and attacks come and go without re-encoding, and every
// semantics of the SAT engine (and GR) is asked on the same clauses. The
// library's faces (src/api/) stand on it.
//
// There is one instance per base semantics a query has needed (admissible
// for AD, CO and PR questions and the ideal extension, stable, complete and
// conflict-free for enumeration and the range semantics), each made on
// first use from the framework as it stands and then kept in step with
// every edit. Arguments are slots (small non-negative numbers the caller
// chooses). Each argument present has an incarnation per instance: fresh
// variables with the clauses of its own and of its attacks. Deleting it
// fixes its variables by unit clauses (not in, and out: an absent attacker
// attacks nothing), which satisfies or shortens every clause naming it, so
// nothing is re-emitted. Each argument's clauses over all its attackers
// ("out only through an in attacker", "in when every attacker is out", the
// stable "in or attacked") sit under the instance's guard literal, assumed
// at every solve; a new attacker or a deletion retires the guard, and the
// clauses are re-emitted under a new one once before the next solve. Deleting one attack while both ends stay gives its target a new
// incarnation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/task.h"
#include "dynamic/edge_set.h"
#include "model/AAF.h"
#include "model/collector.h"
#include "sat/sat.h"

namespace tarvind {

class DynamicSolver {
 public:

  struct Result {
    bool yes = false;
    // A credulous YES or a sceptical NO: the extension that shows it.
    std::optional<extension_t> witness;
    // Asked with lazy witnesses: the witness is a preferred extension that
    // deferred_witness() grows, until the next edit.
    bool deferred = false;
  };

  // When the solver takes its command-line methods; tests set all to 0 to
  // force every path on small frameworks.
  struct Tuning {
    // Conflicts a sceptical preferred question gets before the questions
    // that may answer it too join the race.
    std::int64_t race_start = 2000;
    // Conflicts a credulous admissible question gets before it is split on
    // the defenders of its first argument.
    std::int64_t split_after = 4000;
    // Attacks per argument from which an instance made for credulous
    // questions stays in CaDiCaL's stable mode.
    std::size_t dense_attacks = 5;
    // Attacks per argument from which sceptical stable questions race the
    // walk, the conflicts before its first round, and its ticks per
    // conflict of the solver's budget, as on the command line.
    std::size_t walk_attacks = 40;
    std::int64_t walk_after = 1000;
    std::int64_t walk_ticks = 10000;
    // A walk round before the solver's first call, so that small
    // frameworks take the walk's paths.
    bool walk_first = false;
    // Conflicts the credulous set of accepted() in sceptical preferred
    // mode may take before it asks one argument at a time (n384p5q2_vh:
    // the set alone takes over a minute, the single questions 2 s).
    std::int64_t all_credulous_budget = 2000;
  };
  DynamicSolver();
  // first_budget: the race_start of the tuning (0 makes every race run).
  explicit DynamicSolver(std::int64_t first_budget);
  explicit DynamicSolver(const Tuning& tuning);

  // Edits; std::invalid_argument (with the reason) when the argument is
  // there already or missing, or the attack exists or lacks an end.
  void add_argument(int a);
  void remove_argument(int a);  // and its attacks
  void add_attack(int from, int to);
  void remove_attack(int from, int to);

  bool has_argument(int a) const { return a >= 0 && a < slots() && arg[a].present; }
  // Room for n attacks in all, before adding many (a framework read whole).
  void reserve_attacks(std::size_t n) { edges.reserve(n); }
  std::size_t attack_count() const { return edges.size(); }
  bool has_attack(int from, int to) const;
  extension_t arguments() const;
  std::vector<std::pair<int, int>> attacks() const;  // by attacker, then target
  // Every slot made so far; what walks by slot costs. Callers that take
  // their slots from vacant_slot() keep it at the most arguments ever
  // present at once.
  int slots() const { return static_cast<int>(arg.size()); }
  // A slot without an argument: a freed one when there is one, else slots().
  int vacant_slot() const { return vacant.empty() ? slots() : vacant.back(); }
  int argument_count() const { return static_cast<int>(present.size()); }

  // Some extension of `sem` holds all of `args` / every one does (so the
  // empty list is sceptically accepted even without extensions). The
  // arguments must be present.
  // With `lazy`, a witness that needs growing is left to deferred_witness().
  Result credulous(Semantics sem, const extension_t& args, bool lazy = false);
  Result sceptical(Semantics sem, const extension_t& args, bool lazy = false);
  extension_t deferred_witness();
  // At most max_cnt extensions (0: all), each ascending.
  std::vector<extension_t> extensions(Semantics sem, int max_cnt);
  // Per slot: 1 when accepted, 0 otherwise (absent slots 0); fewer calls
  // than one query per argument, as every witness decides several.
  std::vector<char> accepted(Semantics sem, bool sceptical);

  // Counters for benchmarks and tests.
  std::int64_t sat_calls() const;
  std::int64_t sat_vars() const;  // in every instance, dead incarnations' included

 private:
  struct Arg {
    bool present = false;
    std::vector<int> attackers, targets;
  };


  // One instance with the clauses of one base semantics.
  struct Layer {
    struct Vars {
      int in = 0, out = 0, range = 0;
    };
    Layer(Base b, bool stable) : base(b), stable_mode(stable) {}
    const Base base;
    // CaDiCaL stays in stable mode without elimination (see layer()).
    const bool stable_mode;
    SatInstance sat;
    std::vector<Vars> v;  // by slot
    std::int64_t built = 0, built_vars = 0;  // clauses and variables when made
    // One guard per instance, assumed at every solve (each assumption
    // weakens what the solver learns); a change re-emits every argument's
    // guarded clauses under a new one.
    int guard = 0;
    bool dirty = false;  // the guarded clauses need re-emitting
    void touch(int) { dirty = true; }
  };

  static std::uint64_t key(int from, int to) { return EdgeSet::key(from, to); }
  void need(int a);
  // The instance of `base`, made on first use; `stable_mode` applies then.
  Layer& layer(Base base, bool stable_mode = false);
  void compact();
  // Every STOP_EVERY steps of the loops over all arguments, the thread's
  // stop scope is asked; Interrupted leaves the solver as it was before the
  // call (edits are made whole or not at all) and usable.
  static constexpr std::size_t STOP_EVERY = 4096;
  void stop_every(std::size_t i);
  void incarnate(Layer& l, int a);
  void retire(Layer& l, int a);
  void attack_clauses(Layer& l, int from, int to);
  void flush(Layer& l);
  bool solve(Layer& l, const std::vector<int>& extra);
  // 10 satisfiable, 20 unsatisfiable, 0 stopped after about `conflicts`
  // (-1: no limit).
  int solve_limited(Layer& l, const std::vector<int>& extra, std::int64_t conflicts);
  const Tuning tune;
  // A layer as the shared steps (sat/steps.h) see it, and the framework as
  // the grounded computation sees it.
  struct View;
  struct Graph;
  friend struct View;
  friend struct Graph;
  View view(Layer& l);
  extension_t model(Layer& l);  // the present arguments in in the last model
  std::vector<char> scratch;  // by slot, all 0 between uses
  static int in(const Layer& l, int a) { return l.v[a].in; }
  static int out(const Layer& l, int a) {
    return l.base == Base::STABLE ? -l.v[a].in : l.v[a].out;
  }

  extension_t closure(const extension_t& seed) const;  // least complete superset of an admissible set
  extension_t grounded() const { return closure({}); }
  // The grounded labelling of the current framework (1 IN, -1 OUT, by
  // slot), kept until the next edit: it settles many questions outright.
  const std::vector<signed char>& grounded_labels();
  std::int64_t labels_version = -1;
  std::vector<signed char> labels;
  std::optional<Result> settled_by_grounded(Semantics sem, const extension_t& s, bool sceptical,
                                            bool lazy);
  extension_t grow_preferred(const extension_t& ext);
  const extension_t& ideal();
  Result grown_later(extension_t seed, bool yes);

  Result preferred_sceptical(const extension_t& s, bool lazy);
  // accepted()'s loops: a question per argument of `open`, and the
  // sceptical preferred one past the credulous set's budget.
  std::vector<char> one_by_one(Semantics sem, bool sceptical, std::vector<int> open);
  std::vector<char> sceptical_one_by_one(Semantics sem, const extension_t& cred);
  Result range_query(Base base, const extension_t& s, bool credulous);
  std::vector<extension_t> enumerate_preferred(int max_cnt);

  std::unique_ptr<Layer> layers[4];  // by Base, made on first use
  std::vector<Arg> arg;
  std::vector<int> present, pos;  // the present slots, and each one's index there
  // The absent slots below slots(), and each one's index there (by slot, -1
  // for a present one).
  std::vector<int> vacant, vpos;
  void take_vacant(int a);
  EdgeSet edges;
  std::int64_t version = 0;  // edits so far
  std::int64_t ideal_version = -1;
  std::int64_t no_stable_version = -1;  // shown to have no stable extension then
  void note_refutation(const Layer& l, const std::vector<int>& question);
  // The command line's race for stable questions: the stable instance under
  // doubling conflict budgets against walk rounds (sat/stable_walk.h) for a
  // stable extension holding `in` and lacking `out`, on a snapshot of the
  // framework made once per version. 10 with the extension in `ext`, or
  // 20 when the solver refutes `question`.
  int stable_race(Layer& l, const std::vector<int>& question, const extension_t& in,
                  const extension_t& out, extension_t& ext);
  struct Walker {
    std::int64_t version = -1;
    std::unique_ptr<AttackRelation> ar;
    std::vector<int> slot_of, index_of;  // snapshot index -> slot, and back (-1)
    std::unique_ptr<StableWalk> walk;
    bool off = false;  // far from any stable extension in this version
  };
  Walker walker;
  StableWalk* stable_walk();
  extension_t ideal_ext;
  std::int64_t pending_version = -1;  // the deferred witness's seed holds then
  extension_t pending_seed;

  // Extensions found so far, checked again after edits (those that no
  // longer are one are dropped; preferred ones stay as admissible sets), so
  // that a question an extension already answers costs no SAT call.
  struct Evidence {
    std::vector<extension_t> admissible, stable, preferred;
  };
  static constexpr size_t EVIDENCE_KEPT = 32;  // per kind, the latest
  Evidence evidence;
  std::int64_t evidence_version = 0;
  void refresh_evidence();
  void keep(std::vector<extension_t>& pool, const extension_t& ext);
  bool conflict_free(const extension_t& ext) const;
  bool admissible(const extension_t& ext) const;
  bool stable(const extension_t& ext) const;
  const extension_t* superset_in(const std::vector<extension_t>& pool, const extension_t& s) const;
  const extension_t* lacking_in(const std::vector<extension_t>& pool, const extension_t& s) const;
};

}  // namespace tarvind
