#include "approx/deadline.h"

#include <chrono>
#include <cstdio>

#include "approx/features.h"
#include "approx/guesser.h"
#include "core/grounded.h"
#include "fixed/sat_solver.h"
#include "portfolio/portfolio.h"

namespace tarvind {

std::string ApproxAnswer::describe() const {
  std::string what = std::string(exact ? "exact" : "guessed") + " " + (yes ? "YES" : "NO") + ", ";
  switch (source) {
    case ApproxSource::BASELINE:
      return what + "from the grounded labelling's label (no time for the features)";
    case ApproxSource::GROUNDED: return what + "from the grounded labelling";
    case ApproxSource::WALK: return what + "from a stable extension the walk found";
    case ApproxSource::ENGINE: return what + "from the SAT engine";
    case ApproxSource::MODEL: {
      char p_text[32];
      std::snprintf(p_text, sizeof p_text, "%.3f", p);
      return what + "from the features (model: " + model_origin() + "; p(YES) = " + p_text + ")";
    }
  }
  return what;
}

std::optional<bool> grounded_decides(Task task, label_t label, bool all_decided) {
  const bool in = label == labels::IN, out = label == labels::OUT;
  // Nothing undecided: the grounded extension is the only complete one, and
  // it is stable, so it is every semantics' only extension.
  if (all_decided) return in;
  const bool ds = task.problem == Problem::DS;
  switch (task.semantics) {
    case Semantics::GR: return in;
    case Semantics::CO:
      if (ds) return in;
      [[fallthrough]];
    case Semantics::PR:
    case Semantics::SST:
    case Semantics::ID:
      // Complete-based: every extension holds the grounded one and attacks
      // what it attacks.
      if (in) return true;
      if (out) return false;
      return std::nullopt;
    case Semantics::ST:
      // There may be no stable extension: then DC is NO and DS is YES.
      if (ds && in) return true;
      if (!ds && out) return false;
      return std::nullopt;
    default: return std::nullopt;  // stage extensions need not hold it
  }
}

std::optional<bool> stable_decides(Task task, bool in_extension, label_t label) {
  const bool ds = task.problem == Problem::DS;
  const Semantics s = task.semantics;
  // A stable extension is preferred, semi-stable and stage, and complete.
  if (!ds && in_extension && s != Semantics::ID && s != Semantics::GR) return true;
  if (ds && !in_extension && (s == Semantics::PR || s == Semantics::ST || s == Semantics::SST ||
                              s == Semantics::STG))
    return false;
  // The ideal extension lies in every preferred one.
  if (s == Semantics::ID && !in_extension) return false;
  // One exists: the semi-stable and stage extensions are the stable ones,
  // which hold the grounded extension and attack what it attacks.
  if (s == Semantics::ST || s == Semantics::SST || s == Semantics::STG) {
    if (label == labels::IN) return true;
    if (label == labels::OUT) return false;
  }
  return std::nullopt;
}

ApproxAnswer answer_by_deadline(const AttackRelation& ar, Task task, arg_t arg,
                                const ApproxConfig& cfg, ApproxBest* best) {
  const auto t0 = StopClock::now();
  const auto at = [&](double share) {
    return t0 + std::chrono::duration_cast<StopClock::duration>(
                    std::chrono::duration<double>(share * cfg.seconds));
  };
  ApproxAnswer a;
  const auto publish = [&] {
    if (best) best->set(a);
  };
  const labelling_t lab = grounded_labelling(ar);
  a.yes = lab[arg] == labels::IN;
  publish();
  bool all_decided = true;
  for (const label_t l : lab)
    if (l == labels::UNDEC) {
      all_decided = false;
      break;
    }
  if (const auto d = grounded_decides(task, lab[arg], all_decided)) {
    a = ApproxAnswer{*d, true, ApproxSource::GROUNDED};
    publish();
    return a;
  }

  // The features' walk gets up to a quarter of the budget; the rest of the
  // table takes linear passes past it.
  FeatureTable table;
  bool have_table = false;
  try {
    StopScope scope;
    scope.set_deadline(at(0.25));
    table = argument_features(ar, lab, cfg.walk_ticks_per_size, arg);
    have_table = true;
  } catch (const Interrupted&) {
  }
  if (have_table) {
    if (table.walk_stable)
      if (const auto d = stable_decides(task, table.walk_in[arg] != 0, lab[arg])) {
        a = ApproxAnswer{*d, true, ApproxSource::WALK};
        publish();
        return a;
      }
    const Guess g = guess(task, table.row(arg));
    a = ApproxAnswer{g.yes, false, ApproxSource::MODEL, g.p};
    publish();
  }
  if (!cfg.exact_engine) return a;
  try {
    StopScope scope;
    scope.set_deadline(at(0.85));
    const bool ds = task.problem == Problem::DS;
    bool yes;
    if (cfg.threads > 1) {
      yes = race_acceptance(ar, task.semantics, arg, ds, cfg.threads).yes;
    } else {
      SatConfig sc;
      sc.witnesses = false;
      SatSolver solver(task.semantics, sc);
      yes = solver.acceptance(ar, arg, ds).yes;
    }
    a = ApproxAnswer{yes, true, ApproxSource::ENGINE};
    publish();
  } catch (const Interrupted&) {
  }
  return a;
}

}  // namespace tarvind
