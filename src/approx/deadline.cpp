#include "approx/deadline.h"

#include <algorithm>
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
    case ApproxSource::ADMISSIBLE:
      return what + "from whether some admissible set holds or attacks the argument (SAT)";
    case ApproxSource::ENGINE: return what + "from the SAT engine";
    case ApproxSource::STABLE:
      return what + "from the stable extensions (SAT; one exists, so they are the stage ones)";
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

std::optional<bool> admissible_decides(Task task, bool in_some_admissible) {
  const bool ds = task.problem == Problem::DS;
  const Semantics s = task.semantics;
  if (in_some_admissible) {
    if (!ds && (s == Semantics::CO || s == Semantics::PR)) return true;
    return std::nullopt;
  }
  // Stage extensions need not be admissible; there may be no stable one.
  if (s == Semantics::STG || (s == Semantics::ST && ds)) return std::nullopt;
  return false;
}

std::optional<bool> attacked_decides(Task task, bool attacked_by_admissible) {
  const bool ds = task.problem == Problem::DS;
  const Semantics s = task.semantics;
  if (attacked_by_admissible) {
    // The admissible set grows into a preferred extension without the
    // argument, and the ideal extension lies in every preferred one.
    if ((ds && (s == Semantics::PR || s == Semantics::CO)) || s == Semantics::ID || s == Semantics::GR)
      return false;
    return std::nullopt;
  }
  // A stable extension attacks every argument it misses.
  if (ds && s == Semantics::ST) return true;
  return std::nullopt;
}

namespace {

// Past this many arguments plus attacks the probe's encoding alone would
// take a large share of a short budget; the hard random frameworks (3
// attacks per argument up to 50k arguments) stay below.
constexpr std::int64_t PROBE_MAX_SIZE = 250000;

// Whether `arg` is in some admissible set.
bool in_some_admissible(const AttackRelation& ar, arg_t arg) {
  SatConfig sc;
  sc.witnesses = false;
  SatSolver solver(Semantics::CO, sc);
  return solver.acceptance(ar, arg, false).yes;
}

// Whether some admissible set attacks `arg`: whether a fresh argument that
// `arg` alone attacks is in some admissible set.
bool attacked_by_admissible(const AttackRelation& ar, arg_t arg) {
  std::vector<std::pair<arg_t, arg_t>> atts;
  atts.reserve(ar.attack_cnt() + 1);
  for (arg_t a = 0; a < ar.arg_cnt; ++a)
    for (const arg_t b : ar.attacked_set(a)) atts.emplace_back(a, b);
  atts.emplace_back(arg, ar.arg_cnt);
  const AttackRelation with(ar.arg_cnt + 1, atts);
  return in_some_admissible(with, ar.arg_cnt);
}

// For a stage question: the stable answer when it carries over, that is
// when a stable extension exists (the stage extensions are then the stable
// ones); nothing when there is none.
std::optional<bool> stage_by_stable(const AttackRelation& ar, arg_t arg, bool ds) {
  SatConfig sc;
  sc.witnesses = false;
  SatSolver solver(Semantics::ST, sc);
  const bool yes = solver.acceptance(ar, arg, ds).yes;
  // DC YES: a stable extension holds it; DS NO: one misses it.
  if (yes != ds) return yes;
  if (!solver.extensions(ar, 1).extensions.empty()) return yes;
  return std::nullopt;
}

}  // namespace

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
    float row[FEATURE_CNT];
    std::copy(table.row(arg), table.row(arg) + FEATURE_CNT, row);
    Guess g = guess(task, row);
    a = ApproxAnswer{g.yes, false, ApproxSource::MODEL, g.p};
    publish();
    // On random frameworks whether the argument is in, and whether it is
    // attacked by, some admissible set tell the sceptical and semi-stable
    // answers as no cheap column does, and settle several tasks outright.
    // With the engine on, DC-CO and DC-PR are the first question itself
    // (the engine asks it), and the second tells them little; stage
    // questions leave the time to the engine (on the shared benchmarks'
    // stb and ws frameworks it finishes where the probes' share made it
    // miss).
    const bool ds = task.problem == Problem::DS;
    const bool stage = task.semantics == Semantics::STG;
    const bool credulous_admissible =
        !ds && (task.semantics == Semantics::CO || task.semantics == Semantics::PR);
    if (cfg.admissible_probes && !(cfg.exact_engine && (credulous_admissible || stage)) &&
        ar.arg_cnt + static_cast<std::int64_t>(ar.attack_cnt()) <= PROBE_MAX_SIZE) {
      const auto probe = [&](bool (*ask)(const AttackRelation&, arg_t), double until) -> std::optional<bool> {
        try {
          StopScope scope;
          scope.set_deadline(at(until));
          return ask(ar, arg);
        } catch (const Interrupted&) {
          return std::nullopt;
        }
      };
      const auto settled = [&](std::optional<bool> d) {
        if (!d) return false;
        a = ApproxAnswer{*d, true, ApproxSource::ADMISSIBLE};
        publish();
        return true;
      };
      // Stage questions keep a share for the stable probe below.
      const std::optional<bool> in =
          probe(in_some_admissible, cfg.exact_engine ? 0.35 : (stage ? 0.4 : 0.55));
      if (in && settled(admissible_decides(task, *in))) return a;
      const std::optional<bool> hit =
          probe(attacked_by_admissible, cfg.exact_engine ? 0.45 : (stage ? 0.55 : 0.9));
      if (hit && settled(attacked_decides(task, *hit))) return a;
      if (stage) {
        try {
          StopScope scope;
          scope.set_deadline(at(0.9));
          if (settled(stage_by_stable(ar, arg, ds))) {
            a.source = ApproxSource::STABLE;
            publish();
            return a;
          }
        } catch (const Interrupted&) {
        }
      }
      if (in) row[ADMISSIBLE_COLUMN] = *in ? 1.0f : -1.0f;
      if (hit) row[ATTACKED_COLUMN] = *hit ? 1.0f : -1.0f;
      if (in || hit) {
        g = guess(task, row);
        a = ApproxAnswer{g.yes, false, ApproxSource::MODEL, g.p};
        publish();
      }
    }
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
