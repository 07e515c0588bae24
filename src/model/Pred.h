// Prediction data read from a prediction file: three parallel arrays, entry i
// meant for the framework argument with identifier i (alignment by position).
#pragma once

#include <string>
#include <vector>

#include "model/AAF.h"

namespace tarvind {

struct Pred {
  std::vector<Argument> args;              // id = index of the accepted line
  std::vector<std::string> predictLabel;   // label field, verbatim
  std::vector<float> predProp;             // probability field
};

}  // namespace tarvind
