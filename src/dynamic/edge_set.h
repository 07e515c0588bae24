// The attacks present, as 64-bit keys in one open-addressing array (linear
// probing, at most half full, backward-shift deletion): a few bytes per
// attack and one cache line per lookup, where a node-based set allocates
// per attack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvind {

class EdgeSet {
 public:
  // The key of an attack between two non-negative ids.
  static std::uint64_t key(int from, int to) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32 | static_cast<std::uint32_t>(to);
  }
  std::size_t size() const { return used; }
  std::size_t count(std::uint64_t k) const { return find(k + 1) != NONE; }
  // False when it was there already.
  bool insert(std::uint64_t k) {
    if (2 * (used + 1) > cells.size()) resize(cells.empty() ? 64 : 2 * cells.size());
    const std::uint64_t v = k + 1;
    std::size_t i = home(v);
    for (; cells[i] != 0; i = (i + 1) & mask())
      if (cells[i] == v) return false;
    cells[i] = v;
    ++used;
    return true;
  }
  // The number erased, 0 or 1.
  std::size_t erase(std::uint64_t k) {
    std::size_t i = find(k + 1);
    if (i == NONE) return 0;
    // Later entries of the run move back into the hole when their home lies
    // at or before it, so that every lookup still finds them.
    for (std::size_t j = (i + 1) & mask(); cells[j] != 0; j = (j + 1) & mask()) {
      const std::size_t h = home(cells[j]);
      const bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (!between) {
        cells[i] = cells[j];
        i = j;
      }
    }
    cells[i] = 0;
    --used;
    return 1;
  }
  void reserve(std::size_t n) {
    std::size_t want = 64;
    while (want < 2 * n) want *= 2;
    if (want > cells.size()) resize(want);
  }

 private:
  static constexpr std::size_t NONE = ~std::size_t{0};
  std::size_t mask() const { return cells.size() - 1; }
  std::size_t home(std::uint64_t v) const {
    return static_cast<std::size_t>((v * 0x9e3779b97f4a7c15ull) >> 20) & mask();
  }
  std::size_t find(std::uint64_t v) const {
    if (cells.empty()) return NONE;
    for (std::size_t i = home(v); cells[i] != 0; i = (i + 1) & mask())
      if (cells[i] == v) return i;
    return NONE;
  }
  void resize(std::size_t n) {
    std::vector<std::uint64_t> old(n, 0);
    old.swap(cells);
    for (const std::uint64_t v : old)
      if (v != 0) {
        std::size_t i = home(v);
        while (cells[i] != 0) i = (i + 1) & mask();
        cells[i] = v;
      }
  }

  std::vector<std::uint64_t> cells;  // key + 1; 0: empty
  std::size_t used = 0;
};

}  // namespace tarvind
