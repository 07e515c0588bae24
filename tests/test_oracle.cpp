// The searches against a brute-force enumerator that derives every semantics
// from its definition over all subsets of a small framework. Extensions are
// compared as sets and every acceptance answer per argument, under many
// orderings: the order of branching may change the order of answers, never
// their content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "heur_support.h"
#include "search/solver.h"

namespace {

using mask_t = std::uint32_t;

using heur::Framework;

// Up to 12 arguments with self-attacks, repeated attacks and arguments that
// take part in no attack.
Framework random_framework(std::mt19937& rng) {
  Framework f;
  const int n = static_cast<int>(rng() % 13);
  for (int i = 0; i < n; ++i) f.aaf.args.push_back(Argument{i, "a" + std::to_string(i)});
  if (n > 0) {
    const int m = static_cast<int>(rng() % (2 * n + 2));
    for (int k = 0; k < m; ++k) {
      const int x = static_cast<int>(rng() % n);
      int y = static_cast<int>(rng() % n);
      if (rng() % 8 == 0) y = x;
      f.aaf.atts.push_back(Attack{f.aaf.args[x], f.aaf.args[y]});
      if (rng() % 10 == 0) f.aaf.atts.push_back(f.aaf.atts.back());
    }
  }
  f.ar = std::make_unique<AttackRelation>(f.aaf);
  return f;
}

std::string describe(const AAF& aaf) {
  std::ostringstream s;
  s << aaf.args.size() << " arguments, attacks:";
  for (const Attack& t : aaf.atts) s << ' ' << t.active.id << "->" << t.passive.id;
  return s.str();
}

extension_t members(mask_t s, int n) {
  extension_t ext;
  for (int i = 0; i < n; ++i)
    if (s >> i & 1u) ext.push_back(i);
  return ext;
}

struct Expected {
  std::set<extension_t> co, pr, st;
  extension_t gr;
};

// Every semantics straight from its definition, by enumerating subsets.
Expected brute_force(const AAF& aaf) {
  const int n = static_cast<int>(aaf.args.size());
  std::vector<mask_t> attackers(n, 0), targets(n, 0);
  for (const Attack& t : aaf.atts) {
    attackers[t.passive.id] |= mask_t{1} << t.active.id;
    targets[t.active.id] |= mask_t{1} << t.passive.id;
  }
  const mask_t all = n == 0 ? 0 : (mask_t{1} << n) - 1;
  auto attacked_by = [&](mask_t s) {
    mask_t r = 0;
    for (int i = 0; i < n; ++i)
      if (s >> i & 1u) r |= targets[i];
    return r;
  };
  auto defended_by = [&](mask_t s) {
    const mask_t hit = attacked_by(s);
    mask_t d = 0;
    for (int i = 0; i < n; ++i)
      if ((attackers[i] & ~hit) == 0) d |= mask_t{1} << i;
    return d;
  };

  Expected e;
  std::vector<mask_t> complete;
  for (mask_t s = 0; s <= all; ++s) {
    const mask_t hit = attacked_by(s);
    if (hit & s) continue;  // not conflict-free
    if (defended_by(s) == s) complete.push_back(s);
    if ((hit | s) == all) e.st.insert(members(s, n));
  }
  for (mask_t s : complete) {
    e.co.insert(members(s, n));
    bool maximal = true;
    for (mask_t t : complete)
      if (t != s && (s & t) == s) maximal = false;
    if (maximal) e.pr.insert(members(s, n));
  }
  mask_t g = 0;
  for (mask_t next = defended_by(g); next != g; next = defended_by(g)) g = next;
  e.gr = members(g, n);
  return e;
}

bool holds(const std::set<extension_t>& exts, int a, bool every) {
  for (const extension_t& e : exts) {
    const bool in = std::binary_search(e.begin(), e.end(), a);
    if (every && !in) return false;
    if (!every && in) return true;
  }
  return every;
}

// A static order given outright.
class FixedOrder : public Heuristic {
 public:
  explicit FixedOrder(const std::vector<int>& perm) : Heuristic(false, false) {
    for (int a : perm) order.emplace_back(a, 0.0);
  }
};

// Silences the statistics lines of the solvers and the parser's messages.
class Mute {
 public:
  Mute() : out(std::cout.rdbuf(sink.rdbuf())), err(std::cerr.rdbuf(sink.rdbuf())) {}
  ~Mute() {
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
  }

 private:
  std::ostringstream sink;
  std::streambuf* out;
  std::streambuf* err;
};

std::set<extension_t> as_set(const std::vector<extension_t>& exts) {
  return std::set<extension_t>(exts.begin(), exts.end());
}

std::string show(const std::set<extension_t>& exts) {
  std::ostringstream s;
  for (const extension_t& e : exts) {
    s << '{';
    for (size_t i = 0; i < e.size(); ++i) s << (i ? "," : "") << e[i];
    s << '}';
  }
  return s.str();
}

// Runs every task on one framework with one ordering; false after the first
// disagreement, which is reported with `context`.
bool agrees(Framework& f, const Expected& want, Heuristic& h, const std::string& context) {
  const AttackRelation& ar = *f.ar;
  const int n = ar.arg_cnt;
  Pred pred;
  CompleteSolver co(h);
  PreferredSolver pr(h);
  StableSolver st(h);

  struct Enum {
    const char* name;
    Solver& solver;
    const std::set<extension_t>& want;
  } enums[] = {{"CO", co, want.co}, {"PR", pr, want.pr}, {"ST", st, want.st}};
  for (const Enum& e : enums) {
    std::vector<extension_t> all, one;
    {
      Mute mute;
      all = e.solver.enum_exts(ar, pred, 0);
      one = e.solver.enum_exts(ar, pred, 1);
    }
    const auto got = as_set(all);
    if (got != e.want || got.size() != all.size()) {
      ADD_FAILURE() << "EE-" << e.name << ": got " << show(as_set(all)) << " (" << all.size()
                    << " reported), want " << show(e.want) << "\n  " << context;
      return false;
    }
    if (one.size() != (e.want.empty() ? 0u : 1u) || (!one.empty() && !e.want.count(one[0]))) {
      ADD_FAILURE() << "SE-" << e.name << ": got " << show(as_set(one)) << ", want one of "
                    << show(e.want) << "\n  " << context;
      return false;
    }
  }

  for (int a = 0; a < n; ++a) {
    struct Query {
      const char* name;
      Solver& solver;
      bool sceptical;
      bool want;
    } queries[] = {
        {"DC-CO", co, false, holds(want.co, a, false)}, {"DS-CO", co, true, holds(want.co, a, true)},
        {"DC-PR", pr, false, holds(want.pr, a, false)}, {"DS-PR", pr, true, holds(want.pr, a, true)},
        {"DC-ST", st, false, holds(want.st, a, false)}, {"DS-ST", st, true, holds(want.st, a, true)},
    };
    for (const Query& q : queries) {
      bool got;
      {
        Mute mute;
        got = q.solver.justify(f.aaf, ar, a, q.sceptical, pred);
      }
      if (got != q.want) {
        ADD_FAILURE() << q.name << " on argument " << a << ": got " << got << "\n  " << context;
        return false;
      }
    }
  }
  return true;
}

bool grounded_agrees(Framework& f, const Expected& want, const std::string& context) {
  GroundedSolver gr;
  Pred pred;
  const auto exts = gr.enum_exts(*f.ar, pred, 0);
  if (exts.size() != 1 || exts[0] != want.gr) {
    ADD_FAILURE() << "EE-GR differs\n  " << context;
    return false;
  }
  for (int a = 0; a < f.ar->arg_cnt; ++a) {
    const bool in = std::binary_search(want.gr.begin(), want.gr.end(), a);
    if (gr.justify(f.aaf, *f.ar, a, false, pred) != in || gr.justify(f.aaf, *f.ar, a, true, pred) != in) {
      ADD_FAILURE() << "DC/DS-GR on argument " << a << "\n  " << context;
      return false;
    }
  }
  return true;
}

}  // namespace

TEST(SearchOracle, StaticOrderingsMatchBruteForce) {
  const unsigned seed = 20240611;
  std::mt19937 rng(seed);
  for (int round = 0; round < 600; ++round) {
    Framework f = random_framework(rng);
    const Expected want = brute_force(f.aaf);
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    if (!grounded_agrees(f, want, where)) return;

    const int n = f.ar->arg_cnt;
    ConstHeuristic identity(0.0, n);
    if (!agrees(f, want, identity, where + "; ConstHeuristic")) return;
    std::vector<int> perm(n);
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < n; ++i) perm[i] = i;
      std::shuffle(perm.begin(), perm.end(), rng);
      FixedOrder h(perm);
      std::ostringstream order;
      for (int a : perm) order << ' ' << a;
      if (!agrees(f, want, h, where + "; order" + order.str())) return;
    }
  }
}

TEST(SearchOracle, ExpressionOrderingsMatchBruteForce) {
  const char* const expressions[] = {
      "indeg",
      "outdeg",
      "scc",
      "+ * scc 1000 * -1 * outpath inpath",
      "+ * scc 1000 + / + outdeg 1 + indeg 1 /  +  outpath inpath 1000",
      "dynindeg 5 1",
      "+ outdeg dynindeg 3 -1",
      "dynindegrat 4",
      "+ indeg defor 5 2",
      "cb",
      "ceig",
      "exps",
      "exp",
      "dynexp 4",
      "pm",
      "extdegrat",
  };
  const unsigned seed = 77031;
  std::mt19937 rng(seed);
  std::set<std::string> unbuilt;
  for (int round = 0; round < 300; ++round) {
    Framework f = random_framework(rng);
    const Expected want = brute_force(f.aaf);
    const std::string where =
        "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + describe(f.aaf);
    for (const char* expr : expressions) {
      std::unique_ptr<Heuristic> h;
      {
        Messages messages;
        std::istringstream in(expr);
        h.reset(parseHeuristic(f.aaf, *f.ar, in, messages));
      }
      if (!h) {
        if (std::string(expr) == "indeg") {
          ADD_FAILURE() << "parseHeuristic gave nothing for indeg";
          return;
        }
        unbuilt.insert(expr);
        continue;
      }
      // Descending as the driver sorts by default; ascending on every third
      // framework, as it does for some prediction modes.
      const bool ascending = round % 3 == 2;
      if (ascending)
        h->sortAscending(0);
      else
        h->sort(0);
      if (!agrees(f, want, *h,
                  where + "; \"" + expr + "\"" + (ascending ? " ascending" : " descending")))
        return;
    }
  }
  for (const std::string& e : unbuilt)
    std::cerr << "note: parseHeuristic built no heuristic for \"" << e << "\"; skipped\n";
}
