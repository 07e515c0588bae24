// The solver's calls: the strategy of the semantics answers on the encoded
// framework; queries on directional semantics are answered on the query's
// ancestors only.
#include "fixed/sat_solver.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace tarvind {

namespace {

// Attacks per argument below which every argument's question goes without
// stable mode.
constexpr std::size_t SPARSE_ATTACKS = 4;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

std::unique_ptr<SatSemantics> sat_semantics(Semantics sem) {
  switch (sem) {
    case Semantics::CO: return complete_semantics();
    case Semantics::PR: return preferred_semantics();
    case Semantics::ST: return stable_semantics();
    case Semantics::SST: return range_semantics(Base::COMPLETE);
    case Semantics::STG: return range_semantics(Base::CONFLICT_FREE);
    case Semantics::ID: return ideal_semantics();
    case Semantics::AD: return admissible_semantics();
    case Semantics::GR: break;
  }
  throw std::invalid_argument("the SAT engine leaves GR to the grounded solver");
}

std::vector<char> SatSemantics::accepted(SatEngine& e, bool sceptical_task) const {
  return accepted_open(e, sceptical_task, [](arg_t) { return -1; });
}

std::vector<char> SatSemantics::credulous_all(SatEngine& e) {
  std::vector<char> yes(e.enc().arg_cnt(), 0);
  for (arg_t a : steps::credulous_set(e, {}, [](const extension_t&) {})) yes[a] = 1;
  return yes;
}

AllAnswers SatSolver::accepted(const AttackRelation& ar, bool sceptical_task) {
  const auto t0 = std::chrono::steady_clock::now();
  const double encode0 = engine.encode_s;
  engine.drop();
  EncodingChoice choice = strategy->encoding(!sceptical_task);
  // Stable mode, which the single questions take, loses over every argument
  // of a dense framework (DS-PR on n224p5q2_ve: 1.0 s with it, 0.27 s
  // without; on A-2-stb_428_430 5.9 s with it, 16.5 s without), and of a
  // very sparse one, where thousands of short calls do better in focused
  // mode (a1210993_20150717_0403.gml.80, 2 attacks per argument: 6.3 s
  // with it, 4.8 s without).
  if (strategy->stable_mode(sceptical_task) && !SatEngine::dense(ar) &&
      ar.attack_cnt() >= SPARSE_ATTACKS * static_cast<std::size_t>(ar.arg_cnt)) {
    choice.stable_mode = true;
    choice.eliminate = !sceptical_task;
  }
  engine.prepare(ar, choice);
  AllAnswers out;
  out.yes = strategy->accepted(engine, sceptical_task);
  engine.total_s += seconds_since(t0) - (engine.encode_s - encode0);
  engine.add_statistics(out.stats);
  return out;
}

Answer SatSolver::extensions(const AttackRelation& ar, int max_cnt) {
  const auto t0 = std::chrono::steady_clock::now();
  const double encode0 = engine.encode_s;
  EncodingChoice choice = strategy->encoding(false);
  choice.target_phases = max_cnt == 1 && strategy->one_extension_on_target_phases();
  engine.prepare(ar, choice);
  Answer answer;
  answer.extensions = strategy->enumerate(engine, max_cnt);
  engine.total_s += seconds_since(t0) - (engine.encode_s - encode0);
  engine.add_statistics(answer.stats);
  if (engine.run.query_unit) engine.drop();
  return answer;
}

bool SatSolver::restrict_to_ancestors(const AttackRelation& ar, arg_t arg, bool sceptical_task) {
  if (!engine.cfg.query_parts || !strategy->directional(sceptical_task, engine.cfg)) return false;
  const int n = ar.arg_cnt;
  std::vector<arg_t> local(n, -1), global{arg};
  local[arg] = 0;
  for (size_t i = 0; i < global.size(); ++i)
    for (arg_t b : ar.attacker_set(global[i]))
      if (local[b] < 0) {
        local[b] = static_cast<arg_t>(global.size());
        global.push_back(b);
      }
  // Nearly everything: not worth the copy.
  if (4 * global.size() > 3 * static_cast<size_t>(n)) return false;
  std::vector<std::pair<arg_t, arg_t>> atts;
  for (arg_t g : global)
    for (arg_t b : ar.attacker_set(g)) atts.emplace_back(local[b], local[g]);
  const int k = static_cast<int>(global.size());
  // A new part may reuse the old one's address: encode it afresh.
  engine.drop();
  part.reset(new Part{std::make_unique<AttackRelation>(k, atts), std::move(global)});
  return true;
}

Answer SatSolver::acceptance(const AttackRelation& ar, arg_t arg, bool sceptical_task) {
  const auto t0 = std::chrono::steady_clock::now();
  const double encode0 = engine.encode_s;
  const bool restricted = restrict_to_ancestors(ar, arg, sceptical_task);
  if (restricted) arg = 0;
  const bool unit = strategy->query_as_unit(sceptical_task);
  if (unit) engine.drop();
  EncodingChoice choice = strategy->encoding(!sceptical_task);
  if (unit || strategy->stable_mode(sceptical_task)) {
    choice.stable_mode = true;
    choice.eliminate = !sceptical_task;
  }
  engine.prepare(restricted ? *part->ar : ar, choice);
  engine.run.query_unit = unit;
  engine.on_part = restricted;
  Answer answer = sceptical_task ? strategy->sceptical(engine, arg)
                                 : strategy->credulous(engine, arg);
  engine.on_part = false;
  if (restricted) {
    // Growing on the whole framework is for witnesses that are kept only.
    const bool carries = strategy->part_witness_carries_over(),
               grows = strategy->part_witness_grows() && engine.cfg.witnesses;
    if (answer.witness && (carries || grows)) {
      // An admissible set of the part is admissible in the framework; its
      // least complete superset there is the witness, or the preferred
      // extension grown from it.
      extension_t& w = *answer.witness;
      for (arg_t& a : w) a = part->global[a];
      std::sort(w.begin(), w.end());
      if (grows) {
        engine.prepare(ar, strategy->encoding(!sceptical_task));
        w = steps::grow(engine, w);
        engine.record_preferred(w);
      } else {
        w = extension_of(grounded_labelling(ar, w));
      }
    } else {
      answer.witness.reset();
    }
  }
  engine.total_s += seconds_since(t0) - (engine.encode_s - encode0);
  if (engine.cfg.statistics && restricted)
    answer.stats.add("query_part_arguments", static_cast<std::int64_t>(part->global.size()));
  engine.add_statistics(answer.stats);
  if (engine.run.query_unit) engine.drop();
  return answer;
}

}  // namespace tarvind
