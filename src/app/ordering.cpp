#include "app/ordering.h"

#include <iostream>
#include <sstream>

#include "app/output.h"
#include "heuristics/expression.h"
#include "heuristics/heuristic_mlPred.h"

namespace tarvind {

namespace {

const char* const STABLE_DEFAULT = "+ * scc 1000 + / + outdeg 1 + indeg 1 /  +  outpath inpath 1000";
const char* const GENERAL_DEFAULT = "+ * scc 1000 * -1 * outpath inpath";

using HeuristicPtr = std::unique_ptr<Heuristic>;

HeuristicPtr parse_expression(const AAF& aaf, const AttackRelation& ar, const std::string& text,
                              Messages& messages) {
  std::stringstream in(text);
  return parseHeuristic(aaf, ar, in, messages);
}

// Whichever of "-H", the built-in defaults and the prediction orderings
// applies; nullptr when none can be built. What building said goes to
// `messages`.
HeuristicPtr choose_heuristic(const Options& o, const AAF& aaf, const AttackRelation& ar,
                              const Pred& pred, const std::string& predicted_label,
                              const extension_t& grounded, Messages& messages) {
  const std::string default_expr = o.is(Semantics::ST) ? STABLE_DEFAULT : GENERAL_DEFAULT;
  auto parse_default = [&] { return parse_expression(aaf, ar, default_expr, messages); };
  if (!o.heuristic.empty()) return parse_expression(aaf, ar, o.heuristic, messages);
  if (o.pred_path.empty()) return parse_default();
  if (!o.is(Problem::DC)) return nullptr;

  auto built = [&](HeuristicPtr h) {
    messages.append(h->notes);
    return h;
  };
  auto pred_yes = [&]() -> HeuristicPtr {
    HeuristicPtr h = built(std::make_unique<MLPredHeuristic>(aaf, pred, o.item, o.threshold));
    if (!h->isEmpty()) return h;
    return parse_default();
  };
  auto pred_no = [&]() -> HeuristicPtr {
    if (grounded.empty()) return parse_default();
    return built(std::make_unique<MLPredOrder>(aaf, pred));
  };
  switch (o.pred_mode) {
    case PredMode::ML_PRED_YES: return pred_yes();
    case PredMode::ML_PRED_NO: return pred_no();
    case PredMode::ML_PRED: return predicted_label == "YES" ? pred_yes() : pred_no();
    case PredMode::NONE:
    case PredMode::ORDER: break;
  }
  return built(std::make_unique<MLPredOrder>(aaf, pred));
}

void sort_heuristic(const Options& o, Heuristic& h, const std::string& predicted_label,
                    const extension_t& grounded) {
  const bool ascending =
      !grounded.empty() && ((o.pred_mode == PredMode::ML_PRED && predicted_label != "YES") ||
                            o.pred_mode == PredMode::ML_PRED_NO);
  if (ascending)
    h.sortAscending(0);
  else
    h.sort(0);
}

}  // namespace

HeuristicPtr build_heuristic(const Options& o, const AAF& aaf, const AttackRelation& ar,
                             const Pred& pred, const std::string& predicted_label,
                             const extension_t& grounded) {
  Messages messages;
  HeuristicPtr h = choose_heuristic(o, aaf, ar, pred, predicted_label, grounded, messages);
  // On i23 input standard output holds only the answer, so the building
  // warnings go to standard error there.
  print_messages(messages, o.iccma23(), true);
  if (!h) {
    fail("heuristic could not be parsed");
    return nullptr;
  }
  if (o.debug_text == "2")
    std::cerr << *h << '\n' << '[' << h->get_min_val() << ", " << h->get_max_val() << "]\n";
  sort_heuristic(o, *h, predicted_label, grounded);
  if (o.dot) return h;  // the picture stands alone
  // One flush for the whole listing, so it precedes later stderr lines when
  // both streams go to one file.
  if (!o.iccma23())
    std::cout << h->printOrder(aaf) << std::flush;
  else if (o.debug())
    std::cerr << h->printOrder(aaf);
  return h;
}

}  // namespace tarvind
