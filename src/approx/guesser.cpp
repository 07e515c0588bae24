#include "approx/guesser.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "approx/features.h"

namespace tarvind {

namespace {

// A node of a regression tree: a split (x[feature] <= threshold goes to
// `left`, else to `right`) or, with feature -1, a leaf adding `value` to
// the log-odds.
struct TreeNode {
  short feature;
  float threshold;
  int left, right;
  float value;
};

// A task's model: the log-odds `bias`, plus the linear weights, plus the
// leaves its trees (roots in TREE_ROOTS[first_tree .. first_tree+trees))
// reach; YES from `cut` on (chosen on frameworks training did not see, so
// that the model leaves the grounded baseline's NO only where that pays).
struct TaskModel {
  const char* task;  // "DC-PR"
  float bias;
  float w[FEATURE_CNT];
  int first_tree, trees;
  float cut;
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
    for (int t = m.first_tree; t < m.first_tree + m.trees; ++t) {
      int n = TREE_ROOTS[t];
      while (TREE_NODES[n].feature >= 0)
        n = features[TREE_NODES[n].feature] <= TREE_NODES[n].threshold ? TREE_NODES[n].left : TREE_NODES[n].right;
      z += TREE_NODES[n].value;
    }
    Guess g;
    g.p = static_cast<float>(1.0 / (1.0 + std::exp(-z)));
    g.yes = z >= m.cut;
    return g;
  }
  return Guess{};  // no model: the grounded baseline's NO
}

}  // namespace tarvind
