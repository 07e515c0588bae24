// i23 reader: on success the arguments are "1" to "N" in order; on a fault
// the message names its line.
#include <cstdlib>
#include <sstream>

#include "fuzz_support.h"
#include "io/i23.h"

using namespace tarvind;

namespace {

// A declared count beyond this is skipped: reading it is sound but costs
// time and memory in proportion to N, which would only slow the fuzzer down.
constexpr long long MAX_DECLARED = 1 << 14;

bool declares_too_many(const std::string& text) {
  for (size_t at = text.find("af"); at != std::string::npos; at = text.find("af", at + 1)) {
    const long long n = std::strtoll(text.c_str() + at + 2, nullptr, 10);
    if (n > MAX_DECLARED) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::text_of(data, size);
  if (declares_too_many(text)) return 0;
  std::istringstream in(text);
  AAF aaf;
  const auto fault = parseI23(aaf, in);
  fuzz::check_framework(aaf);
  if (fault) {
    FUZZ_CHECK(fault->rfind("line ", 0) == 0);
  } else {
    for (int i = 0; i < aaf.arg_count(); ++i)
      FUZZ_CHECK(aaf.name(i) == std::to_string(i + 1));
  }
  return 0;
}
