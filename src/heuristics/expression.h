// The expression language of "-H": prefix terms over the operators
// + - * / ^, numbers and heuristic keywords.
#pragma once

#include <iosfwd>
#include <memory>

#include "heuristics/heuristic.h"
#include "model/AAF.h"
#include "model/messages.h"

namespace tarvind {

// Reads one prefix term from `in` and builds it; nullptr when it cannot be
// built. Failures and arithmetic warnings go to `messages`, in the order they
// arise.
std::unique_ptr<Heuristic> parseHeuristic(const AAF& aaf, const AttackRelation& ar,
                                          std::istream& in, Messages& messages);

}  // namespace tarvind
