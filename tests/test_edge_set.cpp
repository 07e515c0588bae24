// The dynamic engine's attack set against std::set under random inserts and
// erases, keys 0 and large ones included, through growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

#include "dynamic/edge_set.h"

namespace tarvind {
namespace {

TEST(EdgeSet, AgreesWithStdSet) {
  std::mt19937_64 rng(7);
  for (const int range : {8, 300, 100000}) {
    EdgeSet s;
    std::set<std::uint64_t> ref;
    for (int step = 0; step < 200000; ++step) {
      const std::uint64_t from = rng() % range, to = rng() % range;
      const std::uint64_t k = from << 32 | to;
      switch (rng() % 3) {
        case 0: ASSERT_EQ(s.insert(k), ref.insert(k).second); break;
        case 1: ASSERT_EQ(s.erase(k), ref.erase(k)); break;
        default: ASSERT_EQ(s.count(k), ref.count(k));
      }
      ASSERT_EQ(s.size(), ref.size());
    }
    for (const std::uint64_t k : ref) ASSERT_EQ(s.count(k), 1u);
    s.reserve(4 * ref.size());  // rehashing keeps every key
    for (const std::uint64_t k : ref) ASSERT_EQ(s.count(k), 1u);
  }
}

}  // namespace
}  // namespace tarvind
