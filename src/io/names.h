// Name table: label -> id of its most recent declaration in an AAF. Open
// addressing over a flat array of 16-byte slots that hold short names
// themselves, so that a lookup costs one cache line, not three (slot, name
// end, name bytes); longer names are compared in the framework's name pool.
// The APX and TGF readers keep one while they read, the library's
// Framework while it is built by calls.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <new>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/AAF.h"

namespace tarvind {

// Asks for huge pages on the 2 MB blocks inside [p, p + bytes): room a
// reader reserved for a large list then faults in 512 times less often.
inline void prefer_huge_pages(const void* p, size_t bytes) {
  constexpr uintptr_t HUGE = uintptr_t{2} << 20;
  const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + HUGE - 1) & ~(HUGE - 1);
  const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(HUGE - 1);
  if (e > b) madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
}

// Room in aaf.atts for the attacks the rest of a seekable input can hold,
// each line taking at least `line_bytes`. Room reserved and never written
// costs address space only; growing by doubling would copy and fault the
// pages in twice. Under an address-space limit the room may be refused:
// then the list grows as it goes.
inline void reserve_attacks_for_rest(AAF& aaf, std::streambuf* sb, size_t line_bytes) {
  if (!sb) return;
  const auto here = sb->pubseekoff(0, std::ios::cur, std::ios::in);
  const auto last = here < 0 ? here : sb->pubseekoff(0, std::ios::end, std::ios::in);
  if (last < 0) return;
  sb->pubseekpos(here, std::ios::in);
  if (last <= here) return;
  try {
    aaf.atts.reserve(aaf.atts.size() + static_cast<size_t>(last - here) / line_bytes);
    prefer_huge_pages(aaf.atts.data(), aaf.atts.capacity() * sizeof(Attack));
  } catch (const std::bad_alloc&) {
  }
}

// A zeroed array of trivial T. From 2 MB on it is mapped apart and asks for
// huge pages, since random probes into a large table otherwise pay a page
// walk each (a third of the APX reader's time at 3M arguments).
template <class T>
class ZeroedArray {
 public:
  explicit ZeroedArray(size_t count) : n(count) {
    bytes = (n * sizeof(T) + HUGE - 1) / HUGE * HUGE;
    if (n * sizeof(T) >= HUGE) {
      void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (m != MAP_FAILED) {
        madvise(m, bytes, MADV_HUGEPAGE);
        p = static_cast<T*>(m);
        return;
      }
    }
    small.assign(n, T{});
    p = small.data();
  }
  ~ZeroedArray() {
    if (small.empty() && p) munmap(p, bytes);
  }
  ZeroedArray(const ZeroedArray&) = delete;
  ZeroedArray& operator=(const ZeroedArray&) = delete;
  void swap(ZeroedArray& o) noexcept {
    std::swap(p, o.p);
    std::swap(n, o.n);
    std::swap(bytes, o.bytes);
    small.swap(o.small);
    // a vector's buffer survives its swap; p still points into it
  }
  size_t size() const { return n; }
  T& operator[](size_t i) { return p[i]; }
  const T& operator[](size_t i) const { return p[i]; }
  T* begin() { return p; }
  T* end() { return p + n; }

 private:
  static constexpr size_t HUGE = size_t{2} << 20;
  T* p = nullptr;
  size_t n, bytes = 0;
  std::vector<T> small;
};

class NameTable {
 public:
  explicit NameTable(AAF& target) : aaf(target), indexed(target.arg_count()), slots(1024) {}

  static uint64_t hash(std::string_view s) {
    // Eight bytes a step, each step mixed by one multiplication.
    const uint64_t K = 0x9e3779b97f4a7c15ull;
    uint64_t h = s.size() * K;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * K;
      h ^= h >> 29;
    }
    if (i < s.size()) {
      uint64_t w = 0;
      std::memcpy(&w, s.data() + i, s.size() - i);
      h = (h ^ w) * K;
      h ^= h >> 29;
    }
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
  }

  void prefetch(uint64_t h) const { __builtin_prefetch(&slots[h & (slots.size() - 1)]); }

  // Declarations only append to the framework; the first lookup after them
  // puts them in the table in one pass, the table sized for all of them
  // (files declare their arguments first: the table is made once, at its
  // size, with no rehashing).
  void declare(std::string_view label) { aaf.add_arg(label); }

  // The id of exactly `label`, -1 when it was never declared.
  arg_t exact(std::string_view label) {
    settle();
    return lookup(label, hash(label));
  }

  // Exact name first; failing that, the name without surrounding blanks, tabs
  // and carriage returns, so "att(a, b)." means what its writer meant.
  arg_t find(std::string_view label) { return find(label, hash(label)); }
  arg_t find(std::string_view label, uint64_t h) {
    settle();
    arg_t id = lookup(label, h);
    if (id < 0) {
      const size_t b = label.find_first_not_of(" \t\r");
      if (b == std::string_view::npos) return -1;
      const size_t e = label.find_last_not_of(" \t\r");
      if (b == 0 && e + 1 == label.size()) return -1;
      const std::string_view t = label.substr(b, e - b + 1);
      id = lookup(t, hash(t));
    }
    return id;
  }

  // Appends the attack; on an unknown name returns it (the first one) instead.
  std::optional<std::string> attack(std::string_view from, std::string_view to) {
    return attack(from, hash(from), to, hash(to));
  }
  std::optional<std::string> attack(std::string_view from, uint64_t hf, std::string_view to, uint64_t ht) {
    const arg_t x = find(from, hf);
    if (x < 0) return std::string(from);
    const arg_t y = find(to, ht);
    if (y < 0) return std::string(to);
    aaf.atts.push_back(Attack{x, y});
    return std::nullopt;
  }

 private:
  static constexpr size_t INLINE = 11;
  struct Slot {
    uint32_t id1 = 0;  // id + 1; 0: empty
    uint8_t len = 0;   // the name's length when inline, else LONG
    char text[INLINE] = {};  // the name, or the low hash bits of a longer one
  };
  static constexpr uint8_t LONG = 0xff;
  static_assert(sizeof(Slot) == 16 && offsetof(Slot, text) == 5, "one slot: id, then 12 key bytes");

  static void fill(Slot& s, std::string_view label, uint64_t h) {
    const Key k = key_of(label, h);
    std::memcpy(&s.len, &k.a, 8);
    std::memcpy(reinterpret_cast<char*>(&s.len) + 8, &k.b, 4);
  }

  // A slot's bytes after the id: the length and the inline text, zero
  // padded, or LONG and the hash; equal keys are equal short names.
  struct Key {
    uint64_t a = 0;
    uint32_t b = 0;
  };
  static Key key_of(std::string_view label, uint64_t h) {
    char k[12] = {};
    if (label.size() <= INLINE) {
      k[0] = static_cast<char>(label.size());
      if (!label.empty()) std::memcpy(k + 1, label.data(), label.size());
    } else {
      k[0] = static_cast<char>(LONG);
      std::memcpy(k + 1, &h, sizeof h);
    }
    Key key;
    std::memcpy(&key.a, k, 8);
    std::memcpy(&key.b, k + 8, 4);
    return key;
  }
  static Key key_of(const Slot& s) {
    Key key;
    std::memcpy(&key.a, &s.len, 8);
    std::memcpy(&key.b, reinterpret_cast<const char*>(&s.len) + 8, 4);
    return key;
  }

  bool holds(const Slot& s, std::string_view label, const Key& k) const {
    const Key t = key_of(s);
    if (t.a != k.a || t.b != k.b) return false;
    return label.size() <= INLINE || aaf.name(s.id1 - 1) == label;
  }

  // The slot holding `label`, or the empty slot where it belongs.
  Slot& probe(std::string_view label, uint64_t h) {
    const Key k = key_of(label, h);
    const size_t mask = slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots[i];
      if (s.id1 == 0 || holds(s, label, k)) return s;
    }
  }

  arg_t lookup(std::string_view label, uint64_t h) const {
    const Key k = key_of(label, h);
    const size_t mask = slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (s.id1 == 0) return -1;
      if (holds(s, label, k)) return static_cast<arg_t>(s.id1 - 1);
    }
  }

  // The declarations since the last lookup into the table, in order, so
  // that a repeated name ends with its latest id; each slot is fetched a few
  // names ahead.
  void settle() {
    const arg_t n = aaf.arg_count();
    if (indexed == n) return;
    size_t size = slots.size();
    while (2 * (used + static_cast<size_t>(n - indexed) + 1) > size) size *= 2;
    if (size != slots.size()) grow(size);
    constexpr arg_t AHEAD = 8;
    uint64_t ring[AHEAD];
    const auto start = [&](arg_t id) {
      ring[id % AHEAD] = hash(aaf.name(id));
      prefetch(ring[id % AHEAD]);
    };
    for (arg_t id = indexed; id < n && id < indexed + AHEAD; ++id) start(id);
    for (arg_t id = indexed; id < n; ++id) {
      const uint64_t h = ring[id % AHEAD];
      if (id + AHEAD < n) start(id + AHEAD);
      const std::string_view label = aaf.name(id);
      Slot& s = probe(label, h);
      if (s.id1 == 0) {
        ++used;
        fill(s, label, h);
      }
      s.id1 = static_cast<uint32_t>(id) + 1;
    }
    indexed = n;
  }

  void grow(size_t size) {
    ZeroedArray<Slot> old(size);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& s : old) {
      if (s.id1 == 0) continue;
      // The slot alone gives the hash: the short name, or the long one's hash.
      uint64_t h;
      if (s.len == LONG) std::memcpy(&h, s.text, sizeof h);
      else h = hash(std::string_view(s.text, s.len));
      size_t i = h & mask;
      while (slots[i].id1 != 0) i = (i + 1) & mask;
      slots[i] = s;
    }
  }

  AAF& aaf;
  arg_t indexed;  // ids below this are in the table
  ZeroedArray<Slot> slots;  // power-of-two size, at most half full
  size_t used = 0;
};

}  // namespace tarvind
