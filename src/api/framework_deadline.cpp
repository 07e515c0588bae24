// The C++ face's answers by a deadline: the framework's arguments and
// attacks as a fixed attack index, answered by approx/'s deadline logic
// (with the portfolio when threads() > 1).
#include <unordered_map>

#include "api/common.h"
#include "approx/deadline.h"

namespace tarvind {

namespace {

DeadlineVerdict by_deadline(const Framework& f, const std::string& argument, Sem sem, bool sceptical,
                            double deadline, int threads) {
  const Semantics s = engine_semantics(sem);
  if (s == Semantics::AD) throw Error("a deadline answer needs CO, PR, ST, SST, STG, ID or GR");
  if (!(deadline > 0) || deadline > 1e6) throw Error("the deadline is a number of seconds above 0");
  const auto started = StopClock::now();
  const std::vector<std::string> names = f.arguments();
  std::unordered_map<std::string, arg_t> id;
  id.reserve(names.size());
  for (const std::string& n : names) id.emplace(n, static_cast<arg_t>(id.size()));
  const auto it = id.find(argument);
  if (it == id.end()) throw Error("no argument " + in_quotes(argument));
  std::vector<std::pair<arg_t, arg_t>> atts;
  for (const auto& [from, to] : f.attacks()) atts.emplace_back(id.at(from), id.at(to));
  const AttackRelation ar(static_cast<int>(names.size()), atts);
  ApproxConfig cfg;
  // The budget counts from the call, building the index included.
  cfg.seconds = deadline - std::chrono::duration<double>(StopClock::now() - started).count();
  if (cfg.seconds < 1e-3) cfg.seconds = 1e-3;
  cfg.threads = threads;
  const ApproxAnswer a =
      answer_by_deadline(ar, Task{sceptical ? Problem::DS : Problem::DC, s}, it->second, cfg);
  return DeadlineVerdict{a.yes, a.exact, a.describe()};
}

}  // namespace

DeadlineVerdict Framework::credulous_by(const std::string& argument, Sem sem, double deadline) {
  return by_deadline(*this, argument, sem, false, deadline, threads_);
}

DeadlineVerdict Framework::sceptical_by(const std::string& argument, Sem sem, double deadline) {
  return by_deadline(*this, argument, sem, true, deadline, threads_);
}

void Framework::set_threads(int count) {
  if (count < 1 || count > 256) throw Error("a thread count from 1 to 256");
  threads_ = count;
}

}  // namespace tarvind
