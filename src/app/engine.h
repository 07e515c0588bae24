// Which engine answers a task, and the solver it answers with.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "core/solver.h"
#include "heuristics/heuristic.h"
#include "model/AAF.h"
#include "model/Pred.h"
#include "model/collector.h"

namespace tarvind {

// --engine, else the default for the task; nothing when the run must end
// (message written). The ordering and prediction options belong to the
// labelling search.
std::optional<Engine> choose_engine(const Options& o);

// The solver of the task on `engine`; the labelling search's heuristic is
// built, listed and kept in `heuristic`. nullptr when the run must end
// (message written).
std::unique_ptr<Solver> make_solver(Engine engine, const Options& o, const AAF& aaf, const AttackRelation& ar,
                                    const Pred& pred, const std::string& predicted_label,
                                    const extension_t& grounded,
                                    std::unique_ptr<Heuristic>& heuristic);

}  // namespace tarvind
