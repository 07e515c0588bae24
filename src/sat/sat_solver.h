// The SAT engine behind the Solver interface: one incremental IPASIR instance
// per framework, the framework encoded once, and every task answered by
// assumptions and added clauses on that instance. CO, PR and ST live in
// sat_solver.cpp; the range-maximising semi-stable and stage semantics and
// the ideal extension in sat_range.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/grounded.h"
#include "core/solver.h"
#include "core/task.h"
#include "sat/encoding.h"
#include "sat/sat_instance.h"
#include "sat/stable_walk.h"

class SatSolver : public Solver {
 public:
  // Every semantics but GR, which the grounded solver answers.
  using Semantics = ::Semantics;
  struct Config {
    bool statistics = false;    // answers carry the solver's statistics
    bool fix_as_units = false;  // grounded decisions as unit clauses, not constants
    // Keep witnesses: without, a preferred answer that needs no grown
    // extension is given without growing one.
    bool witnesses = true;
    // Walk for a stable extension before the solver's first call, so that
    // small frameworks take the walk's paths.
    bool walk_first = false;
  };

  explicit SatSolver(Semantics semantics) : SatSolver(semantics, Config()) {}
  SatSolver(Semantics semantics, Config config) : sem(semantics), cfg(config) {}

  // The first call encodes `ar`; later calls on the same relation reuse the
  // instance and what it learned.
  Answer enum_exts(const AttackRelation& ar, int max_cnt) override;
  Answer justify(const AttackRelation& ar, arg_t arg, bool sceptical) override;

 private:
  // credulous_query: the instance answers DC queries only.
  void prepare(const AttackRelation& ar, bool credulous_query = false);
  bool solve() { return sat->solve(); }
  extension_t model() const;
  extension_t closure(const extension_t& ext);
  // Adds (-guard or a literal of some argument outside `set`): under guard,
  // a model must reach beyond `set`. In literals of the free arguments, or
  // with `range` range literals of every argument.
  void clause_beyond(int guard, const extension_t& set, bool range);
  extension_t grow(extension_t ext);
  extension_t stable_or_grown();
  void record_preferred(const extension_t& ext);
  // Extensions of the base encoding under the literals `fixed`.
  std::vector<extension_t> enumerate(int max_cnt, const std::vector<int>& fixed = {});
  std::vector<extension_t> enumerate_preferred(int max_cnt);
  // What a stable extension must meet to answer a question: the arguments
  // it holds, those it lacks, and a set of which it holds one (unless empty).
  struct StableGoal {
    std::vector<arg_t> in, out, some_in;
  };
  enum class Found { NONE, SOLVER, WALK };
  // Walk ticks per conflict of the solver's budget: about as long as a
  // conflict takes on the hard afgen and WS frameworks. DC questions give
  // the walk a tenth: their hard cases mostly end with NO, where a walk is
  // time lost (measured on the shared frameworks).
  static constexpr std::int64_t WALK_TICKS = 10000, WALK_TICKS_DC = 1000;
  static constexpr size_t WALK_GIVE_UP = 8;  // unsatisfied clauses left, at best
  // Asks the solver `question` under doubling conflict budgets, with walks
  // for a stable extension meeting `goal` in between: a stable extension
  // meeting it must answer the question as a model would. The solver's
  // model or the walk's extension goes to `ext`.
  Found race(const std::vector<int>& question, const StableGoal& goal, extension_t& ext,
             std::int64_t ticks_per_conflict = WALK_TICKS);
  bool credulous(arg_t arg);
  bool sceptical(arg_t arg);
  bool sceptical_preferred(arg_t arg, bool need_witness);

  // Range semantics (SST on the complete base, STG on the conflict-free one).
  bool is_range_semantics() const { return sem == Semantics::SST || sem == Semantics::STG; }
  extension_t model_range() const;
  std::vector<int> range_lits(const extension_t& range) const;
  int stable_lit();
  bool stable_exists();
  void grow_range(extension_t& ext, extension_t& range);
  void record_range(const extension_t& range);
  bool find_in_range(const extension_t& range, int lit);
  std::vector<extension_t> range_enum_exts(int max_cnt);
  bool range_justify(arg_t arg, bool sceptical_task);
  // Ideal extension.
  const extension_t& ideal();
  bool in_ideal(arg_t arg);
  extension_t largest_admissible_subset(const extension_t& set) const;
  void add_statistics(Statistics& stats) const;
  // DC-CO, and DC and DS under PR and ID without a witness, depend only on
  // the query's ancestors (the arguments with a path of attacks to it):
  // complete, preferred and ideal semantics are directional. Builds that part into `part` when it
  // is smaller than the framework.
  bool restrict_to_ancestors(const AttackRelation& ar, arg_t arg, bool sceptical_task);

  const Semantics sem;
  const Config cfg;
  std::unique_ptr<SatInstance> sat;
  Encoding enc;
  const AttackRelation* encoded = nullptr;
  Encoding::Base encoded_base = Encoding::Base::COMPLETE;
  // Guards the clauses that exclude subsets of the preferred extensions in
  // known_pr: assumed when looking for new preferred extensions only.
  int excl = 0;
  std::vector<extension_t> known_pr;
  // Guards the clauses that exclude ranges inside the maximal ranges in
  // known_ranges; stable_state: -1 not yet asked, 0 no stable extension, 1 one.
  int range_excl = 0;
  std::vector<extension_t> known_ranges;
  int stable_state = -1;
  int stable_act = 0;  // see stable_lit
  bool ideal_done = false;
  extension_t ideal_ext;
  struct Part {
    std::unique_ptr<AttackRelation> ar;
    std::vector<arg_t> global;  // framework id of each part id
  };
  std::unique_ptr<Part> part;
  // The extension that shows the last query's answer, when kept.
  bool has_witness = false;
  extension_t witness;
  std::unique_ptr<StableWalk> walker;  // on `encoded`, built on first use
  bool walk_off = false;
  extension_t stable_ext;              // a stable extension, once stable_state is 1
  std::vector<char> mark;  // scratch membership, all 0 between uses
  std::int64_t walk_cnt = 0, walk_found = 0, walk_flips = 0;
  double walk_s = 0;
  double encode_s = 0;
  double total_s = 0;  // in calls, encoding excluded
};
