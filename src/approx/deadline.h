// An answer by a deadline: the exact engine while the budget lasts, else
// the best guess. Exact knowledge comes first: what the grounded labelling
// decides, then what a stable extension the walk found proves, then the
// SAT engine's answer; the model (guesser.h) answers the rest.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/task.h"
#include "model/AAF.h"
#include "model/collector.h"
#include "model/stop.h"

namespace tarvind {

enum class ApproxSource {
  BASELINE,  // the grounded labelling's guess: IN gives YES, else NO
  GROUNDED,  // the grounded labelling decides it
  WALK,      // a stable extension the walk found decides it
  ADMISSIBLE,  // whether the argument is in, or attacked by, some admissible set decides it
  STABLE,      // a stage question's stable answer, a stable extension existing
  ENGINE,    // the SAT engine finished
  MODEL,     // the guesser's model
};

struct ApproxAnswer {
  bool yes = false;
  bool exact = false;
  ApproxSource source = ApproxSource::BASELINE;
  float p = 0;  // the model's probability of YES (MODEL only)
  // One line for -d: exact or guessed, and from what.
  std::string describe() const;
};

struct ApproxConfig {
  double seconds = 1;        // wall time from the call
  bool exact_engine = true;  // off: grounded labelling, walk, probes and model only
  std::int64_t walk_ticks_per_size = 20;
  // Ask whether the argument is in some admissible set, and whether some
  // admissible set attacks it (two credulous complete SAT calls, bounded by
  // the deadline), and for stage questions the stable one, before guessing.
  bool admissible_probes = true;
  int threads = 1;           // the exact engine's racers (portfolio)
};

// The best answer so far, shared with a thread that must answer at the
// deadline whatever the call is doing (the command line's watchdog).
class ApproxBest {
 public:
  void set(const ApproxAnswer& a) {
    std::lock_guard<std::mutex> lock(m_);
    best_ = a;
  }
  ApproxAnswer get() const {
    std::lock_guard<std::mutex> lock(m_);
    return best_;
  }

 private:
  mutable std::mutex m_;
  ApproxAnswer best_;
};

// What the grounded labelling settles for `task` on an argument labelled
// `label`; `all_decided` when it leaves nothing undecided. Nothing when the
// question stays open.
std::optional<bool> grounded_decides(Task task, label_t label, bool all_decided);
// What a stable extension settles, given whether it holds the argument and
// the argument's grounded label (a stable extension's existence makes ST,
// SST and STG follow the grounded labelling).
std::optional<bool> stable_decides(Task task, bool in_extension, label_t label);

// What the argument's being in some admissible set settles (a preferred and
// a semi-stable extension always exist; every extension of CO, PR, ST, SST
// and ID is admissible).
std::optional<bool> admissible_decides(Task task, bool in_some_admissible);
// What some admissible set's attacking the argument (or none's) settles.
std::optional<bool> attacked_decides(Task task, bool attacked_by_admissible);

// DC or DS of `arg` under CO, PR, ST, SST, STG, ID or GR by the deadline.
// `best` (when given) always holds the best answer known so far. Ends
// within the budget unless the engine's encoding outlasts it; the command
// line's watchdog covers that case.
ApproxAnswer answer_by_deadline(const AttackRelation& ar, Task task, arg_t arg,
                                const ApproxConfig& cfg, ApproxBest* best = nullptr);

}  // namespace tarvind
