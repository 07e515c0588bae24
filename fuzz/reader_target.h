// The body of a framework reader's fuzz target: read the bytes, then check
// the model invariants and what the reader says about a bad attack. A new
// reader's target is one call of check_reader with it.
#pragma once

#include <optional>
#include <sstream>
#include <string>

#include "fuzz_support.h"

namespace fuzz {

// `read(aaf, in)` returns the first undeclared name an attack used, if any.
template <typename Read>
int check_reader(const uint8_t* data, size_t size, Read read) {
  std::istringstream in(text_of(data, size));
  AAF aaf;
  const std::optional<std::string> bad = read(aaf, in);
  check_framework(aaf);
  if (bad) {
    for (int a = 0; a < aaf.arg_count(); ++a) FUZZ_CHECK(aaf.name(a) != *bad);
  }
  return 0;
}

}  // namespace fuzz
