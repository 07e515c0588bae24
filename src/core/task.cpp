/*
 * Maps problems, semantics and engines to their table rows and names, and names back to values, by
 * linear scans of small constant tables. A lookup by value falls back to the first row, while a
 * lookup by name returns nothing on a miss. No state is kept, so calls may come in any order.
 */
#include "core/task.h"

namespace tarvind {

const ProblemRow& row_of(Problem p) {
  for (const ProblemRow& r : PROBLEMS)
    if (r.problem == p) return r;
  // The reference needs some row to bind to, so a value without one reads as EE.
  return PROBLEMS[0];
}

const SemanticsRow& row_of(Semantics s) {
  for (const SemanticsRow& r : SEMANTICS)
    if (r.semantics == s) return r;
  return SEMANTICS[0];
}

const char* name_of(Engine e) {
  for (const EngineRow& r : ENGINES)
    if (r.engine == e) return r.name;
  return ENGINES[0].name;
}

std::string name_of(const Task& t) {
  return std::string(name_of(t.problem)) + "-" + name_of(t.semantics);
}

std::optional<Problem> problem_named(std::string_view name) {
  for (const ProblemRow& r : PROBLEMS)
    if (name == r.name) return r.problem;
  return std::nullopt;
}

std::optional<Semantics> semantics_named(std::string_view name) {
  for (const SemanticsRow& r : SEMANTICS)
    if (name == r.name) return r.semantics;
  return std::nullopt;
}

std::optional<Engine> engine_named(std::string_view name) {
  for (const EngineRow& r : ENGINES)
    if (name == r.name) return r.engine;
  return std::nullopt;
}

bool is_query(Problem p) { return row_of(p).query; }

bool serves(Engine e, Semantics s) {
  const SemanticsRow& r = row_of(s);
  return e == Engine::SEARCH ? r.search : r.sat;
}

std::optional<Engine> sole_engine(Semantics s) {
  std::optional<Engine> only;
  for (const EngineRow& r : ENGINES) {
    if (!serves(r.engine, s)) continue;
    // A second match means there is a choice: CO, served by both, gives nothing, while SST gives
    // SAT.
    if (only) return std::nullopt;
    only = r.engine;
  }
  return only;
}

bool on_grounded_solver(const Task& t) {
  // The grounded extension is the least complete one, so it serves as SE-CO's extension and holds
  // exactly what DS-CO accepts.
  return t.semantics == Semantics::GR ||
         (t.semantics == Semantics::CO && (t.problem == Problem::DS || t.problem == Problem::SE));
}

std::string task_listing() {
  std::string out = "[";
  for (const Task& t : TASKS) {
    // The bracket already counts as one character, so only the first task goes without a comma.
    if (out.size() > 1) out += ',';
    out += name_of(t);
  }
  return out + "]";
}

std::string semantics_names() {
  std::string out;
  for (const SemanticsRow& r : SEMANTICS) {
    if (!out.empty()) out += ", ";
    out += r.name;
  }
  return out;
}

bool aba_serves(Semantics s) {
  for (const Semantics a : ABA_SEMANTICS)
    if (a == s) return true;
  return false;
}

std::string aba_task_listing() {
  std::string out = "[";
  for (const ProblemRow& p : PROBLEMS)
    for (const Semantics s : ABA_SEMANTICS) {
      if (out.size() > 1) out += ',';
      out += name_of(Task{p.problem, s});
    }
  return out + "]";
}

}  // namespace tarvind
