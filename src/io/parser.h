// Readers of APX, TGF and prediction files. They write nothing; the only
// failure they hand back is an attack naming an undeclared argument, which
// the driver reports.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "model/AAF.h"
#include "model/Pred.h"

namespace tarvind {

// Both return the name (as read) of the first undeclared argument an attack
// refers to, and stop reading there; nothing otherwise.
std::optional<std::string> parseAPX(AAF& aaf, std::istream& in);
std::optional<std::string> parseTGF(AAF& aaf, std::istream& in);

void parsePred(Pred& pred, std::istream& in);

}  // namespace tarvind
