// What every semantics of the SAT engine works on: the state of one encoded
// framework (instance, encoding and everything learned about it), rebuilt
// whole when a framework or base is encoded, and the steps several
// semantics share: models, closures, growing an admissible set to a
// preferred extension, enumeration, and the race of the solver against a
// local search for stable extensions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/answer.h"
#include "core/grounded.h"
#include "fixed/encoding.h"
#include "sat/sat.h"

namespace tarvind {

struct SatConfig {
  bool statistics = false;    // answers carry the solver's statistics
  bool fix_as_units = false;  // grounded decisions as unit clauses, not constants
  // Keep witnesses: without, a preferred answer that needs no grown
  // extension is given without growing one.
  bool witnesses = true;
  // Walk for a stable extension before the solver's first call, so that
  // small frameworks take the walk's paths.
  bool walk_first = false;
  // Answer directional queries on the query's ancestors; off when many
  // queries share one encoding.
  bool query_parts = true;
  // A credulous query on an instance of its own is split on the defenders
  // after the race's round of this conflict budget (4000: DC-CO YES on the
  // stb frameworks takes about that many; the dense afgen NO ten times more).
  std::int64_t split_after = 4000;
  // Sceptical preferred: the largest budget of the race before the
  // counterexample loop (0: straight to the loop), and the loop's conflicts
  // before the walk comes back (16000: past all the loop spends on
  // B-3-stb_767_429, a YES where no walk can win).
  std::int64_t sceptical_race_budget = 2000;
  // The local search for stable extensions takes part in races and loops.
  bool walks = true;
  std::int64_t loop_walk_after = 16000;
  // Conflicts the credulous set of DS-PR -a '*' may take before the
  // arguments left get a question each (n384p5q2_vh: the set alone takes
  // over a minute, the single questions 2 s).
  std::int64_t all_credulous_budget = 2000;
};

// How a semantics wants the framework encoded.
struct EncodingChoice {
  Base base = Base::COMPLETE;
  bool fix_grounded = true;     // grounded decisions as constants
  bool ranges = false;          // range literals and the range exclusion guard
  bool preferred_guard = false;  // the guard excluding known preferred extensions
  bool target_phases = false;    // the solver keeps target phases in every mode
  // The solver stays in stable mode: credulous queries held as a unit ask
  // one long question, mostly a refutation when hard, which then takes
  // about a sixth fewer conflicts than when switching modes (bench/README).
  bool stable_mode = false;
  // In stable mode, variable elimination on sparse frameworks; the many
  // calls of a sceptical query do better without it.
  bool eliminate = true;
  // Out literals only where a clause needs them (Encoding::build).
  bool lazy_out = false;

  bool operator==(const EncodingChoice& o) const {
    return base == o.base && fix_grounded == o.fix_grounded && ranges == o.ranges &&
           preferred_guard == o.preferred_guard && target_phases == o.target_phases &&
           stable_mode == o.stable_mode && eliminate == o.eliminate && lazy_out == o.lazy_out;
  }
};

// Everything that holds for one encoding only.
struct EncodedRun {
  std::unique_ptr<SatInstance> sat;
  Encoding enc;
  const AttackRelation* ar = nullptr;
  EncodingChoice choice;
  // Guards the clauses that exclude subsets of the preferred extensions in
  // known_pr: assumed when looking for new preferred extensions only.
  int excl = 0;
  std::vector<extension_t> known_pr;
  // Guards the clauses that exclude ranges inside the maximal ranges in
  // known_ranges.
  int range_excl = 0;
  std::vector<extension_t> known_ranges;
  std::optional<int> stable_act;     // "the extension is stable", once built
  std::optional<bool> stable;        // whether a stable extension exists
  extension_t stable_ext;            // one, once `stable` is true
  std::optional<extension_t> ideal;  // the ideal extension, once computed
  std::unique_ptr<StableWalk> walker;  // on `ar`, built on first use
  bool walk_off = false;
  std::vector<char> mark;  // scratch membership, all 0 between uses
  // The query holds as a unit clause: the instance answers it alone.
  bool query_unit = false;
};

class SatEngine {
 public:
  explicit SatEngine(SatConfig config) : cfg(config) {}

  // Encodes `ar` as `choice` asks unless that is the current encoding.
  void prepare(const AttackRelation& ar, const EncodingChoice& choice);
  // The next prepare encodes afresh.
  void drop();

  SatInstance& sat() { return *run.sat; }
  const Encoding& enc() const { return run.enc; }
  const AttackRelation& framework() const { return *run.ar; }

  // The view the shared steps (sat/steps.h) take.
  static constexpr bool ARGUMENTS_ASCENDING = true;
  int in(arg_t a) const { return run.enc.in(a); }
  int out(arg_t a) { return run.enc.out(a); }
  int range(arg_t a) const { return run.enc.range(a); }
  const std::vector<arg_t>& free() const { return run.enc.free_args(); }
  const std::vector<arg_t>& arguments() const { return run.enc.args(); }
  ArgList attackers(arg_t a) const { return run.ar->attacker_set(a); }
  ArgList targets(arg_t a) const { return run.ar->attacked_set(a); }
  std::vector<char>& mark() { return run.mark; }
  // The solver's call on the assumptions made; while a Walking lives, with
  // its walk rounds in between.
  bool solve();
  int solve_limited(std::int64_t conflicts) { return run.sat->solve_limited(conflicts); }
  // The least complete extension containing the admissible set `ext`.
  extension_t closure(const extension_t& ext) const;
  bool preferred_defender(arg_t a) const { return run.enc.grounded()[a] == labels::IN; }

  // Assumed, makes the models complete extensions.
  int complete_guard() { return run.enc.complete_guard(); }
  extension_t stable_or_grown();
  void record_preferred(const extension_t& ext);

  // What a stable extension must meet to answer a question: the arguments
  // it holds, those it lacks, and a set of which it holds one (unless empty).
  struct StableGoal {
    std::vector<arg_t> in, out, some_in;
  };
  // OPEN: unsettled after the last budget asked for.
  enum class Found { NONE, SOLVER, WALK, OPEN };
  // Walk ticks per conflict of the solver's budget: about as long as a
  // conflict takes on the hard afgen and WS frameworks. DC questions give
  // the walk a tenth: their hard cases mostly end with NO, where a walk is
  // time lost (measured on the shared frameworks).
  static constexpr std::int64_t WALK_TICKS = 10000, WALK_TICKS_DC = 1000;
  static constexpr size_t WALK_GIVE_UP = 8;  // unsatisfied clauses left, at best
  static constexpr std::int64_t FIRST_BUDGET = 1000;
  // Attacks per argument from which variable elimination costs the stable
  // mode's instance more than it wins: a fifth of the time on the dense
  // afgen (114 per argument) and up to a quarter on random frameworks of 80
  // to 120; about even at 30 to 60; at 15 it wins a fifth (bench/README).
  static constexpr std::size_t DENSE_ATTACKS = 30;
  static bool dense(const AttackRelation& ar) {
    return ar.attack_cnt() >= DENSE_ATTACKS * static_cast<std::size_t>(ar.arg_cnt);
  }
  // Walk ticks per conflict between the sceptical preferred loop's calls:
  // half the race's share. On generated random frameworks (bench/ds_tails.sh)
  // it answered as many hard NO cases as the race's share and cost the hard
  // YES cases, where no walk can win, about half as much.
  static constexpr std::int64_t LOOP_WALK_TICKS = 5000;
  // Asks the solver `question` under doubling conflict budgets, with walks
  // for a stable extension meeting `goal` in between: a stable extension
  // meeting it must answer the question as a model would. The solver's
  // model or the walk's extension goes to `ext`. With a last_budget of 0
  // or more, stops before any round of a larger budget.
  Found race(const std::vector<int>& question, const StableGoal& goal, extension_t& ext,
             std::int64_t ticks_per_conflict = WALK_TICKS, std::int64_t last_budget = -1);

  // While one lives, the engine's solver calls (solve and all that use it)
  // stop each time their conflicts since its start pass a mark, for a walk
  // round for a stable extension meeting `goal`, of ticks_per_conflict per
  // conflict since the mark before; the marks' spacing doubles. Once a walk
  // wins, every call answers false at once: read won() after each.
  class Walking {
   public:
    Walking(SatEngine& e, StableGoal goal, std::int64_t first_span,
            std::int64_t ticks_per_conflict);
    ~Walking() { e.walking = nullptr; }
    Walking(const Walking&) = delete;
    Walking& operator=(const Walking&) = delete;
    // The stable extension found, once one is.
    const std::optional<extension_t>& won() const { return found; }

   private:
    friend class SatEngine;
    SatEngine& e;
    const StableGoal goal;
    const std::int64_t ticks_per_conflict;
    std::int64_t span, mark;
    bool posed = false;
    std::optional<extension_t> found;
  };

  // A model holding `arg` (of the base encoding), raced against the walk
  // for a stable extension holding it. On an instance that answers this
  // query only, `arg` is held by a unit clause, and past the first budget
  // the search is split on the defenders (steps::split_on_defenders).
  Found ask_in(arg_t arg, extension_t& ext);

  void add_statistics(Statistics& stats) const;
  static bool holds(const extension_t& ext, arg_t a) {
    return std::binary_search(ext.begin(), ext.end(), a);
  }

  const SatConfig cfg;
  EncodedRun run;
  Walking* walking = nullptr;
  // Answering on the query's part, whose witnesses are grown afterwards on
  // the framework: an admissible one is enough.
  bool on_part = false;
  // Over the solver's life, across encodings (sat_variables and
  // sat_clauses are the current instance's).
  std::int64_t walk_cnt = 0, walk_found = 0, walk_flips = 0;
  std::int64_t past_calls = 0, past_conflicts = 0;  // of the instances gone
  double past_solve_s = 0;
  double walk_s = 0;
  double encode_s = 0;
  double total_s = 0;  // in calls, encoding excluded

 private:
  // One walk round of `ticks` for `goal`, posed first unless `posed`.
  bool walk_round(const StableGoal& goal, bool& posed, std::int64_t ticks, extension_t& ext);
};

}  // namespace tarvind
