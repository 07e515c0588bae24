#include "model/AAF.h"

#include <ostream>

bool operator==(const Argument& a, const Argument& b) { return a.id == b.id; }
bool operator!=(const Argument& a, const Argument& b) { return !(a == b); }
bool operator==(const Attack& a, const Attack& b) {
  return a.active.id == b.active.id && a.passive.id == b.passive.id;
}
bool operator!=(const Attack& a, const Attack& b) { return !(a == b); }

int AAF::getId(const std::string& label) const {
  for (const Argument& a : args)
    if (a.label == label) return a.id;
  return -1;
}

void AAF::print(const std::vector<int>& ids, std::string& out) const {
  out += '[';
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ',';
    out += args[ids[i]].label;
  }
  out += ']';
}

void AAF::todot(std::string& out) const {
  out += "digraph G {\n";
  for (const Argument& a : args) out += a.label + ";\n";
  for (const Attack& t : atts) out += t.active.label + " -> " + t.passive.label + ";\n";
  out += '}';
}

std::ostream& operator<<(std::ostream& out, const Argument& a) { return out << a.label; }

std::ostream& operator<<(std::ostream& out, const Attack& a) {
  return out << a.active << " -> " << a.passive;
}

std::ostream& operator<<(std::ostream& out, const AAF& aaf) {
  for (const Argument& a : aaf.args) out << a << ", ";
  out << '\n';
  for (const Attack& t : aaf.atts) out << t << ", ";
  return out << '\n';
}

// Two passes per direction: count, then place at the running offsets, so each
// list keeps the input order and its repeats.
template <class Attacks, class Ends>
void AttackRelation::build(const Attacks& attacks, Ends ends) {
  atter_off.assign(arg_cnt + 1, 0);
  atted_off.assign(arg_cnt + 1, 0);
  const size_t m = attacks.size();
  for (const auto& t : attacks) {
    const auto e = ends(t);
    ++atter_off[e.second + 1];
    ++atted_off[e.first + 1];
  }
  for (int a = 0; a < arg_cnt; ++a) {
    atter_off[a + 1] += atter_off[a];
    atted_off[a + 1] += atted_off[a];
  }
  atters.resize(m);
  atteds.resize(m);
  std::vector<int> fill_in(atter_off.begin(), atter_off.end() - 1);
  std::vector<int> fill_out(atted_off.begin(), atted_off.end() - 1);
  for (const auto& t : attacks) {
    const auto e = ends(t);
    const arg_t x = e.first, y = e.second;
    atters[fill_in[y]++] = x;
    atteds[fill_out[x]++] = y;
    if (x == y) self_atters.push_back(x);
  }
}

AttackRelation::AttackRelation(const AAF& aaf)
    : arg_cnt(static_cast<int>(aaf.args.size())) {
  build(aaf.atts, [](const Attack& t) { return std::make_pair(t.active.id, t.passive.id); });
}

AttackRelation::AttackRelation(int n, const std::vector<std::pair<arg_t, arg_t>>& attacks)
    : arg_cnt(n) {
  build(attacks, [](const std::pair<arg_t, arg_t>& t) { return t; });
}
