#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "model/AAF.h"

namespace {

AAF make(const std::vector<std::string>& names, const std::vector<std::pair<int, int>>& atts) {
  AAF aaf;
  for (size_t i = 0; i < names.size(); ++i) aaf.args.push_back({static_cast<int>(i), names[i]});
  for (auto [x, y] : atts) aaf.atts.push_back({aaf.args[x], aaf.args[y]});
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
  EXPECT_EQ(ar.indegree(1), 3);
  EXPECT_EQ(ar.outdegree(0), 2);
  EXPECT_EQ(ar.indegree(2), 0);
}

TEST(AttackRelation, EmptyFramework) {
  const AttackRelation ar{AAF{}};
  EXPECT_EQ(ar.arg_cnt, 0);
  EXPECT_TRUE(ar.self_attacker_set().empty());
}

TEST(AAF, TextForms) {
  const AAF aaf = make({"a", "b", "c"}, {{0, 1}});
  std::ostringstream all;
  std::string p, e, dot;
  aaf.print({2, 0}, p);
  aaf.print({}, e);
  aaf.todot(dot);
  all << aaf << aaf.atts[0].active << '|' << aaf.atts[0];
  EXPECT_EQ(p, "[c,a]");
  EXPECT_EQ(e, "[]");
  EXPECT_EQ(dot, "digraph G {\na;\nb;\nc;\na -> b;\n}");
  EXPECT_EQ(all.str(), "a, b, c, \na -> b, \na|a -> b");
}

TEST(AAF, GetIdAndEquality) {
  const AAF aaf = make({"a", "b", "a"}, {{0, 1}});
  EXPECT_EQ(aaf.getId("a"), 0);
  EXPECT_EQ(aaf.getId("b"), 1);
  EXPECT_EQ(aaf.getId("A"), -1);
  EXPECT_TRUE((Argument{1, "x"} == Argument{1, "y"}));  // ids only
  EXPECT_TRUE((Argument{1, "x"} != Argument{2, "x"}));
  EXPECT_TRUE((Attack{{0, "a"}, {1, "b"}} == Attack{{0, "z"}, {1, "z"}}));
  EXPECT_TRUE((Attack{{0, "a"}, {1, "b"}} != Attack{{1, "a"}, {0, "b"}}));
}
