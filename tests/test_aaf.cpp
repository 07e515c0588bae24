/*
 * Checks that a framework and the attack index built from it give back what was put in. Small
 * attack lists go through make into an AAF, an AttackRelation is built from that, and its lists
 * and degrees are compared with hand-worked values. One case builds the index directly from a
 * count and pairs, and the last ones test the AAF's own printing, lookup and equality.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "model/AAF.h"

using namespace tarvind;

namespace {

// Attack ends are positions in names, which become the identifiers.
AAF make(const std::vector<std::string>& names, const std::vector<std::pair<int, int>>& atts) {
  AAF aaf;
  for (size_t i = 0; i < names.size(); ++i) aaf.add_arg(names[i]);
  for (auto [x, y] : atts) aaf.atts.push_back(Attack{x, y});
  return aaf;
}

std::vector<int> ids(ArgList l) { return std::vector<int>(l.begin(), l.end()); }

}  // namespace

TEST(AttackRelation, ListsKeepInputOrderAndRepeats) {
  // c->a, b->a, a->b, a->b, b->b
  const AAF aaf = make({"a", "b", "c"}, {{2, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 1}});
  const AttackRelation ar(aaf);
  EXPECT_EQ(ar.arg_cnt, 3);
  EXPECT_EQ(ids(ar.attacker_set(0)), (std::vector<int>{2, 1}));
  EXPECT_EQ(ids(ar.attacker_set(1)), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(ids(ar.attacker_set(2)), std::vector<int>{});
  EXPECT_EQ(ids(ar.attacked_set(0)), (std::vector<int>{1, 1}));
  EXPECT_EQ(ids(ar.attacked_set(1)), (std::vector<int>{0, 1}));
  EXPECT_EQ(ids(ar.attacked_set(2)), (std::vector<int>{0}));
  EXPECT_EQ(ar.self_attacker_set(), (std::vector<int>{1}));
  // Repeats and self-attacks count: a->b twice and b->b once make 3.
  EXPECT_EQ(ar.indegree(1), 3);
  EXPECT_EQ(ar.outdegree(0), 2);
  EXPECT_EQ(ar.indegree(2), 0);
}

// The lists are filled from the last attack backwards; the order must still
// be the input's, self-attacks included.
TEST(AttackRelation, SelfAttacksKeepInputOrder) {
  const AttackRelation ar(4, {{2, 2}, {0, 0}, {3, 0}, {2, 2}, {0, 0}});
  EXPECT_EQ(ar.self_attacker_set(), (std::vector<int>{2, 0, 2, 0}));
  EXPECT_EQ(ids(ar.attacker_set(0)), (std::vector<int>{0, 3, 0}));
  EXPECT_EQ(ar.indegree(1), 0);
  EXPECT_EQ(ar.outdegree(3), 1);
}

TEST(AttackRelation, EmptyFramework) {
  // The temporary AAF is gone after this line, so the index must not refer to it.
  const AttackRelation ar{AAF{}};
  EXPECT_EQ(ar.arg_cnt, 0);
  EXPECT_TRUE(ar.self_attacker_set().empty());
}

TEST(AAF, TextForms) {
  const AAF aaf = make({"a", "b", "c"}, {{0, 1}});
  std::ostringstream all;
  std::string p, e;
  // Printed in the order given, not by identifier.
  aaf.print({2, 0}, p);
  aaf.print({}, e);
  all << aaf;
  EXPECT_EQ(p, "[c,a]");
  EXPECT_EQ(e, "[]");
  EXPECT_EQ(all.str(), "a, b, c, \na -> b, \n");
}

TEST(AAF, GetIdAndEquality) {
  const AAF aaf = make({"a", "b", "a"}, {{0, 1}});
  // Two arguments are named a; the lookup gives the first.
  EXPECT_EQ(aaf.getId("a"), 0);
  EXPECT_EQ(aaf.getId("b"), 1);
  EXPECT_EQ(aaf.getId("A"), -1);
  EXPECT_EQ(aaf.arg_count(), 3);  // a repeated name is a second argument
  EXPECT_EQ(aaf.name(2), "a");
  AAF odd;
  odd.add_arg("");
  // The explicit length keeps the NUL, so a name cut at it would fail below.
  odd.add_arg(std::string("x\0y", 3));
  EXPECT_EQ(odd.name(0), "");
  EXPECT_EQ(odd.name(1), std::string("x\0y", 3));
  EXPECT_EQ(odd.getId(""), 0);
  EXPECT_TRUE((Argument{1, "x"} == Argument{1, "y"}));  // ids only
  EXPECT_TRUE((Argument{1, "x"} != Argument{2, "x"}));
  EXPECT_TRUE((Attack{0, 1} == Attack{0, 1}));
  EXPECT_TRUE((Attack{0, 1} != Attack{1, 0}));
}
