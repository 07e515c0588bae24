// Text helpers of the command line: reading option values and making names
// safe to quote in failure lines.
#pragma once

#include <cstddef>
#include <string>

// The reader a "-fo" value selects, in any letter case: "apx", "tgf" or
// "i23"; nullptr for anything else.
const char* reader_for_format(const std::string& value);

// The leading decimal number of `text` (after blanks): digits with an
// optional sign, point and exponent. Anything else ("inf", the "x1" of
// "0x1") is not read; no number at all gives 0.
float leading_decimal(const std::string& text);

// `text` in double quotes for a failure line: cut after `max_bytes` bytes
// with "...", and every byte below 0x20 other than tab, and 0x7f, written as
// \xHH so nothing reaches the terminal as a control sequence.
std::string quoted_name(const std::string& text, std::size_t max_bytes = 200);

// Only the control bytes of `text` escaped as in quoted_name(); nothing cut.
std::string printable(const std::string& text);
