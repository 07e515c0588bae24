// The IPAFAIR C interface against the brute force on random sequences of
// edits: after every edit the answers to credulous and sceptical questions
// (one argument, several, none) under each semantics equal the oracle's on
// the framework as it stands, and the witness read through ipafair_val is an
// extension that shows the answer. Then the error state.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dynamic_support.h"
#include "ipafair.h"

namespace {

const char* const CODES[] = {"AD", "CO", "PR", "ST", "SST", "STG", "ID"};

void apply(void* s, const dyn::Edit& e) {
  switch (e.op) {
    case dyn::Op::ADD_ARG: ipafair_add_argument(s, e.a); break;
    case dyn::Op::DEL_ARG: ipafair_del_argument(s, e.a); break;
    case dyn::Op::ADD_ATT: ipafair_add_attack(s, e.a, e.b); break;
    case dyn::Op::DEL_ATT: ipafair_del_attack(s, e.a, e.b); break;
  }
}

// One question with its witness checked; false after a failure.
bool ask(void* s, const dyn::State& st, const dyn::Exts& exts, const std::vector<int>& set,
         bool sceptical, const std::string& where) {
  for (int a : set) ipafair_assume(s, a);
  const int r = sceptical ? ipafair_solve_skept(s) : ipafair_solve_cred(s);
  const bool want = dyn::accepts(exts, set, sceptical);
  const std::string q = std::string(sceptical ? "skept " : "cred ") + dyn::show(set) + " " + where;
  if (r != (want ? 10 : 20)) {
    ADD_FAILURE() << q << ": got " << r;
    return false;
  }
  if (want == sceptical) return true;
  std::vector<int> w;
  for (int a : st.args) {
    const int32_t v = ipafair_val(s, a);
    if (v != a && v != -a) {
      ADD_FAILURE() << q << ": val(" << a << ") = " << v;
      return false;
    }
    if (v == a) w.push_back(a);
  }
  const bool all = std::includes(w.begin(), w.end(), set.begin(), set.end());
  if (!exts.count(w) || all == sceptical) {
    ADD_FAILURE() << q << ": bad witness " << dyn::show(w);
    return false;
  }
  return true;
}

}  // namespace

TEST(Ipafair, EditsAndQueriesMatchBruteForce) {
  const unsigned seed = 2025;
  std::mt19937 rng(seed);
  for (int run = 0; run < 40; ++run) {
    void* s = ipafair_init();
    ASSERT_NE(s, nullptr);
    dyn::State st;
    const int universe = 4 + run % 6;
    for (int step = 0; step < 25; ++step) {
      apply(s, dyn::random_edit(rng, st, universe));
      if (step % 2 == 1 && step < 20) continue;
      const auto want = dyn::expected(st);
      const std::string where = "seed " + std::to_string(seed) + " run " + std::to_string(run) +
                                " step " + std::to_string(step) + ": " + st.describe();
      for (int sem = 0; sem < 7; ++sem) {
        ipafair_set_semantics(s, static_cast<semantics>(sem));
        const dyn::Exts& exts = want.at(CODES[sem]);
        const std::string at = where + " under " + CODES[sem];
        std::vector<std::vector<int>> sets{{}};
        for (int a : st.args) sets.push_back({a});
        const std::vector<int> all = st.ordered();
        for (size_t i = 0; i + 1 < all.size(); i += 2) sets.push_back({all[i], all[i + 1]});
        for (const auto& set : sets)
          for (bool sceptical : {false, true})
            if (!ask(s, st, exts, set, sceptical, at)) {
              ipafair_release(s);
              return;
            }
      }
    }
    ipafair_release(s);
  }
}

// Every argument added is a number never used before, so each one takes a
// slot some deleted argument had: the answers and the witnesses read by
// number stay the oracle's.
TEST(Ipafair, FreshNumbersMatchBruteForce) {
  const unsigned seed = 31;
  std::mt19937 rng(seed);
  for (int run = 0; run < 42; ++run) {
    void* s = ipafair_init();
    const int sem = run % 7;
    ipafair_set_semantics(s, static_cast<semantics>(sem));
    dyn::State st;
    int next = 1;
    for (int step = 0; step < 40; ++step) {
      const std::vector<int> args = st.ordered();
      const int kind = static_cast<int>(rng() % 4);
      auto any = [&] { return args[rng() % args.size()]; };
      if (args.size() < 3 || (kind == 0 && args.size() < 7)) {
        const int a = next++;
        ipafair_add_argument(s, a);
        st.args.insert(a);
        std::vector<int> others = args;
        others.push_back(a);
        for (int b : others)
          for (const auto& [x, y] : {std::make_pair(a, b), std::make_pair(b, a)})
            if (rng() % 3 == 0 && st.atts.insert({x, y}).second) ipafair_add_attack(s, x, y);
      } else if (kind == 1) {
        const int a = any();
        ipafair_del_argument(s, a);
        st.args.erase(a);
        for (auto it = st.atts.begin(); it != st.atts.end();)
          it = it->first == a || it->second == a ? st.atts.erase(it) : std::next(it);
      } else if (kind == 2) {
        const int a = any(), b = any();
        if (st.atts.insert({a, b}).second) ipafair_add_attack(s, a, b);
      } else if (!st.atts.empty()) {
        auto it = st.atts.begin();
        std::advance(it, rng() % st.atts.size());
        ipafair_del_attack(s, it->first, it->second);
        st.atts.erase(it);
      }
      const auto want = dyn::expected(st);
      const std::string where = "seed " + std::to_string(seed) + " run " + std::to_string(run) +
                                " step " + std::to_string(step) + " under " + CODES[sem] + ": " +
                                st.describe();
      std::vector<std::vector<int>> sets{{}};
      for (int a : st.args) sets.push_back({a});
      for (const auto& set : sets)
        for (bool sceptical : {false, true})
          if (!ask(s, st, want.at(CODES[sem]), set, sceptical, where)) {
            ipafair_release(s);
            return;
          }
    }
    ipafair_release(s);
  }
}

// Assumptions hold for one call only; val is 0 where no witness stands.
TEST(Ipafair, AssumptionsLastOneCall) {
  void* s = ipafair_init();
  for (int a : {1, 2}) ipafair_add_argument(s, a);
  ipafair_add_attack(s, 1, 2);
  ipafair_add_attack(s, 2, 1);
  ipafair_set_semantics(s, stable);
  ipafair_assume(s, 1);
  ipafair_assume(s, 2);
  EXPECT_EQ(ipafair_solve_cred(s), 20);  // no stable extension holds both
  EXPECT_EQ(ipafair_val(s, 1), 0);
  EXPECT_EQ(ipafair_solve_cred(s), 10);  // the assumptions are gone
  ipafair_assume(s, 2);
  EXPECT_EQ(ipafair_solve_skept(s), 20);
  EXPECT_EQ(ipafair_val(s, 1), 1);
  EXPECT_EQ(ipafair_val(s, 2), -2);
  EXPECT_EQ(ipafair_val(s, 7), 0);
  ipafair_del_attack(s, 2, 1);  // a change drops the witness
  EXPECT_EQ(ipafair_val(s, 1), 0);
  ipafair_assume(s, 1);
  EXPECT_EQ(ipafair_solve_skept(s), 10);
  ipafair_assume(s, 9);  // missing: this call fails, the next is fine
  EXPECT_EQ(ipafair_solve_cred(s), -1);
  EXPECT_EQ(ipafair_solve_cred(s), 10);
  EXPECT_NE(std::string(ipafair_signature()), "");
  ipafair_release(s);
}

// Each bad call puts a solver with arguments 1 and 2 and the attack 1->2 in
// the error state for good.
TEST(Ipafair, BadCallsAreTheErrorState) {
  const struct {
    const char* what;
    void (*call)(void*);
  } cases[] = {
      {"argument exists", [](void* s) { ipafair_add_argument(s, 1); }},
      {"argument zero", [](void* s) { ipafair_add_argument(s, 0); }},
      {"negative argument", [](void* s) { ipafair_add_argument(s, -3); }},
      {"delete missing argument", [](void* s) { ipafair_del_argument(s, 5); }},
      {"attack from missing", [](void* s) { ipafair_add_attack(s, 5, 1); }},
      {"attack on missing", [](void* s) { ipafair_add_attack(s, 1, 5); }},
      {"attack exists", [](void* s) { ipafair_add_attack(s, 1, 2); }},
      {"delete missing attack", [](void* s) { ipafair_del_attack(s, 2, 1); }},
      {"attack of a deleted argument",
       [](void* s) {
         ipafair_del_argument(s, 2);
         ipafair_del_attack(s, 1, 2);
       }},
      {"unknown semantics", [](void* s) { ipafair_set_semantics(s, static_cast<semantics>(7)); }},
      {"negative semantics", [](void* s) { ipafair_set_semantics(s, static_cast<semantics>(-1)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    void* s = ipafair_init();
    ipafair_add_argument(s, 1);
    ipafair_add_argument(s, 2);
    ipafair_add_attack(s, 1, 2);
    ASSERT_EQ(ipafair_solve_cred(s), 10);
    c.call(s);
    EXPECT_EQ(ipafair_solve_cred(s), -1);
    ipafair_add_argument(s, 3);
    EXPECT_EQ(ipafair_solve_skept(s), -1);
    EXPECT_EQ(ipafair_val(s, 1), 0);
    ipafair_release(s);
  }
}
