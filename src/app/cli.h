// Text helpers of the command line: reading option values, and (from io/)
// making names safe to quote in failure lines.
#pragma once

#include <cstddef>
#include <string>

#include "io/quote.h"

namespace tarvind {

// The leading decimal number of `text` (after blanks): digits with an
// optional sign, point and exponent. Anything else ("inf", the "x1" of
// "0x1") is not read; no number at all gives 0.
float leading_decimal(const std::string& text);

}  // namespace tarvind
