// Prediction reader, and the prediction orderings built from what it read on
// a fixed framework.
#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "heuristics/heuristic_mlPred.h"
#include "io/parser.h"

using namespace tarvind;

// Parses the bytes into a Pred whose three lists must run in parallel, then builds several
// orderings from it over the small framework and checks that each non-empty one stays a
// permutation through both sorts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(fuzz::text_of(data, size));
  Pred pred;
  parsePred(pred, in);
  FUZZ_CHECK(pred.args.size() == pred.predictLabel.size());
  FUZZ_CHECK(pred.args.size() == pred.predProp.size());
  for (size_t i = 0; i < pred.args.size(); ++i) {
    FUZZ_CHECK(pred.args[i].id == static_cast<int>(i));
    FUZZ_CHECK(pred.args[i].label.find(',') == std::string::npos);
    FUZZ_CHECK(pred.predictLabel[i].find(',') == std::string::npos);
  }

  AAF aaf = fuzz::small_framework();
  const int n = aaf.arg_count();
  // The first byte also belongs to the parsed text. It selects 0, 0.25, 0.5 or 0.75: byte 7 gives
  // 3 * 0.25 = 0.75.
  const float threshold = size > 0 ? (data[0] % 4) * 0.25f : 0.35f;
  std::unique_ptr<Heuristic> built[] = {
      std::make_unique<MLPredHeuristic>(aaf, pred, "a", threshold),
      std::make_unique<MLPredHeuristic>(aaf, pred, "zz", 0.0f),  // an item not in the framework
      std::make_unique<MLPredOrder>(aaf, pred),
      std::make_unique<MLPredHeuristicDyn>(aaf, pred, "c"),
      std::make_unique<MLPredHeuristic2>(aaf, pred, "d"),
  };
  for (auto& h : built) {
    // An empty ordering has no entry for each of the n arguments, so the permutation check would
    // abort on it.
    if (h->isEmpty()) continue;
    fuzz::check_permutation(*h, n);
    h->sort(0);
    fuzz::check_permutation(*h, n);
    h->sortAscending(0);
    fuzz::check_permutation(*h, n);
    (void)h->printOrder(aaf);
  }
  return 0;
}
