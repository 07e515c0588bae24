// The DRAT checker's soundness: the input is a small formula, then '|',
// then a text proof. Whenever the checker accepts the proof, no assignment
// of the formula's variables satisfies it; and the verdict is the same
// whether the proof comes whole or cut in two at any point.
#include <cstdlib>
#include <string>
#include <vector>

#include "check/drat.h"
#include "fuzz_support.h"

namespace {

constexpr int VARS = 6;
constexpr size_t MAX_CLAUSES = 40;

// Numbers before the '|', each folded onto the variables 1..VARS with its
// sign kept; 0 closes a clause.
std::vector<int> formula_of(const std::string& text) {
  std::vector<int> f;
  size_t clauses = 0;
  const char* p = text.c_str();
  while (*p && clauses < MAX_CLAUSES) {
    char* after = nullptr;
    const long x = std::strtol(p, &after, 10);
    if (after == p) {
      ++p;
      continue;
    }
    p = after;
    if (x == 0) {
      f.push_back(0);
      ++clauses;
    } else {
      const int v = 1 + static_cast<int>((x < 0 ? -(x + 1) : x - 1) % VARS);
      f.push_back(x < 0 ? -v : v);
    }
  }
  if (!f.empty() && f.back() != 0) f.push_back(0);
  return f;
}

bool satisfiable(const std::vector<int>& f) {
  for (unsigned m = 0; m < (1u << VARS); ++m) {
    bool all = true, sat = false;
    for (int l : f) {
      if (l == 0) {
        all = all && sat;
        sat = false;
        continue;
      }
      sat = sat || (l > 0) == (((m >> (std::abs(l) - 1)) & 1) != 0);
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::text_of(data, size);
  const size_t bar = text.find('|');
  if (bar == std::string::npos) return 0;
  const std::vector<int> formula = formula_of(text.substr(0, bar));
  const std::string proof = text.substr(bar + 1);
  const DratVerdict whole = check_drat(VARS, formula, proof);
  if (whole.ok) FUZZ_CHECK(!satisfiable(formula));
  FUZZ_CHECK(whole.ok == whole.why.empty());
  // Cut where the input's length says, so that every cut gets its turn.
  const size_t cut = proof.empty() ? 0 : size % (proof.size() + 1);
  DratCheck pieces(VARS, formula);
  if (pieces.feed(proof.data(), cut)) pieces.feed(proof.data() + cut, proof.size() - cut);
  const DratVerdict split = pieces.finish();
  FUZZ_CHECK(split.ok == whole.ok && split.why == whole.why);
  return 0;
}
