// Reader of the ICCMA 2023 framework format: a "p af N" line, then one "i j"
// line per attack (i attacks j, both 1 to N), with "#" comment lines and blank
// lines anywhere. Arguments are named "1" to "N" in that order. Unlike the APX
// and TGF readers it is strict: the first fault ends the read, since a solver
// that guesses at a competition file answers a question nobody asked.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "model/AAF.h"

namespace tarvind {

// Nothing when the whole input is in the language; otherwise "line L: fault"
// for the first fault, and `aaf` holds what was read before it.
std::optional<std::string> parseI23(AAF& aaf, std::istream& in);

}  // namespace tarvind
