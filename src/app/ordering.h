// The labelling search's ordering: "-H", the built-in expressions or the
// prediction orderings, sorted and listed.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "heuristics/heuristic.h"
#include "model/AAF.h"
#include "model/Pred.h"
#include "model/collector.h"

namespace tarvind {

// Builds, sorts and lists the heuristic (stdout on APX/TGF input; stderr
// and only with -d on i23 input); nullptr (message written) when none can
// be built.
std::unique_ptr<Heuristic> build_heuristic(const Options& o, const AAF& aaf, const AttackRelation& ar,
                                           const Pred& pred, const std::string& predicted_label,
                                           const extension_t& grounded);

}  // namespace tarvind
