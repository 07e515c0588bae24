// Tasks as values: a problem and a semantics, named once in the tables
// below. `--problems`, the help text and both engines' dispatch read these
// tables; README.md says what else a new semantics takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvind {

enum class Problem { EE, SE, DC, DS };
enum class Semantics { CO, PR, ST, GR, SST, STG, ID, AD };
enum class Engine { SEARCH, SAT };
// The clauses an encoding, instance or check is built on, each base
// adding to the one before it.
enum class Base { CONFLICT_FREE, ADMISSIBLE, COMPLETE, STABLE };

struct Task {
  Problem problem;
  Semantics semantics;
};

struct ProblemRow {
  Problem problem;
  const char* name;
  bool query;  // asks about the argument named with -a
};

struct SemanticsRow {
  Semantics semantics;
  const char* name;
  bool search;  // the labelling search computes it
  bool sat;     // the SAT engine computes it
};

struct EngineRow {
  Engine engine;
  const char* name;
};

inline constexpr ProblemRow PROBLEMS[] = {
    {Problem::EE, "EE", false},
    {Problem::SE, "SE", false},
    {Problem::DC, "DC", true},
    {Problem::DS, "DS", true},
};

inline constexpr SemanticsRow SEMANTICS[] = {
    {Semantics::CO, "CO", true, true},    {Semantics::PR, "PR", true, true},
    {Semantics::ST, "ST", true, true},    {Semantics::GR, "GR", true, true},
    {Semantics::SST, "SST", false, true}, {Semantics::STG, "STG", false, true},
    {Semantics::ID, "ID", false, true},   {Semantics::AD, "AD", false, true},
};

inline constexpr EngineRow ENGINES[] = {
    {Engine::SAT, "sat"},
    {Engine::SEARCH, "search"},
};

// Every task, in the order `--problems` lists them (scripts read that line).
inline constexpr Task TASKS[] = {
    {Problem::EE, Semantics::ST},  {Problem::EE, Semantics::CO},  {Problem::EE, Semantics::PR},
    {Problem::SE, Semantics::ST},  {Problem::SE, Semantics::CO},  {Problem::SE, Semantics::PR},
    {Problem::SE, Semantics::GR},  {Problem::DC, Semantics::ST},  {Problem::DC, Semantics::CO},
    {Problem::DC, Semantics::PR},  {Problem::DC, Semantics::GR},  {Problem::DS, Semantics::ST},
    {Problem::DS, Semantics::CO},  {Problem::DS, Semantics::PR},  {Problem::EE, Semantics::GR},
    {Problem::DS, Semantics::GR},  {Problem::EE, Semantics::SST}, {Problem::SE, Semantics::SST},
    {Problem::DC, Semantics::SST}, {Problem::DS, Semantics::SST}, {Problem::EE, Semantics::STG},
    {Problem::SE, Semantics::STG}, {Problem::DC, Semantics::STG}, {Problem::DS, Semantics::STG},
    {Problem::EE, Semantics::ID},  {Problem::SE, Semantics::ID},  {Problem::DC, Semantics::ID},
    {Problem::DS, Semantics::ID},  {Problem::EE, Semantics::AD},  {Problem::SE, Semantics::AD},
    {Problem::DC, Semantics::AD},  {Problem::DS, Semantics::AD},
};

const ProblemRow& row_of(Problem p);
const SemanticsRow& row_of(Semantics s);
inline const char* name_of(Problem p) { return row_of(p).name; }
inline const char* name_of(Semantics s) { return row_of(s).name; }
const char* name_of(Engine e);
std::string name_of(const Task& t);  // "DC-PR"

// Table lookups by exact name; nothing when no row has it.
std::optional<Problem> problem_named(std::string_view name);
std::optional<Semantics> semantics_named(std::string_view name);
std::optional<Engine> engine_named(std::string_view name);

bool is_query(Problem p);
bool serves(Engine e, Semantics s);
// The one engine that computes `s`, when only one does.
std::optional<Engine> sole_engine(Semantics s);
// GR, and SE and DS under CO, are answered by the grounded computation
// whatever the engine.
bool on_grounded_solver(const Task& t);

// "[EE-ST,EE-CO,...]", the --problems line without its line end.
std::string task_listing();
// "CO, PR, ST, GR, SST, STG, ID, AD": the semantics names for help texts.
std::string semantics_names();

// Flat ABA input: every problem under these semantics, on the SAT engine.
inline constexpr Semantics ABA_SEMANTICS[] = {Semantics::AD, Semantics::CO, Semantics::PR, Semantics::ST,
                                              Semantics::GR};
bool aba_serves(Semantics s);
// "[EE-AD,EE-CO,...]", the ABA tasks problem by problem (--problems aba).
std::string aba_task_listing();

}  // namespace tarvind
