// The runs of --approx (an answer line by the deadline), --approx-features
// (the guesser's table, for training) and the checks of --threads.
#pragma once

#include "app/options.h"
#include "model/AAF.h"

namespace tarvind {

// Whether the run options fit the task; false when the run must end
// (message written). Before the framework is read.
bool run_options_fit(const Options& o);

// DC or DS of the argument `item` by o.approx_seconds after reading: the
// answer line alone; with -d, a line on stderr says whether it is exact and
// from what. A watchdog answers with the best so far should the engine
// outlast the budget.
bool run_approx(const Options& o, const AAF& aaf, const AttackRelation& ar, int item);

// One line per argument: its name, grounded label, features and, for a DC
// or DS task, the model's probability of YES and its guess (whatever the
// exact rules say).
bool print_features(const Options& o, const AAF& aaf, const AttackRelation& ar);

}  // namespace tarvind
