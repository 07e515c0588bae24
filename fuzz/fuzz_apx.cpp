// APX reader: the model invariants, and the same names, attacks and
// undeclared name as the line-at-a-time reference.
#include <sstream>

#include "../tests/apx_reference.h"
#include "io/parser.h"
#include "reader_target.h"

using namespace tarvind;

// Hands the raw bytes to the shared reader check with parseAPX, then parses the same text again
// into a fresh AAF and compares that, field by field, with what the reference reader makes of it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::check_reader(data, size, parseAPX);
  const std::string text = fuzz::text_of(data, size);
  std::istringstream in(text);
  AAF aaf;
  const std::optional<std::string> bad = parseAPX(aaf, in);
  const apx_reference::Result want = apx_reference::read(text);
  FUZZ_CHECK(bad == want.undeclared);
  FUZZ_CHECK(static_cast<size_t>(aaf.arg_count()) == want.names.size());
  for (int a = 0; a < aaf.arg_count(); ++a) FUZZ_CHECK(aaf.name(a) == want.names[static_cast<size_t>(a)]);
  // Compared by position, so order and repeats must match too; equal sizes come first to keep the
  // indexing in range.
  FUZZ_CHECK(aaf.atts.size() == want.attacks.size());
  for (size_t i = 0; i < aaf.atts.size(); ++i)
    FUZZ_CHECK(aaf.atts[i].active == want.attacks[i].first && aaf.atts[i].passive == want.attacks[i].second);
  return 0;
}
