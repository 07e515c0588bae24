// Text from the input made safe to quote in a failure line.
#pragma once

#include <cstddef>
#include <string>

namespace tarvind {

// `text` in double quotes for a failure line: cut after `max_bytes` bytes
// with "...", and every byte below 0x20 other than tab, and 0x7f, written as
// \xHH so nothing reaches the terminal as a control sequence.
std::string quoted_name(const std::string& text, std::size_t max_bytes = 200);

// Only the control bytes of `text` escaped as in quoted_name(); nothing cut.
std::string printable(const std::string& text);

}  // namespace tarvind
