// Reader of the ICCMA flat ABA format: a "p aba N" line, then "a x" (atom x
// is an assumption), "c x y" (the contrary of assumption x is atom y) and
// "r h b1 ... bk" (a rule, the body possibly empty) lines, with "#" comment
// lines and blank lines anywhere; atoms are 1 to N. Strict like the i23
// reader: the first fault ends the read.
//
// Order: a "c x y" line needs "a x" on an earlier line, as the competition
// files list assumptions first. A rule may come before or after the
// declarations, but an atom that heads a rule is never an assumption: the
// fault is at the rule when "a h" came first, at the "a h" line otherwise.
// Declaring an assumption twice or giving one two contraries is a fault; a
// repeated rule, an atom no rule derives and an assumption without a
// contrary (never attacked) are not.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "model/aba.h"

namespace tarvind {

// Nothing when the whole input is in the language; otherwise "line L: fault"
// for the first fault, with `aba` holding what was read before it.
std::optional<std::string> parseABA(ABAF& aba, std::istream& in);

}  // namespace tarvind
