// The guess for a question the exact means left open: per task, a small
// ensemble of regression trees (gradient boosting) over the argument's
// features (features.h), trained offline by bench/approx_train.py and
// compiled in from model.inc.
#pragma once

#include "core/task.h"

namespace tarvind {

struct Guess {
  bool yes = false;
  float p = 0;  // the model's probability of YES
};

// For an argument the grounded labelling leaves undecided; `features` is
// its row of the feature table. DS-ID is DC-ID (one ideal extension).
Guess guess(Task task, const float* features);

// The model's name and training line, for -d.
const char* model_origin();

}  // namespace tarvind
