#include "app/engine.h"

#include "app/ordering.h"
#include "app/output.h"
#include "certify/certify.h"
#include "core/grounded.h"
#include "fixed/sat_solver.h"
#include "portfolio/portfolio.h"
#include "search/solver.h"

namespace tarvind {

namespace {

// The engine when --engine is absent.
Engine default_engine(const Options& o) {
  if (o.semantics)
    if (const auto only = sole_engine(*o.semantics)) return *only;
  if (!o.certify_dir.empty()) return Engine::SAT;  // the one that certifies
  if (!o.heuristic.empty() || !o.pred_path.empty()) return Engine::SEARCH;
  // One encoding answers every argument.
  if (o.iccma23() || o.all_arguments()) return Engine::SAT;
  return Engine::SEARCH;
}

// What put the run on the SAT engine, as default_engine decides, for the
// refusal of a search option.
std::string sat_cause(const Options& o) {
  if (!o.engine_text.empty()) return std::string("--engine ") + name_of(Engine::SAT);
  if (o.semantics && sole_engine(*o.semantics)) return "semantics " + o.semantics_text;
  if (!o.certify_dir.empty()) return "--certify";
  if (o.iccma23()) return "i23 input";
  return "-a '*'";
}

std::string engine_choices() {
  std::string out;
  for (const EngineRow& r : ENGINES) out += out.empty() ? r.name : std::string(" or ") + r.name;
  return out;
}

// The labelling search's solver per semantics.
std::unique_ptr<Solver> search_solver(Semantics s, Heuristic& h) {
  switch (s) {
    case Semantics::CO: return std::make_unique<CompleteSolver>(h);
    case Semantics::PR: return std::make_unique<PreferredSolver>(h);
    case Semantics::ST: return std::make_unique<StableSolver>(h);
    default: return nullptr;
  }
}

// Whether the answer shows a witness extension: the 2023 answers and the
// picture do, and a certificate needs one.
bool prints_witness(const Options& o) { return o.iccma23() || o.dot || !o.certify_dir.empty(); }

SatSolver::Config sat_config(const Options& o, const AttackRelation& ar) {
  SatSolver::Config cfg;
  cfg.statistics = o.debug();
  // Every argument at once: witnesses decide other arguments.
  cfg.witnesses = prints_witness(o) || o.all_arguments();
  cfg.query_parts = !o.all_arguments();
  // Over every argument of a DS-PR the walk costs more than it finds on
  // sparse frameworks (A-2-stb_428_430: 11.6 s with it, 6.9 s without)
  // and wins on dense ones (n512p5q2_vh: 9.4 s without, 1.1 s with).
  cfg.walks = !o.all_arguments() || SatEngine::dense(ar);
  return cfg;
}

// ABA input: the SAT engine, and none of the search's options.
std::optional<Engine> aba_engine(const Options& o) {
  if (!o.engine_text.empty() && engine_named(o.engine_text) != Engine::SAT) {
    fail(engine_named(o.engine_text) ? "ABA input is answered by --engine sat only"
                                     : "Unknown engine \"" + o.engine_text + "\" (use sat on ABA input)");
    return std::nullopt;
  }
  const struct {
    const char* name;
    const std::string& value;
  } search_only[] = {{"-H", o.heuristic}, {"-pred", o.pred_path}, {"-predH", o.pred_mode_text}, {"-t", o.threshold_text}};
  for (const auto& opt : search_only)
    if (!opt.value.empty()) {
      fail(std::string("Option ") + opt.name + " has no meaning with ABA input");
      return std::nullopt;
    }
  if (o.dot) {
    fail("--dot draws abstract frameworks only");
    return std::nullopt;
  }
  if (!o.certify_dir.empty() && o.semantics && aba_serves(*o.semantics))
    if (const auto refusal = certify_refusal(Engine::SAT, *o.semantics)) {
      fail(*refusal);
      return std::nullopt;
    }
  if (o.semantics && !aba_serves(*o.semantics)) {
    std::string names;
    for (const Semantics s : ABA_SEMANTICS) names += (names.empty() ? "" : ", ") + std::string(name_of(s));
    fail("Semantics " + o.semantics_text + " is not defined for ABA input (" + names + ")");
    return std::nullopt;
  }
  return Engine::SAT;
}

}  // namespace

std::optional<Engine> choose_engine(const Options& o) {
  if (o.aba()) return aba_engine(o);
  const std::optional<Engine> engine = o.engine_text.empty() ? default_engine(o) : engine_named(o.engine_text);
  if (!engine) {
    fail("Unknown engine \"" + o.engine_text + "\" (use " + engine_choices() + ")");
    return std::nullopt;
  }
  if (o.semantics && !serves(*engine, *o.semantics)) {
    const auto only = sole_engine(*o.semantics);
    fail("Semantics " + o.semantics_text + " needs --engine " + (only ? name_of(*only) : "?"));
    return std::nullopt;
  }
  if (!o.certify_dir.empty()) {
    // Refused before solving: an answer that goes out without the
    // certificate asked for would pass for a certified one.
    if (o.dot) {
      fail("--certify does not serve --dot: a picture has no certificate");
      return std::nullopt;
    }
    if (o.all_arguments() && o.problem && is_query(*o.problem)) {
      fail("--certify does not serve -a '*': certificates are of one argument's answer");
      return std::nullopt;
    }
    if (o.semantics)
      if (const auto refusal = certify_refusal(*engine, *o.semantics)) {
        fail(*refusal);
        return std::nullopt;
      }
  }
  if (*engine == Engine::SAT) {
    const struct {
      const char* name;
      const std::string& value;
    } search_only[] = {{"-H", o.heuristic},
                       {"-pred", o.pred_path},
                       {"-predH", o.pred_mode_text},
                       {"-t", o.threshold_text}};
    for (const auto& opt : search_only)
      if (!opt.value.empty()) {
        fail(std::string("Option ") + opt.name + " has no meaning with " + sat_cause(o));
        return std::nullopt;
      }
  }
  return engine;
}

std::unique_ptr<Solver> make_solver(Engine engine, const Options& o, const AAF& aaf, const AttackRelation& ar,
                                    const Pred& pred, const std::string& predicted_label,
                                    const extension_t& grounded,
                                    std::unique_ptr<Heuristic>& heuristic) {
  if (o.on_grounded_solver()) return std::make_unique<GroundedSolver>();
  std::unique_ptr<Solver> solver;
  if (engine == Engine::SEARCH) {
    heuristic = build_heuristic(o, aaf, ar, pred, predicted_label, grounded);
    if (!heuristic) return nullptr;
    if (o.semantics) solver = search_solver(*o.semantics, *heuristic);
  } else if (o.semantics) {
    solver = std::make_unique<SatSolver>(*o.semantics, sat_config(o, ar));
  }
  if (!solver) {
    fail("Semantics " + o.semantics_text + " not supported");
    return nullptr;
  }
  // --threads: the solver above races variants of the SAT engine and the walk.
  if (o.threads > 1) solver = std::make_unique<PortfolioSolver>(*o.semantics, o.threads, sat_config(o, ar), std::move(solver));
  return solver;
}

}  // namespace tarvind
