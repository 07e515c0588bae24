#include "portfolio/portfolio.h"

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/grounded.h"
#include "model/stop.h"
#include "sat/sat_instance.h"
#include "sat/stable_walk.h"

namespace tarvind {

namespace {

// The SAT racers after racer 0: each differs from the one-thread engine in
// its seed and one or two of the options whose heavy tails the others do not
// share (target phases, stable mode without elimination, the walk rounds,
// the split budget).
struct SatVariant {
  const char* name;
  SolverVariant variant;
  void (*adjust)(SatConfig&);
};

void keep(SatConfig&) {}

const SatVariant SAT_VARIANTS[] = {
    {"sat-seed1-phase0", {1, 0, -1, -1, -1}, keep},
    {"sat-seed2-target", {2, -1, 2, -1, -1}, keep},
    {"sat-seed3-stable-noelim", {3, -1, -1, 1, 0}, keep},
    {"sat-seed4-nowalk", {4, -1, -1, -1, -1}, [](SatConfig& c) { c.walks = false; }},
    {"sat-seed5-phase0-target", {5, 0, 2, -1, -1}, keep},
    {"sat-seed6-longsplit",
     {6, -1, -1, -1, -1},
     [](SatConfig& c) {
       c.split_after *= 4;
       c.sceptical_race_budget = 0;
     }},
};
constexpr int SAT_VARIANT_CNT = sizeof SAT_VARIANTS / sizeof SAT_VARIANTS[0];

// What the walk is posed, when a stable extension can answer the task:
// DC YES (one holding the argument: it is complete, preferred,
// semi-stable and stage), DS NO (one without it), or SE's extension.
enum class WalkGoal { NONE, HOLD, MISS, ANY };

WalkGoal walk_goal(Task t) {
  const Semantics s = t.semantics;
  const bool stable_like = s == Semantics::PR || s == Semantics::ST || s == Semantics::SST || s == Semantics::STG;
  switch (t.problem) {
    case Problem::DC: return stable_like || s == Semantics::CO ? WalkGoal::HOLD : WalkGoal::NONE;
    case Problem::DS: return stable_like ? WalkGoal::MISS : WalkGoal::NONE;
    case Problem::SE: return stable_like ? WalkGoal::ANY : WalkGoal::NONE;
    default: return WalkGoal::NONE;
  }
}

struct Racer {
  std::string name;
  // Nothing when the racer gave up (the walk on a question it cannot answer).
  std::function<std::optional<Answer>()> run;
  bool complete;  // answers every question given time
};

// The walk until it finds what `goal` asks, or its stop point ends it.
std::optional<Answer> walk_race(const AttackRelation& ar, WalkGoal goal, arg_t arg) {
  StableWalk walk(ar, grounded_labelling(ar));
  std::vector<arg_t> one{arg}, none;
  walk.pose(goal == WalkGoal::HOLD ? one : none, goal == WalkGoal::MISS ? one : none, none);
  while (!walk.walk(1 << 14)) stop_point();  // short steps: the scope reads the clock every 16th
  Answer a;
  const extension_t e = walk.extension();
  if (goal == WalkGoal::ANY) {
    a.extensions.push_back(e);
  } else {
    a.yes = goal == WalkGoal::HOLD;
    a.witness = e;
  }
  a.stats.add("walk_flips", walk.flips());
  return a;
}

std::vector<Racer> make_racers(Task task, int threads, const SatConfig& base, Solver* first,
                               const std::function<Answer(Solver&)>& ask, arg_t arg,
                               const AttackRelation& ar) {
  std::vector<Racer> racers;
  const Semantics s = task.semantics;
  if (first)
    racers.push_back({"first", [first, ask] { return std::optional<Answer>(ask(*first)); }, true});
  else
    racers.push_back({"sat-default",
                      [base, s, ask] {
                        SatSolver solver(s, base);
                        return std::optional<Answer>(ask(solver));
                      },
                      true});
  const WalkGoal goal = walk_goal(task);
  if (goal != WalkGoal::NONE && static_cast<int>(racers.size()) < threads)
    racers.push_back({"walk", [&ar, goal, arg] { return walk_race(ar, goal, arg); }, false});
  for (int i = 0; static_cast<int>(racers.size()) < threads; ++i) {
    const SatVariant& v = SAT_VARIANTS[i % SAT_VARIANT_CNT];
    SatConfig cfg = base;
    v.adjust(cfg);
    SolverVariant variant = v.variant;
    variant.seed += 100 * (i / SAT_VARIANT_CNT);  // further rounds: other seeds
    std::string name = v.name;
    if (i >= SAT_VARIANT_CNT) name += "+" + std::to_string(i / SAT_VARIANT_CNT);
    racers.push_back({name,
                      [cfg, variant, s, ask] {
                        set_thread_variant(variant);
                        SatSolver solver(s, cfg);
                        return std::optional<Answer>(ask(solver));
                      },
                      true});
  }
  return racers;
}

// Runs every racer on a thread of its own; the first answer wins and raises
// the flag the others' scopes watch. Every thread is joined before return.
Answer race(std::vector<Racer>& racers, std::string& winner) {
  std::atomic<bool> stop{false};
  std::mutex m;
  std::optional<Answer> result;
  std::exception_ptr error;
  int complete_left = 0;
  for (const Racer& r : racers) complete_left += r.complete;
  const StopScope* outer = StopScope::active();
  std::vector<std::thread> threads;
  threads.reserve(racers.size());
  for (size_t i = 0; i < racers.size(); ++i)
    threads.emplace_back([&, i] {
      StopScope scope(outer);
      scope.set_flag(&stop);
      std::optional<Answer> got;
      std::exception_ptr failed;
      try {
        got = racers[i].run();
      } catch (const Interrupted&) {
      } catch (...) {
        failed = std::current_exception();
      }
      set_thread_variant(SolverVariant());
      std::lock_guard<std::mutex> lock(m);
      if (got && !result) {
        result = std::move(got);
        winner = racers[i].name;
        stop = true;
      } else if (failed) {
        if (!error) error = failed;
        // With every complete racer failed, nobody else will answer.
        if (racers[i].complete && --complete_left == 0) stop = true;
      }
    });
  for (std::thread& t : threads) t.join();
  if (result) {
    result->stats.solver += (result->stats.solver.empty() ? "" : "; ") + std::string("portfolio won by ") + winner;
    return std::move(*result);
  }
  if (outer)
    if (const Interrupted::Why* why = outer->reason()) throw Interrupted(*why);
  if (error) std::rethrow_exception(error);
  throw std::runtime_error("no racer answered");
}

}  // namespace

std::string racer_names(Task task, int threads) {
  const AttackRelation none(0, {});
  std::vector<Racer> racers =
      make_racers(task, threads, SatConfig(), nullptr, [](Solver&) { return Answer(); }, 0, none);
  std::string out;
  for (const Racer& r : racers) out += (out.empty() ? "" : " ") + r.name;
  return out;
}

PortfolioSolver::PortfolioSolver(Semantics semantics, int threads, SatConfig base,
                                 std::unique_ptr<Solver> first)
    : semantics_(semantics), threads_(threads), base_(base), first_(std::move(first)) {}

Answer PortfolioSolver::extensions(const AttackRelation& ar, int max_cnt) {
  const Task task{max_cnt == 0 ? Problem::EE : Problem::SE, semantics_};
  std::vector<Racer> racers = make_racers(
      task, threads_, base_, first_.get(), [&ar, max_cnt](Solver& s) { return s.extensions(ar, max_cnt); },
      0, ar);
  return race(racers, winner_);
}

Answer PortfolioSolver::acceptance(const AttackRelation& ar, arg_t arg, bool sceptical) {
  const Task task{sceptical ? Problem::DS : Problem::DC, semantics_};
  std::vector<Racer> racers = make_racers(
      task, threads_, base_, first_.get(),
      [&ar, arg, sceptical](Solver& s) { return s.acceptance(ar, arg, sceptical); }, arg, ar);
  return race(racers, winner_);
}

AllAnswers PortfolioSolver::accepted(const AttackRelation& ar, bool sceptical) {
  winner_ = "first";
  if (first_) return first_->accepted(ar, sceptical);
  SatSolver solver(semantics_, base_);
  return solver.accepted(ar, sceptical);
}

Answer race_acceptance(const AttackRelation& ar, Semantics semantics, arg_t arg, bool sceptical,
                       int threads, SatConfig base) {
  PortfolioSolver p(semantics, threads, base, nullptr);
  return p.acceptance(ar, arg, sceptical);
}

}  // namespace tarvind
