#include "model/AAF.h"

#include <ostream>

namespace tarvind {

bool operator==(const Argument& a, const Argument& b) { return a.id == b.id; }
bool operator!=(const Argument& a, const Argument& b) { return !(a == b); }
bool operator==(const Attack& a, const Attack& b) {
  return a.active == b.active && a.passive == b.passive;
}
bool operator!=(const Attack& a, const Attack& b) { return !(a == b); }

void AAF::reserve_args(size_t count, size_t name_bytes) {
  pool.reserve(pool.size() + name_bytes);
  ends.reserve(ends.size() + count);
}

int AAF::getId(const std::string& label) const {
  const int n = arg_count();
  for (int a = 0; a < n; ++a)
    if (name(a) == label) return a;
  return -1;
}

void AAF::print(const std::vector<int>& ids, std::string& out) const {
  out += '[';
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ',';
    out += name(ids[i]);
  }
  out += ']';
}

std::ostream& operator<<(std::ostream& out, const Argument& a) { return out << a.label; }

std::ostream& operator<<(std::ostream& out, const AAF& aaf) {
  for (int a = 0; a < aaf.arg_count(); ++a) out << aaf.name(a) << ", ";
  out << '\n';
  for (const Attack& t : aaf.atts) out << aaf.name(t.active) << " -> " << aaf.name(t.passive) << ", ";
  return out << '\n';
}

// Two passes: count, then place each attack at the back of its list, walking
// the attacks from the last one, so the lists keep the input order and their
// repeats while the offsets, counted down, end at the lists' starts; no copy
// of them is needed.
template <class Attacks, class Ends>
void AttackRelation::build(const Attacks& attacks, Ends ends_of) {
  atter_off.assign(arg_cnt + 1, 0);
  atted_off.assign(arg_cnt + 1, 0);
  const size_t m = attacks.size();
  size_t selfs = 0;
  for (const auto& t : attacks) {
    const auto e = ends_of(t);
    ++atter_off[e.second];
    ++atted_off[e.first];
    selfs += e.first == e.second;
  }
  for (int a = 1; a <= arg_cnt; ++a) {  // each offset now ends its list
    atter_off[a] += atter_off[a - 1];
    atted_off[a] += atted_off[a - 1];
  }
  atters.resize(m);
  atteds.resize(m);
  self_atters.resize(selfs);
  for (size_t k = m; k-- > 0;) {
    const auto e = ends_of(attacks[k]);
    const arg_t x = e.first, y = e.second;
    atters[--atter_off[y]] = x;
    atteds[--atted_off[x]] = y;
    if (x == y) self_atters[--selfs] = x;
  }
}

AttackRelation::AttackRelation(const AAF& aaf) : arg_cnt(aaf.arg_count()) {
  build(aaf.atts, [](const Attack& t) { return std::make_pair(t.active, t.passive); });
}

AttackRelation::AttackRelation(int n, const std::vector<std::pair<arg_t, arg_t>>& attacks)
    : arg_cnt(n) {
  build(attacks, [](const std::pair<arg_t, arg_t>& t) { return t; });
}

}  // namespace tarvind
