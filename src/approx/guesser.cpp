#include "approx/guesser.h"

#include <cmath>
#include <cstring>

#include "approx/features.h"

namespace tarvind {

namespace {

struct TaskModel {
  const char* task;  // "DC-PR"
  float bias;
  float w[FEATURE_CNT];
};

#include "approx/model.inc"

}  // namespace

const char* model_origin() { return MODEL_ORIGIN; }

Guess guess(Task task, const float* features) {
  if (task.semantics == Semantics::ID) task.problem = Problem::DC;
  char name[8];
  std::snprintf(name, sizeof name, "%s-%s", name_of(task.problem), name_of(task.semantics));
  for (const TaskModel& m : MODELS) {
    if (std::strcmp(m.task, name) != 0) continue;
    double z = m.bias;
    for (int i = 0; i < FEATURE_CNT; ++i) z += double(m.w[i]) * features[i];
    Guess g;
    g.p = static_cast<float>(1.0 / (1.0 + std::exp(-z)));
    g.yes = g.p >= 0.5f;
    return g;
  }
  return Guess{};  // no model: the grounded baseline's NO
}

}  // namespace tarvind
