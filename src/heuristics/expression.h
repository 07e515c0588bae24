// The expression language of "-H": prefix terms over the operators
// + - * / ^, numbers and heuristic keywords.
#pragma once

#include <iosfwd>

#include "heuristics/heuristic.h"
#include "model/AAF.h"
#include "model/messages.h"

// Reads one prefix term from `in` and builds it; nullptr when it cannot be
// built. The caller owns the result. Failures and arithmetic warnings go to
// `messages`, in the order they arise.
Heuristic* parseHeuristic(AAF& aaf, AttackRelation& ar, std::istream& in, Messages& messages);
