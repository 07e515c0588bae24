// ABA reader: a fault names its line; a framework read whole keeps its
// invariants (contraries only on assumptions and within range, no rule
// heads an assumption, bodies within range), and derivation stays within
// the atoms and closed under the rules.
#include <cstdlib>
#include <sstream>
#include <vector>

#include "fuzz_support.h"
#include "io/aba.h"
#include "model/aba.h"

using namespace tarvind;

namespace {

// A declared count beyond this is skipped: sound to read, but it costs
// time and memory in proportion to N and only slows the fuzzer down.
constexpr long long MAX_DECLARED = 1 << 14;

bool declares_too_many(const std::string& text) {
  for (size_t at = text.find("aba"); at != std::string::npos; at = text.find("aba", at + 1)) {
    const long long n = std::strtoll(text.c_str() + at + 3, nullptr, 10);
    if (n > MAX_DECLARED) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::text_of(data, size);
  if (declares_too_many(text)) return 0;
  std::istringstream in(text);
  ABAF aba;
  const auto fault = parseABA(aba, in);
  if (fault) {
    FUZZ_CHECK(fault->rfind("line ", 0) == 0);
    return 0;
  }
  const int n = aba.atom_cnt();
  for (atom_t a = 0; a < n; ++a) {
    const atom_t c = aba.contrary(a);
    FUZZ_CHECK(c == -1 || (aba.is_assumption(a) && c >= 0 && c < n));
  }
  for (int r = 0; r < aba.rule_cnt(); ++r) {
    FUZZ_CHECK(aba.head(r) >= 0 && aba.head(r) < n && !aba.is_assumption(aba.head(r)));
    for (const atom_t* b = aba.body_begin(r); b != aba.body_end(r); ++b) FUZZ_CHECK(*b >= 0 && *b < n);
  }
  // Th(all assumptions): holds them, and every rule whose body it holds has
  // its head in it.
  std::vector<char> in_set(n, 0), derived;
  for (atom_t a = 0; a < n; ++a) in_set[a] = aba.is_assumption(a);
  AbaDerivation th(aba);
  th.derive(in_set, derived);
  FUZZ_CHECK(static_cast<int>(derived.size()) == n);
  for (atom_t a = 0; a < n; ++a)
    if (in_set[a]) FUZZ_CHECK(derived[a]);
  for (int r = 0; r < aba.rule_cnt(); ++r) {
    bool body = true;
    for (const atom_t* b = aba.body_begin(r); b != aba.body_end(r); ++b) body = body && derived[*b];
    if (body) FUZZ_CHECK(derived[aba.head(r)]);
  }
  return 0;
}
