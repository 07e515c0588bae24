// The framework model: arguments, attacks, the framework as read, and the
// flat attack index that heuristics and solvers work on.
// Invariant: identifiers are dense from 0 in declaration order; every
// per-argument array of the program is indexed by them.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvind {

using arg_t = int;

// A name with its identifier, for tables kept apart from a framework (the
// prediction file's lines).
struct Argument {
  arg_t id = 0;
  std::string label;  // the name exactly as read
};

bool operator==(const Argument& a, const Argument& b);  // by id only
bool operator!=(const Argument& a, const Argument& b);

// Identifiers only: names live once, in the framework's argument table.
struct Attack {
  arg_t active;   // attacker
  arg_t passive;  // attacked
};

bool operator==(const Attack& a, const Attack& b);
bool operator!=(const Attack& a, const Attack& b);

class AAF {
 public:
  std::vector<Attack> atts;  // input order, repeats and self-attacks kept

  // Appends an argument named `name` and returns its identifier; a repeated
  // name makes a second argument.
  arg_t add_arg(std::string_view name) {
    pool.insert(pool.end(), name.begin(), name.end());
    ends.push_back(pool.size());
    return static_cast<arg_t>(ends.size() - 2);
  }
  // Room for `count` more arguments whose names take `name_bytes` in all.
  void reserve_args(size_t count, size_t name_bytes);
  int arg_count() const { return static_cast<int>(ends.size() - 1); }
  std::string_view name(arg_t id) const {
    return std::string_view(pool.data() + ends[id], ends[id + 1] - ends[id]);
  }

  // Id of the first argument named `label`, -1 if none (linear scan).
  int getId(const std::string& label) const;
  // Appends "[" labels of `ids` joined by "," "]", no line end.
  void print(const std::vector<int>& ids, std::string& out) const;

 private:
  // All names back to back; name i is pool[ends[i] .. ends[i + 1]). One
  // block and one array however many arguments there are.
  std::vector<char> pool;
  std::vector<size_t> ends = std::vector<size_t>(1, 0);
};

std::ostream& operator<<(std::ostream& out, const Argument& a);
std::ostream& operator<<(std::ostream& out, const AAF& aaf);

// Read-only view into one list of the attack index: the file's order, repeats
// included.
class ArgList {
 public:
  ArgList(const arg_t* b, const arg_t* e) : b_(b), e_(e) {}
  const arg_t* begin() const { return b_; }
  const arg_t* end() const { return e_; }
  int size() const { return static_cast<int>(e_ - b_); }
  bool empty() const { return b_ == e_; }
  arg_t operator[](int i) const { return b_[i]; }

 private:
  const arg_t* b_;
  const arg_t* e_;
};

// Attack index built once from an AAF. Each direction is one offsets array of
// arg_cnt + 1 entries and one block of identifiers, so a framework with a
// million attacks costs a handful of allocations.
class AttackRelation {
 public:
  explicit AttackRelation(const AAF& aaf);
  // Arguments 0 .. arg_cnt-1 and attacks (attacker, attacked), in order.
  AttackRelation(int arg_cnt, const std::vector<std::pair<arg_t, arg_t>>& attacks);

  const int arg_cnt;  // number of arguments when built

  ArgList attacker_set(int a) const {
    return ArgList(atters.data() + atter_off[a], atters.data() + atter_off[a + 1]);
  }
  ArgList attacked_set(int a) const {
    return ArgList(atteds.data() + atted_off[a], atteds.data() + atted_off[a + 1]);
  }
  const std::vector<arg_t>& self_attacker_set() const { return self_atters; }
  int indegree(int a) const { return atter_off[a + 1] - atter_off[a]; }
  int outdegree(int a) const { return atted_off[a + 1] - atted_off[a]; }
  std::size_t attack_cnt() const { return atters.size(); }

 private:
  template <class Attacks, class Ends>
  void build(const Attacks& attacks, Ends ends_of);

  std::vector<int> atter_off;   // atters of a: atters[atter_off[a] .. atter_off[a+1])
  std::vector<arg_t> atters;
  std::vector<int> atted_off;   // arguments a attacks, likewise
  std::vector<arg_t> atteds;
  std::vector<arg_t> self_atters;  // one entry per self-attack in the input
};

}  // namespace tarvind
