// Standard output holds the answer and nothing else, whatever the linked SAT
// library writes: a build of tarvind whose IPASIR library writes to
// descriptor 1 on every call answers every task with clean output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool.h"

#ifdef TARVIND_NOISY_BIN

namespace {

const std::string EX = TARVIND_EXAMPLES "/";

// Refuted at the root by propagation: the case where CaDiCaL itself remarks
// on standard output.
const char* const ROOT_REFUTED = "p af 5\n1 2\n1 3\n2 3\n4 1\n4 3\n3 4\n5 1\n1 5\n5 3\n2 2\n5 5\n";

}  // namespace

TEST(CleanOutput, NoisySatLibraryNeverReachesStandardOutput) {
  const std::string refuted = tool::write_file("refuted.af", ROOT_REFUTED);
  const std::string several = EX + "several_preferred.apx";
  const std::string several_i23 = tool::write_file(
      "several.af", "p af 5\n1 2\n2 1\n3 4\n4 3\n4 5\n5 5\n");
  struct Input {
    std::string path, arg;
    bool i23;
  } inputs[] = {{refuted, "1", true}, {several_i23, "3", true}, {several, "a", false}};
  bool heard = false;
  for (const Input& in : inputs)
    for (const char* problem : {"EE", "SE", "DC", "DS"})
      for (const char* sem : {"CO", "PR", "ST", "SST", "STG", "ID"}) {
        const std::string task = std::string(problem) + "-" + sem;
        std::vector<std::string> args{"-p", task, "-f", in.path, "--engine", "sat"};
        if (problem[0] == 'D') args.insert(args.end(), {"-a", in.arg});
        SCOPED_TRACE(task + " " + in.path);
        const auto r = tool::run_child(args, [] {}, TARVIND_NOISY_BIN);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(tool::stray_line(r.out, problem, in.i23), "") << r.out;
        heard = heard || r.err.find("c noisy") != std::string::npos;
      }
  // The library did talk; its lines went to standard error.
  EXPECT_TRUE(heard);
}

#endif

#ifdef TARVIND_OTHER_SAT_BIN

// Built as on any IPASIR library, the program refuses --certify, whose
// proofs only CaDiCaL writes.
TEST(CleanOutput, OtherSatLibraryRefusesCertify) {
  const std::string f = tool::write_file("refuse.af", "p af 2\n1 2\n");
  const auto r = tool::run_child({"-p", "DC-PR", "-f", f, "-a", "1", "--certify",
                                  ::testing::TempDir() + "refused-certificate"},
                                 [] {}, TARVIND_OTHER_SAT_BIN);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Fail: --certify needs CaDiCaL", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

#endif
