// A framework that changes between queries, kept in one incremental SAT
// instance: arguments and attacks come and go without re-encoding, and every
// semantics of the SAT engine (and GR) is asked on the same clauses. The
// library's faces (src/api/) stand on it.
//
// Arguments are slots (small non-negative numbers the caller chooses; the
// arrays grow to the largest). Each argument present has an incarnation:
// fresh in/out/range variables with the clauses of its own and of its
// attacks. Deleting it fixes its variables by unit clauses (in false, out
// true: an absent attacker is out and attacks nothing), which satisfies or
// shortens every clause naming it, so nothing is re-emitted. Each argument's
// two clauses over all its attackers ("out only through an in attacker",
// "in when every attacker is out") sit under a guard literal assumed at
// every solve; a new attacker retires the guard and re-emits those two
// clauses, once per argument before the next solve. Deleting one attack
// while both ends stay gives its target a new incarnation. The base
// semantics (conflict-free, admissible, complete, stable) are mode literals
// assumed per query, so switching semantics re-encodes nothing either.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/task.h"
#include "sat/sat_instance.h"

namespace tarvind {

class DynamicSolver {
 public:
  using Args = std::vector<int>;  // slots, ascending

  struct Result {
    bool yes = false;
    // A credulous YES or a sceptical NO: the extension that shows it.
    std::optional<Args> witness;
  };

  DynamicSolver();

  // Edits; std::invalid_argument (with the reason) when the argument is
  // there already or missing, or the attack exists or lacks an end.
  void add_argument(int a);
  void remove_argument(int a);  // and its attacks
  void add_attack(int from, int to);
  void remove_attack(int from, int to);

  bool has_argument(int a) const { return a >= 0 && a < slots() && arg[a].present; }
  bool has_attack(int from, int to) const;
  Args arguments() const;
  std::vector<std::pair<int, int>> attacks() const;  // by attacker, then target
  int slots() const { return static_cast<int>(arg.size()); }

  // Some extension of `sem` holds all of `args` / every one does (so the
  // empty list is sceptically accepted even without extensions). The
  // arguments must be present.
  Result credulous(Semantics sem, const Args& args);
  Result sceptical(Semantics sem, const Args& args);
  // At most max_cnt extensions (0: all), each ascending.
  std::vector<Args> extensions(Semantics sem, int max_cnt);
  // Per slot: 1 when accepted, 0 otherwise (absent slots 0); fewer calls
  // than one query per argument, as every witness decides several.
  std::vector<char> accepted(Semantics sem, bool sceptical);

  // Counters for benchmarks and tests.
  std::int64_t sat_calls() const { return sat.calls(); }
  std::int64_t clauses() const { return sat.clauses(); }

 private:
  enum class Base { CONFLICT_FREE, ADMISSIBLE, COMPLETE, STABLE };

  struct Arg {
    bool present = false;
    bool dirty = false;  // its guarded clauses need re-emitting
    int in = 0, out = 0, range = 0, guard = 0;
    std::vector<int> attackers, targets;
  };

  static std::uint64_t key(int from, int to) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32 |
           static_cast<std::uint32_t>(to);
  }
  void need(int a);
  void incarnate(int a);
  void retire(int a);
  void attack_clauses(int from, int to);
  void flush();
  bool solve(Base base, const std::vector<int>& extra);
  Args model() const;
  Args range_of_model() const;
  // All present arguments outside `set` (ascending), as literals of `lit`.
  void clause_outside(int guard, const Args& set, int Arg::*lit, bool positive);

  Args closure(const Args& seed) const;  // least complete superset of an admissible set
  Args grounded() const { return closure({}); }
  Args grow_preferred(Args ext);
  Args grow_range(Base base);
  const Args& ideal();
  Args credulous_set(Base base);

  Result preferred_sceptical(const Args& s);
  Result range_query(Base base, const Args& s, bool credulous);
  std::vector<Args> enumerate_exact(Base base, int max_cnt, bool incomparable,
                                    const std::vector<int>& fixed);
  std::vector<Args> enumerate_preferred(int max_cnt);
  std::vector<Args> enumerate_range(Base base, int max_cnt);

  SatInstance sat;
  int adm = 0, com = 0, stb = 0;  // mode literals
  std::vector<Arg> arg;
  std::vector<int> present, pos;  // the present slots, and each one's index there
  std::unordered_set<std::uint64_t> edges;
  std::int64_t version = 0;  // edits so far
  std::int64_t ideal_version = -1;
  Args ideal_ext;
};

}  // namespace tarvind
