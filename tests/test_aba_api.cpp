// tarvind::AbaFramework against the ABA brute force: random frameworks,
// built in code or read from text, changed by random edits, and after each
// edit every verb under ABA semantics, asked in a random order on the same
// object (its solvers carry state from one question to the next).
// Then the errors and what they say, and files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "aba_brute_force.h"
#include "tarvind/tarvind.hpp"

namespace {

using tarvind::Sem;
using Names = std::set<std::string>;

const Sem ABA_SEMS[] = {Sem::AD, Sem::CO, Sem::PR, Sem::ST, Sem::GR};

// The framework as plain sets over the names "1" .. "universe", with the
// edits' own meaning: removing an atom takes the rules that name it and the
// contraries that are it.
struct State {
  Names atoms, assumptions;
  std::map<std::string, std::string> contrary;
  std::set<std::pair<std::string, Names>> rules;

  bool heads(const std::string& a) const {
    for (const auto& r : rules)
      if (r.first == a) return true;
    return false;
  }
  // For the oracle, in the order `order` gives the atoms.
  ABAF model(const std::vector<std::string>& order, std::map<std::string, int>& id) const {
    id.clear();
    for (const std::string& a : order) id.emplace(a, static_cast<int>(id.size()));
    ABAF f;
    f.reset(static_cast<int>(order.size()));
    for (const std::string& a : assumptions) f.add_assumption(id.at(a));
    for (const auto& [a, c] : contrary) f.set_contrary(id.at(a), id.at(c));
    for (const auto& [h, body] : rules) {
      std::vector<atom_t> b;
      for (const std::string& x : body) b.push_back(id.at(x));
      f.add_rule(id.at(h), b.data(), static_cast<int>(b.size()));
    }
    return f;
  }
  std::string describe() const {
    std::string s = "atoms";
    for (const auto& a : atoms) s += " " + a;
    s += "; assumptions";
    for (const auto& a : assumptions) s += " " + a + (contrary.count(a) ? "/" + contrary.at(a) : "");
    s += "; rules";
    for (const auto& [h, b] : rules) {
      s += " " + h + "<-";
      for (const auto& x : b) s += x + ",";
    }
    return s;
  }
};

template <class C>
std::string pick(std::mt19937& rng, const C& c) {
  auto it = c.begin();
  std::advance(it, rng() % c.size());
  return *it;
}

// One valid edit, applied to both. Contraries are often other
// assumptions, for conflicts and so several extensions.
void random_edit(std::mt19937& rng, State& s, tarvind::AbaFramework& f, int universe) {
  auto contrary = [&] { return !s.assumptions.empty() && rng() % 2 ? pick(rng, s.assumptions) : pick(rng, s.atoms); };
  for (;;) {
    const std::string a = std::to_string(1 + rng() % universe);
    const bool has = s.atoms.count(a) != 0;
    switch (rng() % 12) {
      case 0:
      case 1:
        if (has) continue;
        s.atoms.insert(a);
        f.add_atom(a);
        return;
      case 2:
        if (!has) continue;
        s.atoms.erase(a);
        s.assumptions.erase(a);
        s.contrary.erase(a);
        for (auto it = s.contrary.begin(); it != s.contrary.end();)
          it = it->second == a ? s.contrary.erase(it) : std::next(it);
        for (auto it = s.rules.begin(); it != s.rules.end();)
          it = it->first == a || it->second.count(a) ? s.rules.erase(it) : std::next(it);
        f.remove_atom(a);
        return;
      case 3:
      case 4:
        if (!has || s.assumptions.count(a) || s.heads(a)) continue;
        s.assumptions.insert(a);
        if (rng() % 4 != 0) {
          const std::string c = contrary();
          s.contrary[a] = c;
          f.add_assumption(a, c);
        } else {
          f.add_assumption(a);
        }
        return;
      case 5:
        if (!s.assumptions.count(a)) continue;
        s.assumptions.erase(a);
        s.contrary.erase(a);
        f.remove_assumption(a);
        return;
      case 6:
        if (!s.assumptions.count(a)) continue;
        if (s.contrary.count(a) && rng() % 3 == 0) {
          s.contrary.erase(a);
          f.remove_contrary(a);
        } else {
          s.contrary[a] = contrary();
          f.set_contrary(a, s.contrary[a]);
        }
        return;
      case 7:
      case 8:
      case 9: {
        if (!has || s.assumptions.count(a)) continue;
        // Bodies with repeats and in any order: a set all the same.
        std::vector<std::string> body(rng() % 4);
        for (std::string& b : body) b = pick(rng, s.atoms);
        const Names set(body.begin(), body.end());
        if (!s.rules.insert({a, set}).second) continue;
        f.add_rule(a, body);
        return;
      }
      default: {
        if (s.rules.empty()) continue;
        auto it = s.rules.begin();
        std::advance(it, rng() % s.rules.size());
        std::vector<std::string> body(it->second.rbegin(), it->second.rend());
        f.remove_rule(it->first, body);
        s.rules.erase(it);
        return;
      }
    }
  }
}

using Ext = Names;

Ext names_of(const tarvind::Extension& e) { return Ext(e.begin(), e.end()); }

// Every verb under the semantics `sems`, in a random order; false after the
// first failure.
bool agrees(std::mt19937& rng, tarvind::AbaFramework& f, const State& s, const std::string& where,
            const std::vector<Sem>& sems) {
  const std::vector<std::string> order = f.atoms();
  if (Names(order.begin(), order.end()) != s.atoms) {
    ADD_FAILURE() << "atoms " << where;
    return false;
  }
  std::map<std::string, int> id;
  const ABAF model = s.model(order, id);
  const aba_oracle::Expected e = aba_oracle::brute_force(model);
  auto ext_of = [&](const extension_t& x) {
    Ext out;
    for (atom_t a : x) out.insert(order[a]);
    return out;
  };
  auto derives = [&](const Ext& x, const std::vector<std::string>& qs) {
    extension_t ids;
    for (const std::string& a : x) ids.push_back(id.at(a));
    std::sort(ids.begin(), ids.end());
    const std::vector<char> th = aba_oracle::theory(model, ids);
    for (const std::string& q : qs)
      if (!th[id.at(q)]) return false;
    return true;
  };
  for (const Sem sem : sems) {
    std::set<Ext> want;
    switch (sem) {
      case Sem::AD: for (const auto& x : e.ad) want.insert(ext_of(x)); break;
      case Sem::CO: for (const auto& x : e.co) want.insert(ext_of(x)); break;
      case Sem::PR: for (const auto& x : e.pr) want.insert(ext_of(x)); break;
      case Sem::ST: for (const auto& x : e.st) want.insert(ext_of(x)); break;
      default: want.insert(ext_of(e.gr)); break;
    }
    const std::string at = std::string(tarvind::code_of(sem)) + " " + where;
    // A question on atoms: the verdict and its witness.
    auto check_query = [&](const std::vector<std::string>& qs, bool sceptical, const tarvind::Verdict& v,
                           bool witnessed = true) {
      bool yes = sceptical;
      for (const Ext& x : want)
        if (derives(x, qs) != sceptical) yes = !sceptical;
      std::string q;
      for (const auto& x : qs) q += x + " ";
      if (v.yes != yes) {
        ADD_FAILURE() << (sceptical ? "DS " : "DC ") << q << at;
        return false;
      }
      if (witnessed && yes != sceptical &&
          !(v.witness && want.count(names_of(*v.witness)) && derives(names_of(*v.witness), qs) != sceptical)) {
        ADD_FAILURE() << "witness of " << (sceptical ? "DS " : "DC ") << q << at;
        return false;
      }
      return true;
    };
    std::vector<int> steps = {0, 1, 2, 3, 4, 5};
    std::shuffle(steps.begin(), steps.end(), rng);
    for (const int step : steps) {
      switch (step) {
        case 0: {
          const auto all = f.extensions(sem);
          std::set<Ext> got;
          for (const auto& x : all) got.insert(names_of(x));
          if (got != want || all.size() != want.size()) {
            ADD_FAILURE() << "EE " << at << ": got " << all.size() << ", want " << want.size();
            return false;
          }
          break;
        }
        case 1: {
          const int k = 1 + static_cast<int>(rng() % 3);
          const auto some = f.extensions(sem, k);
          std::set<Ext> got;
          for (const auto& x : some)
            if (want.count(names_of(x))) got.insert(names_of(x));
          if (some.size() != std::min<size_t>(k, want.size()) || got.size() != some.size()) {
            ADD_FAILURE() << "EE max " << k << " " << at << ": got " << some.size();
            return false;
          }
          break;
        }
        case 2: {
          const auto one = f.some_extension(sem);
          if (one.has_value() == want.empty() || (one && !want.count(names_of(*one)))) {
            ADD_FAILURE() << "SE " << at;
            return false;
          }
          break;
        }
        case 3:
          for (const std::string& q : order)
            for (const bool sceptical : {false, true})
              if (!check_query({q}, sceptical, sceptical ? f.sceptical(q, sem) : f.credulous(q, sem)))
                return false;
          break;
        case 4:
          for (const bool sceptical : {false, true}) {
            const auto acc =
                f.accepted(sem, sceptical ? tarvind::Acceptance::SCEPTICAL : tarvind::Acceptance::CREDULOUS);
            std::vector<std::string> got_order;
            for (const auto& [q, yes] : acc) {
              got_order.push_back(q);
              if (!check_query({q}, sceptical, tarvind::Verdict{yes, std::nullopt}, false)) return false;
            }
            if (got_order != order) {
              ADD_FAILURE() << "accepted's order " << at;
              return false;
            }
          }
          break;
        default:
          // Sets: none, and two or three atoms (a repeat among them).
          for (int round = 0; round < 3; ++round) {
            std::vector<std::string> qs;
            if (round > 0 && !order.empty())
              for (int i = 0; i <= round; ++i) qs.push_back(order[rng() % order.size()]);
            for (const bool sceptical : {false, true})
              if (!check_query(qs, sceptical, sceptical ? f.sceptical(qs, sem) : f.credulous(qs, sem)))
                return false;
          }
      }
    }
  }
  return true;
}

}  // namespace

TEST(AbaApi, EditsAndEveryVerbMatchBruteForce) {
  const unsigned seed = 4711;
  std::mt19937 rng(seed);
  for (int run = 0; run < 60; ++run) {
    const int universe = 6 + run % 7;
    // A random start, read from text or built in code (its repeated rules
    // skipped), then edits; atoms "1" .. "N" either way.
    const ABAF start = aba_oracle::random_framework(rng, universe - run % 3, 0.6);
    auto nm = [](atom_t a) { return std::to_string(a + 1); };
    State s;
    for (atom_t a = 0; a < start.atom_cnt(); ++a) s.atoms.insert(nm(a));
    for (atom_t a : start.assumptions()) {
      s.assumptions.insert(nm(a));
      if (start.contrary(a) >= 0) s.contrary[nm(a)] = nm(start.contrary(a));
    }
    for (int r = 0; r < start.rule_cnt(); ++r) {
      Names body;
      for (const atom_t* b = start.body_begin(r); b != start.body_end(r); ++b) body.insert(nm(*b));
      s.rules.insert({nm(start.head(r)), body});
    }
    tarvind::AbaFramework f;
    if (run % 2) {
      f = tarvind::AbaFramework::from_text(aba_oracle::to_text(start));
    } else {
      for (atom_t a = 0; a < start.atom_cnt(); ++a) f.add_atom(a + 1);
      for (atom_t a : start.assumptions()) {
        f.add_assumption(nm(a));
        if (start.contrary(a) >= 0) f.set_contrary(nm(a), nm(start.contrary(a)));
      }
      for (int r = 0; r < start.rule_cnt(); ++r) {
        std::vector<std::string> body;
        for (const atom_t* b = start.body_end(r); b != start.body_begin(r);) body.push_back(nm(*--b));
        if (!f.has_rule(nm(start.head(r)), body)) f.add_rule(nm(start.head(r)), body);
      }
    }
    // Some pairs of assumptions made contraries of each other: conflicts,
    // so several extensions.
    std::vector<std::string> as(s.assumptions.begin(), s.assumptions.end());
    std::shuffle(as.begin(), as.end(), rng);
    for (size_t i = 0; i + 1 < as.size(); i += 2)
      if (rng() % 3) {
        s.contrary[as[i]] = as[i + 1];
        s.contrary[as[i + 1]] = as[i];
        f.set_contrary(as[i], as[i + 1]);
        f.set_contrary(as[i + 1], as[i]);
      }
    // Questions after every edit, so that each kind of edit is the only one
    // between two questions somewhere: every semantics after each fourth,
    // one otherwise.
    for (int step = 0; step < 24; ++step) {
      std::vector<Sem> sems(std::begin(ABA_SEMS), std::end(ABA_SEMS));
      if (step % 4) sems = {sems[rng() % sems.size()]};
      const std::string where = "seed " + std::to_string(seed) + " run " + std::to_string(run) + " step " +
                                std::to_string(step) + ": " + s.describe();
      ASSERT_EQ(f.rules().size(), s.rules.size()) << where;
      ASSERT_EQ(f.assumptions().size(), s.assumptions.size()) << where;
      if (!agrees(rng, f, s, where, sems)) return;
      random_edit(rng, s, f, universe);
    }
  }
}

TEST(AbaApi, ErrorsSayWhat) {
  auto message = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const tarvind::Error& e) {
      return e.what();
    }
    return "no error";
  };
  tarvind::AbaFramework f;
  for (const char* a : {"a", "b", "p", "q"}) f.add_atom(a);
  f.add_assumption("a", "p");
  f.add_assumption("b");
  f.add_rule("p", {"b", "q"});
  const struct {
    std::string got, want;
  } cases[] = {
      {message([&] { f.add_atom("a"); }), "atom \"a\" exists already"},
      {message([&] { f.remove_atom("z"); }), "no atom \"z\""},
      {message([&] { f.add_assumption("a"); }), "atom \"a\" is an assumption already"},
      {message([&] { f.add_assumption("p"); }), "atom \"p\" heads a rule, so it cannot be an assumption"},
      {message([&] { f.add_assumption("q", "z"); }), "no atom \"z\""},
      {message([&] { f.set_contrary("q", "a"); }), "atom \"q\" is no assumption"},
      {message([&] { f.remove_contrary("b"); }), "assumption \"b\" has no contrary"},
      {message([&] { f.contrary("p"); }), "atom \"p\" is no assumption"},
      {message([&] { f.add_rule("a", {}); }), "the head \"a\" of a rule is an assumption"},
      {message([&] { f.add_rule("q", {"a", "z"}); }), "no atom \"z\""},
      {message([&] { f.add_rule("p", {"q", "b", "q"}); }), "rule \"p\" <- {\"b\", \"q\"} exists already"},
      {message([&] { f.remove_rule("p", {"b"}); }), "no rule \"p\" <- {\"b\"}"},
      {message([&] { f.credulous("z", Sem::PR); }), "no atom \"z\""},
      {message([&] { f.sceptical({"a", "z"}, Sem::PR); }), "no atom \"z\""},
      {message([&] { f.extensions(Sem::PR, -1); }), "max_count must not be negative"},
      {message([&] { f.some_extension(Sem::SST); }), "semantics SST is not defined for ABA (use AD, CO, PR, ST or GR)"},
      {message([&] { f.accepted(Sem::ID); }), "semantics ID is not defined for ABA"},
      {message([&] { f.credulous({"a", "b"}, Sem::STG); }), "semantics STG is not defined for ABA"},
      {message([] { tarvind::AbaFramework::from_text("p aba 2\na 1\nr 1 2\n"); }),
       "line 3: the head \"1\" of a rule is an assumption"},
      {message([] { tarvind::AbaFramework::from_text("p af 2\n"); }), "line 1: \"p af\" is an abstract framework"},
      {message([] { tarvind::AbaFramework::from_text(""); }), "line 1: no \"p aba N\" line"},
      {message([] { tarvind::AbaFramework::from_file("/nonexistent/x.aba"); }),
       "could not open \"/nonexistent/x.aba\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.substr(0, c.want.size()), c.want) << c.got;
  // A failed edit changes nothing.
  EXPECT_EQ(f.atoms(), (std::vector<std::string>{"a", "b", "p", "q"}));
  EXPECT_EQ(f.rules(), (std::vector<tarvind::AbaFramework::Rule>{{"p", {"b", "q"}}}));
  EXPECT_EQ(f.contrary("a"), "p");
  EXPECT_EQ(f.contrary("b"), std::nullopt);
}

// A file as the command line reads it (plain and gzip), a fault with the
// file's name, a repeated rule taken once; removing an atom takes its rules
// and contraries, and adding it again puts it back in its place.
TEST(AbaApi, FilesAndNames) {
  // 1 and 2 assumptions, contraries 3 and 4; 3 <- 2, 4 <- 1, 5 <- 1: two
  // stable sets {1} and {2}; 5 is derived by {1} alone.
  const std::string text = "p aba 5\na 1\na 2\nc 1 3\nc 2 4\nr 3 2\nr 4 1\nr 5 1\nr 5 1 1\n";
  const std::string dir = ::testing::TempDir();
  std::ofstream(dir + "t.aba") << text;
  gzFile gz = gzopen((dir + "t.aba.gz").c_str(), "wb");
  gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
  gzclose(gz);
  for (const char* name : {"t.aba", "t.aba.gz"}) {
    SCOPED_TRACE(name);
    tarvind::AbaFramework f = tarvind::AbaFramework::from_file(dir + name);
    EXPECT_EQ(f.atoms(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(f.rules().size(), 3u);
    const auto st = f.extensions(Sem::ST);
    EXPECT_EQ(std::set<tarvind::Extension>(st.begin(), st.end()), (std::set<tarvind::Extension>{{"1"}, {"2"}}));
    const tarvind::Verdict v = f.sceptical("5", Sem::PR);
    EXPECT_FALSE(v.yes);
    EXPECT_EQ(v.witness, tarvind::Extension{"2"});
    EXPECT_TRUE(f.credulous({"1", "5"}, Sem::ST).yes);
    EXPECT_FALSE(f.credulous({"2", "5"}, Sem::ST).yes);
    f.remove_atom("3");  // 1 is attacked no more, so 1 and 5 are grounded
    EXPECT_EQ(f.contrary("1"), std::nullopt);
    EXPECT_EQ(f.extensions(Sem::GR), (std::vector<tarvind::Extension>{{"1"}}));
    EXPECT_TRUE(f.sceptical("5", Sem::PR).yes);
    f.add_atom(3);
    EXPECT_EQ(f.atoms(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(f.rules() == (std::vector<tarvind::AbaFramework::Rule>{{"4", {"1"}}, {"5", {"1"}}}));
  }
  std::ofstream(dir + "bad.aba") << "p aba 2\na 1\nc 1 3\n";
  try {
    tarvind::AbaFramework::from_file(dir + "bad.aba");
    ADD_FAILURE() << "no error";
  } catch (const tarvind::Error& e) {
    EXPECT_EQ(std::string(e.what()), dir + "bad.aba: line 3: atom \"3\" out of range 1..2");
  }
  // No atoms: the empty set is the one extension of every semantics.
  tarvind::AbaFramework empty;
  for (const Sem sem : ABA_SEMS) EXPECT_EQ(empty.extensions(sem), std::vector<tarvind::Extension>{{}});
}

// Sceptical questions under PR leave the preferred extensions they found in
// the solver; a later enumeration must still stop at max_count. Three
// pairs x_i, y_i contrary to each other and a self-contrary z: eight
// preferred sets and no stable one, so each question grows one.
TEST(AbaApi, MaxCountAfterQuestions) {
  tarvind::AbaFramework f;
  f.add_atom("z");
  f.add_assumption("z", "z");
  for (const char* i : {"1", "2", "3"}) {
    const std::string x = std::string("x") + i, y = std::string("y") + i;
    f.add_atom(x);
    f.add_atom(y);
    f.add_assumption(x);
    f.add_assumption(y, x);
    f.set_contrary(x, y);
  }
  for (const auto& [q, yes] : f.accepted(Sem::PR, tarvind::Acceptance::SCEPTICAL)) EXPECT_FALSE(yes) << q;
  EXPECT_EQ(f.extensions(Sem::PR, 2).size(), 2u);
  EXPECT_EQ(f.extensions(Sem::PR).size(), 8u);
  EXPECT_EQ(f.extensions(Sem::PR, 3).size(), 3u);
}
