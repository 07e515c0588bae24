// tarvind::AFSolver beyond what the IPAFAIR tests drive through the C face:
// the THROW mode the Python module uses (a bad call says why and changes
// nothing), the reason kept with the error state, witnesses in argument
// numbers, files, and a stop that is no error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/stop.h"
#include "tarvind/tarvind.hpp"
#include "tool.h"

namespace {

namespace fs = std::filesystem;

using tarvind::AFSolver;
using tarvind::Sem;
using Numbers = std::vector<long long>;

std::string message(const std::function<void()>& call) {
  try {
    call();
  } catch (const tarvind::Error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(AFSolver, ThrowSaysWhyAndChangesNothing) {
  AFSolver s(Sem::PR, AFSolver::OnError::THROW);
  s.add_argument(1);
  s.add_argument(2);
  s.add_attack(1, 2);
  const struct {
    const char* want;
    std::function<void()> call;
  } cases[] = {
      {"argument \"1\" exists already", [&] { s.add_argument(1); }},
      {"arguments are positive integers, not 0", [&] { s.add_argument(0); }},
      {"no argument \"5\"", [&] { s.del_argument(5); }},
      {"no argument \"5\"", [&] { s.add_attack(1, 5); }},
      {"arguments are positive integers, not -1", [&] { s.add_attack(-1, 1); }},
      {"attack \"1\" -> \"2\" exists already", [&] { s.add_attack(1, 2); }},
      {"no attack \"2\" -> \"1\"", [&] { s.del_attack(2, 1); }},
      {"unknown semantics", [&] { s.set_semantics(static_cast<Sem>(99)); }},
      {"no argument \"9\"", [&] { s.solve_cred({1, 9}); }},
      {"arguments are positive integers, not 0", [&] { s.solve_skept({0}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(message(c.call), c.want);
    EXPECT_FALSE(s.failed());
    EXPECT_EQ(s.semantics(), Sem::PR);
    // The framework is as it was, and a failed solve's assumptions are gone.
    EXPECT_EQ(s.solve_cred(), AFSolver::YES);
    EXPECT_EQ(s.solve_skept({1}), AFSolver::YES);
    EXPECT_EQ(s.solve_cred({2}), AFSolver::NO);
  }
}

TEST(AFSolver, ErrorStateKeepsTheFirstReason) {
  AFSolver s;
  s.add_argument(1);
  EXPECT_EQ(s.solve_cred({4}), AFSolver::ERROR);  // a missing assumption fails one solve
  EXPECT_FALSE(s.failed());
  EXPECT_EQ(s.error(), "");
  EXPECT_EQ(s.solve_cred({1}), AFSolver::YES);
  s.add_attack(1, 3);
  s.del_argument(7);
  EXPECT_TRUE(s.failed());
  EXPECT_EQ(s.error(), "no argument \"3\"");
  EXPECT_EQ(s.solve_cred(), AFSolver::ERROR);
  EXPECT_EQ(s.last_answer(), AFSolver::ERROR);
  EXPECT_EQ(s.val(1), 0);
  EXPECT_FALSE(s.witness());
}

// Numbers added out of order, so slots and numbers differ; the witness
// comes back in numbers, ascending, and lasts until the next edit.
TEST(AFSolver, WitnessInNumbers) {
  AFSolver s(Sem::PR);
  for (long long a : {5, 2, 9}) s.add_argument(a);
  s.add_attack(5, 2);
  s.add_attack(2, 5);
  s.add_attack(9, 5);
  EXPECT_EQ(s.last_answer(), AFSolver::NONE);
  EXPECT_EQ(s.solve_cred({2}), AFSolver::YES);
  EXPECT_EQ(s.last_answer(), AFSolver::YES);
  EXPECT_EQ(s.witness(), (Numbers{2, 9}));
  EXPECT_EQ(s.val(5), -5);
  EXPECT_EQ(s.val(9), 9);
  EXPECT_EQ(s.val(7), 0);
  s.add_argument(7);
  EXPECT_EQ(s.last_answer(), AFSolver::NONE);
  EXPECT_FALSE(s.witness());
  EXPECT_EQ(s.solve_skept({5}), AFSolver::NO);
  EXPECT_EQ(s.witness(), (Numbers{2, 7, 9}));
  EXPECT_EQ(s.solve_skept({2}), AFSolver::YES);
  EXPECT_FALSE(s.witness());  // a sceptical yes has none
  // A number deleted and added again comes back without its attacks.
  s.del_argument(5);
  s.add_argument(5);
  EXPECT_EQ(s.solve_cred({5}), AFSolver::YES);
  EXPECT_EQ(s.witness(), (Numbers{2, 5, 7, 9}));
}

TEST(AFSolver, Files) {
  const struct {
    const char* name;
    const char* text;
    const char* fault;  // nullptr: reads 1 -> 2 -> 3
  } files[] = {
      {"plain", "p af 3\n1 2\n2 3\n", nullptr},  // no ending: ICCMA 2023
      {"g.i23", "p af 3\n1 2\n1 2\n2 3\n", nullptr},
      {"g.apx", "arg(1).\narg(2).\narg(3).\natt(1,2).\natt(2,3).\n", nullptr},
      {"names.apx", "arg(1).\narg(a).\n", "argument names are positive integers, not \"a\""},
      {"zero.tgf", "01\n#\n", "argument names are positive integers, not \"01\""},
      {"bad.af", "p af 2\n1 3\n", "line 2: "},
      {"g.txt", "p af 1\n", "cannot tell the format"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    // In a folder whose name holds a '.': only the file's own name counts.
    fs::create_directories(tool::scratch_dir() + "/in.dir");
    const std::string path = tool::write_file(std::string("in.dir/") + f.name, f.text);
    if (f.fault) {
      EXPECT_NE(message([&] { AFSolver::from_file(path); }).find(f.fault), std::string::npos);
      continue;
    }
    AFSolver s = AFSolver::from_file(path, Sem::ST);
    EXPECT_EQ(s.solve_skept({3}), AFSolver::YES);
    EXPECT_EQ(s.solve_cred({2}), AFSolver::NO);
    s.add_argument(4);
    s.add_attack(4, 1);
    EXPECT_EQ(s.solve_cred({2}), AFSolver::YES);
    EXPECT_EQ(s.witness(), (Numbers{2, 4}));
    EXPECT_FALSE(s.failed());
  }
}

// A stop asked by the caller's scope leaves either mode by Interrupted and
// is no error: the solver answers the same question afterwards.
TEST(AFSolver, InterruptedIsNoErrorState) {
  for (AFSolver::OnError mode : {AFSolver::OnError::STATE, AFSolver::OnError::THROW}) {
    AFSolver s(Sem::PR, mode);
    for (long long a = 1; a <= 6000; ++a) s.add_argument(a);
    for (long long a = 1; a < 6000; a += 2) {
      s.add_attack(a, a + 1);
      s.add_attack(a + 1, a);
    }
    {
      tarvind::StopScope scope;
      scope.set_timeout(0);
      EXPECT_THROW(s.solve_cred({5001}), tarvind::Interrupted);
    }
    EXPECT_FALSE(s.failed());
    EXPECT_EQ(s.solve_cred({5001}), AFSolver::YES);
    EXPECT_EQ(s.val(5001), 5001);
    EXPECT_EQ(s.val(5002), -5002);
  }
}
