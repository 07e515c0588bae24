// The framework as a Graphviz digraph, for looking at a small framework and
// its result (`dot -Tsvg`). Returns the text; the driver prints it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/AAF.h"

namespace tarvind {

// One node per argument and one edge per attack, as read (repeats included).
// Nodes are named by position so that repeated or odd names stay apart; the
// label carries the name. Arguments of `extension` are filled, those of
// `grounded` get a double border; `extension` may be null (nothing filled).
std::string to_dot(const AAF& aaf, const std::vector<arg_t>* extension,
                   const std::vector<arg_t>& grounded);

// `text` as a dot quoted string, quotes included; safe for labels (backslash
// sequences such as \N or \n lose their meaning).
std::string dot_quote(std::string_view text);

}  // namespace tarvind
