// Name table: label -> id of its most recent declaration in an AAF. Open
// addressing over a flat array of 16-byte slots that hold short names
// themselves, so that a lookup costs one cache line, not three (slot, name
// end, name bytes); longer names are compared in the framework's name pool.
// A reader that scans names a word at a time builds their keys and hashes
// from those words (short_key), and hands them in.
// The APX and TGF readers keep one while they read, the library's
// Framework while it is built by calls.
#pragma once

#include <sys/mman.h>

#include <algorithm>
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

// Eight bytes from p as a little-endian word on every host, so that a
// word's low byte is the first of them.
inline uint64_t load_le(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

class NameTable {
 public:
  explicit NameTable(AAF& target) : aaf(target), indexed(target.arg_count()), slots(1024) {}

  // A slot's 12 bytes after the id: a name of up to INLINE bytes is its
  // bytes, zero padded, and its length (equal keys are equal names); a
  // longer one is its hash and LONG, its bytes compared in the pool.
  static constexpr size_t INLINE = 11;
  struct Key {
    uint64_t a = 0;  // name bytes 0-7, or the hash
    uint32_t b = 0;  // low byte: the length or LONG; then name bytes 8-10
  };

  // The key of a name of `len` <= INLINE bytes whose first 16 bytes (any
  // bytes past the name) are w0 and w1 (load_le).
  static Key short_key(uint64_t w0, uint64_t w1, size_t len) {
    return Key{w0 & FIRST[len], static_cast<uint32_t>(len | (w1 & SECOND[len]) << 8)};
  }
  static Key long_key(uint64_t h) { return Key{h, LONG}; }
  // A short name's hash is its key's, mixed.
  static uint64_t mix(const Key& k) {
    uint64_t h = (k.a ^ k.b * 0x9e3779b97f4a7c15ull) * 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 29);
  }
  static uint64_t long_hash(std::string_view s) {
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
  static uint64_t hash(std::string_view s) {
    return s.size() <= INLINE ? mix(key_of(s, 0)) : long_hash(s);
  }
  // `h` is hash(label); a short name's key needs none.
  static Key key_of(std::string_view label, uint64_t h) {
    if (label.size() > INLINE) return long_key(h);
    char k[16] = {};
    if (!label.empty()) std::memcpy(k, label.data(), label.size());
    return short_key(load_le(k), load_le(k + 8), label.size());
  }

  void prefetch(uint64_t h) const { __builtin_prefetch(&slots[home(h)]); }

  // Declarations only append to the framework; the first lookup after them
  // puts them in the table in one pass, the table sized for all of them
  // (files declare their arguments first: the table is made once, at its
  // size, with no rehashing). That pass hashes each name, once.
  void declare(std::string_view label) { aaf.add_arg(label); }

  // The id of exactly `label`, -1 when it was never declared.
  arg_t exact(std::string_view label) {
    settle();
    const uint64_t h = hash(label);
    return lookup(label, key_of(label, h), h);
  }

  // Exact name first; failing that, the name without surrounding blanks, tabs
  // and carriage returns, so "att(a, b)." means what its writer meant.
  arg_t find(std::string_view label) { return find(label, hash(label)); }
  arg_t find(std::string_view label, uint64_t h) {
    settle();
    return find_settled(label, key_of(label, h), h);
  }
  // The same with the key at hand, once settle() has run since the last
  // declaration.
  arg_t find_settled(std::string_view label, const Key& k, uint64_t h) const {
    const arg_t id = lookup(label, k, h);
    return id >= 0 ? id : trimmed(label);
  }

  // Appends the attack; on an unknown name returns it (the first one) instead.
  std::optional<std::string> attack(std::string_view from, std::string_view to) {
    const arg_t x = find(from);
    if (x < 0) return std::string(from);
    const arg_t y = find(to);
    if (y < 0) return std::string(to);
    aaf.atts.push_back(Attack{x, y});
    return std::nullopt;
  }

  // The declarations since the last lookup into the table, in order, so
  // that a repeated name ends with its latest id; each name is keyed and
  // its slot fetched a few names ahead.
  void settle() {
    const arg_t n = aaf.arg_count();
    if (indexed == n) return;
    const size_t fresh = static_cast<size_t>(n - indexed);
    // Made once at its size when the names come at once; by doubling when
    // they come a few at a time between lookups.
    const size_t need = 2 * (used + fresh + 1);
    if (need > slots.size()) grow(std::max(need, 2 * slots.size()));
    constexpr size_t AHEAD = 32;  // 16 and 48 did as well or worse at 3.2M names
    struct Ahead {
      Key k;
      uint64_t h;
    } ahead[AHEAD];
    // A short name with 16 bytes of the pool from its start is keyed from
    // the pool's words in place.
    const std::string_view last = aaf.name(n - 1);
    const char* const pool_end = last.data() + last.size();
    const auto start = [&](size_t i) __attribute__((always_inline)) {
      const std::string_view label = aaf.name(indexed + static_cast<arg_t>(i));
      Ahead& a = ahead[i % AHEAD];
      if (label.size() <= INLINE && pool_end - label.data() >= 16) {
        a.k = short_key(load_le(label.data()), load_le(label.data() + 8), label.size());
        a.h = mix(a.k);
      } else {
        a.h = hash(label);
        a.k = key_of(label, a.h);
      }
      prefetch(a.h);
    };
    for (size_t i = 0; i < fresh && i < AHEAD; ++i) start(i);
    for (size_t i = 0; i < fresh; ++i) {
      const Ahead a = ahead[i % AHEAD];
      if (i + AHEAD < fresh) start(i + AHEAD);
      const arg_t id = indexed + static_cast<arg_t>(i);
      Slot& s = probe(aaf.name(id), a.k, a.h);
      if (s.id1 == 0) {
        ++used;
        s.a = a.k.a;
        s.b = a.k.b;
      }
      s.id1 = static_cast<uint32_t>(id) + 1;
    }
    indexed = n;
  }

 private:
  static constexpr uint32_t LONG = 0xff;
  // The bytes of a name's first and second word that are its own, by length.
  static constexpr uint64_t FIRST[INLINE + 1] = {0,
                                                 0xff,
                                                 0xffff,
                                                 0xffffff,
                                                 0xffffffff,
                                                 0xffffffffff,
                                                 0xffffffffffff,
                                                 0xffffffffffffff,
                                                 ~uint64_t{0},
                                                 ~uint64_t{0},
                                                 ~uint64_t{0},
                                                 ~uint64_t{0}};
  static constexpr uint64_t SECOND[INLINE + 1] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xffff, 0xffffff};
  struct Slot {
    uint32_t id1 = 0;  // id + 1; 0: empty
    uint32_t b = 0;    // the key
    uint64_t a = 0;
  };
  static_assert(sizeof(Slot) == 16, "one slot: id and key in 16 bytes");

  bool holds(const Slot& s, std::string_view label, const Key& k) const {
    if (s.a != k.a || s.b != k.b) return false;
    return label.size() <= INLINE || aaf.name(s.id1 - 1) == label;
  }

  // The name without surrounding blanks, tabs and carriage returns; -1 when
  // that is the name itself or nothing. Rare: kept out of the lookups' way.
  __attribute__((noinline, cold)) arg_t trimmed(std::string_view label) const {
    const size_t b = label.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return -1;
    const size_t e = label.find_last_not_of(" \t\r");
    if (b == 0 && e + 1 == label.size()) return -1;
    const std::string_view t = label.substr(b, e - b + 1);
    const uint64_t th = hash(t);
    return lookup(t, key_of(t, th), th);
  }

  // Where a hash's probe starts: the hash scaled to the table (any size, no
  // power of two), and the slot after i.
  size_t home(uint64_t h) const {
    return static_cast<size_t>((static_cast<unsigned __int128>(h) * slots.size()) >> 64);
  }
  size_t after(size_t i) const { return i + 1 == slots.size() ? 0 : i + 1; }

  // The slot holding `label`, or the empty slot where it belongs.
  Slot& probe(std::string_view label, const Key& k, uint64_t h) {
    for (size_t i = home(h);; i = after(i)) {
      Slot& s = slots[i];
      if (s.id1 == 0 || holds(s, label, k)) return s;
    }
  }

  arg_t lookup(std::string_view label, const Key& k, uint64_t h) const {
    for (size_t i = home(h);; i = after(i)) {
      const Slot& s = slots[i];
      if (s.id1 == 0) return -1;
      if (holds(s, label, k)) return static_cast<arg_t>(s.id1 - 1);
    }
  }

  void grow(size_t size) {
    ZeroedArray<Slot> old(size);
    old.swap(slots);
    for (const Slot& s : old) {
      if (s.id1 == 0) continue;
      // The key alone gives the hash: a short name's, or the long one's own.
      const uint64_t h = s.b == LONG ? s.a : mix(Key{s.a, s.b});
      size_t i = home(h);
      while (slots[i].id1 != 0) i = after(i);
      slots[i] = s;
    }
  }

  AAF& aaf;
  arg_t indexed;  // ids below this are in the table
  ZeroedArray<Slot> slots;  // at most half full
  size_t used = 0;
};

}  // namespace tarvind
