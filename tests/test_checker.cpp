// tarvind-check against hostile proofs and failing reads, its DRAT core on
// exact RAT cases and against brute force on random small formulas.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "check/drat.h"
#include "tool.h"

using namespace tarvind;

namespace fs = std::filesystem;

namespace {

const std::string ODD = std::string(TARVIND_EXAMPLES) + "/odd_cycle.apx";

tool::Result check(const std::vector<std::string>& args, const std::function<void()>& setup = [] {}) {
  return tool::run_child(args, setup, TARVIND_CHECK_BIN);
}

// A fresh certificate of EE-ST on the odd cycle, whose one proof is
// no_other.drat.
std::string odd_certificate(const std::string& name) {
  const std::string dir = tool::scratch_dir() + "/" + name;
  fs::remove_all(dir);
  EXPECT_EQ(tool::run({"-p", "EE-ST", "-f", ODD, "--certify", dir}).status, 0);
  return dir;
}

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Under 64 MB of address space an allocation by a variable's number (2e9
// of them) cannot succeed; the sanitizers' shadow memory needs more.
void limit_64m() {
  struct rlimit l;
  l.rlim_cur = l.rlim_max = rlim_t{64} << 20;
  setrlimit(RLIMIT_AS, &l);
}

// Every assignment of the variables 1..vars falsifies a clause.
bool unsatisfiable(int vars, const std::vector<int>& formula) {
  for (unsigned m = 0; m < (1u << vars); ++m) {
    bool all = true, sat = false;
    for (int l : formula) {
      if (l == 0) {
        all = all && sat;
        sat = false;
        continue;
      }
      const bool v = (m >> (std::abs(l) - 1)) & 1;
      sat = sat || (l > 0) == v;
    }
    if (all) return false;
  }
  return true;
}

}  // namespace

TEST(Checker, HelpAndVersion) {
  const auto help = check({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: tarvind-check -p TASK", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const auto version = check({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, tool::run({"--version"}).out.replace(0, 7, "tarvind-check"));
}

// A verdict that standard output did not take is no success.
TEST(Checker, ALostVerdictIsAFailure) {
  const std::string dir = odd_certificate("full");
  const auto full = [] {
    const int fd = open("/dev/full", O_WRONLY);
    dup2(fd, 1);
    close(fd);
  };
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-p", "EE-ST", "-f", ODD, dir},
                                               std::vector<std::string>{"--help"}}) {
    const auto r = check(args, full);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("Fail: could not write to standard output"), std::string::npos) << r.err;
  }
}

// ABA files are checked on their own terms: an abstract framework's
// certificate does not pass for one of theirs.
TEST(Checker, AnAbstractCertificateFailsOnAbaInput) {
  const auto r = check({"-p", "EE-ST", "-f", std::string(TARVIND_EXAMPLES) + "/fork.aba", odd_certificate("aba")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("REJECTED ", 0), 0u) << r.out;
}

// Each case replaces the certificate's proof; under a small address-space
// limit, so that sizing anything by a variable's number fails.
TEST(Checker, HostileProofs) {
  const std::string dir = odd_certificate("hostile");
  const std::string valid = tool::slurp(dir + "/no_other.drat");
  ASSERT_EQ(valid.substr(valid.size() - 2), "0\n");
  const std::string lemma1 = valid.substr(0, valid.find('\n') + 1);
  const struct {
    const char* what;
    std::string proof;
    const char* out;  // the start of standard output
    const char* err;  // a part of standard error
  } cases[] = {
      {"the proof as written", valid, "VERIFIED\n", ""},
      {"a unit far beyond the CNF", "100000000 0\n" + valid, "VERIFIED\n", ""},
      {"the largest number", "2000000000 0\n" + valid, "VERIFIED\n", ""},
      {"large numbers of both signs", "-2000000000 1999999999 0\nd 1999999998 0\n" + valid, "VERIFIED\n", ""},
      {"a number beyond the largest", "2000000001 0\n" + valid,
       "REJECTED obligation no_other: no_other.drat: line 1: not a text DRAT line", ""},
      {"a RAT lemma over a large number refuted", "2000000000 0\n-2000000000 0\n" + valid,
       "REJECTED obligation no_other: no_other.drat: line 2: the lemma is neither RUP nor RAT", ""},
      {"deleting a clause the checker does not hold", "d 1 2 3 0\nd 70000000 0\n" + valid, "VERIFIED\n", ""},
      {"empty", "", "REJECTED obligation no_other: no_other.drat: the proof does not derive the empty clause", ""},
      {"the empty clause cut off", valid.substr(0, valid.size() - 2),
       "REJECTED obligation no_other: no_other.drat: the proof does not derive the empty clause", ""},
      {"cut inside a clause", lemma1.substr(0, lemma1.size() - 3),
       "REJECTED obligation no_other: no_other.drat: line 1: a clause without its closing 0", ""},
      {"a number cut from its sign", "-", "REJECTED obligation no_other: no_other.drat: line 1: not a text DRAT line",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(dir + "/no_other.drat", c.proof);
    const auto r = check({"-p", "EE-ST", "-f", ODD, dir}, tool::ASAN ? [] {} : limit_64m);
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out << r.err;
    EXPECT_EQ(r.status, std::string(c.out) == "VERIFIED\n" ? 0 : 1);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

// A proof that needs more memory than there is fails, naming the file.
TEST(Checker, OutOfMemoryIsAFailure) {
  if (tool::ASAN) GTEST_SKIP() << "address-space limits do not fit the sanitizers' shadow memory";
  const std::string dir = odd_certificate("oom");
  std::string huge;
  for (int i = 0; i < 12000000; ++i) huge += "1 ";
  put(dir + "/no_other.drat", huge + "0\n0\n");
  const auto r = check({"-p", "EE-ST", "-f", ODD, dir}, limit_64m);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Fail: out of memory checking " + dir + "/no_other.drat"), std::string::npos) << r.err;
}

// Reads that fail part-way, in the first file of the certificate and in
// the proof, read last: a Fail: line naming the file, never a verdict.
TEST(Checker, FailingReadsAreFailures) {
  const std::string dir = odd_certificate("disk");
  // Comments make the proof long enough for the fault to land inside it.
  put(dir + "/no_other.drat", std::string(4000, 'c') + "\n" + tool::slurp(dir + "/no_other.drat"));
  // The framework's first bytes, looked at to tell its compression, are
  // read again from the start.
  const long long framework = static_cast<long long>(fs::file_size(ODD)) +
                              std::min<long long>(static_cast<long long>(fs::file_size(ODD)), 10);
  long long all = framework;
  for (const auto& e : fs::directory_iterator(dir)) all += static_cast<long long>(e.file_size());
  const long long drat = static_cast<long long>(fs::file_size(dir + "/no_other.drat"));
  const struct {
    long long after;
    bool eof;  // the read ends early instead of failing
    std::string fail;
  } cases[] = {
      {framework + 1, false, dir + "/answer: Input/output error"},
      {all - 2000, false, dir + "/no_other.drat: Input/output error"},
      {all - 1, false, dir + "/no_other.drat: Input/output error"},
      {all - 2000, true,
       dir + "/no_other.drat: it ended after " + std::to_string(drat - 2000) + " of " + std::to_string(drat) +
           " bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    const auto r = check({"-p", "EE-ST", "-f", ODD, dir}, [&c] {
      setenv("LD_PRELOAD", TARVIND_READ_FAULT, 1);
      setenv("TARVIND_FAULT_AFTER", std::to_string(c.after).c_str(), 1);
      if (c.eof) setenv("TARVIND_FAULT_EOF", "1", 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Fail: could not read " + c.fail), std::string::npos) << r.err;
  }
  // Without the fault the same certificate holds.
  EXPECT_EQ(check({"-p", "EE-ST", "-f", ODD, dir}).out, "VERIFIED\n");
  // A FIFO or a device in place of a file would stall the check or feed it
  // without end.
  fs::remove(dir + "/no_other.drat");
  ASSERT_EQ(mkfifo((dir + "/no_other.drat").c_str(), 0600), 0);
  fs::remove(dir + "/answer");
  fs::create_symlink("/dev/zero", dir + "/answer");
  const auto r = check({"-p", "EE-ST", "-f", ODD, dir});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Through a link it is refused before any read.
  EXPECT_NE(r.err.find("Fail: could not read " + dir + "/answer: the file is a symbolic link or not a regular file"),
            std::string::npos)
      << r.err;
  fs::remove(dir + "/answer");
  put(dir + "/answer", "[]\n");
  const auto fifo = check({"-p", "EE-ST", "-f", ODD, dir});
  EXPECT_NE(fifo.err.find("Fail: could not read " + dir + "/no_other.drat: not a regular file"), std::string::npos)
      << fifo.err;
}

TEST(Drat, RatCases) {
  // (1 2) (-1 2): (1) is RAT on 1, its one resolvent (1 2) being in the
  // formula; with (-1 -2) too the resolvent (1 -2) is not RUP.
  const std::vector<int> two = {1, 2, 0, -1, 2, 0};
  const std::vector<int> three = {1, 2, 0, -1, 2, 0, -1, -2, 0};
  const char* const accepted = "the proof does not derive the empty clause";
  const struct {
    const char* what;
    std::vector<int> formula;
    const char* proof;
    const char* why;
  } cases[] = {
      {"a true RAT lemma", two, "1 0\n", accepted},
      {"a lemma neither RUP nor RAT", three, "1 0\n", "line 1: the lemma is neither RUP nor RAT"},
      {"RAT on the first literal only", three, "1 3 0\n", "line 1: the lemma is neither RUP nor RAT"},
      {"a fresh first literal", three, "3 1 0\n", accepted},
      {"a candidate deleted after the lists were built", three, "5 0\nd -1 -2 0\n1 0\n", accepted},
      {"a candidate added after the lists were built", two, "5 0\n-1 -2 0\n1 0\n", "line 3: the lemma is neither RUP nor RAT"},
      {"a tautological resolvent", two, "-1 -2 0\n", accepted},
      {"formula numbers far beyond its size", {1000000000, 0, -1000000000, 0}, "0\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DratVerdict v = check_drat(2, c.formula, c.proof);
    const std::string why = c.why;
    EXPECT_EQ(v.ok, why.empty());
    EXPECT_EQ(v.why, why);
    // Fed a byte at a time, as blocks may end anywhere.
    DratCheck bytes(2, c.formula);
    for (const char* p = c.proof; *p && bytes.feed(p, 1); ++p) {
    }
    const DratVerdict w = bytes.finish();
    EXPECT_EQ(w.ok, v.ok);
    EXPECT_EQ(w.why, v.why);
  }
}

// Deleted clauses are dropped once they hold half the literals, and the
// clauses are renumbered: deletions, RUP and RAT checks after that still
// see the live clauses and only them.
TEST(Drat, DroppingDeletedClausesKeepsTheVerdicts) {
  const std::vector<int> chain = {1, 2, 0, 1, -2, 0, -1, 3, 0, -1, -3, 0};
  // The 300 clauses (f 4) on fresh f are deleted, which drops them; (7 4),
  // added after them, stays and is renumbered. Variable 4 is none of the
  // formula's, so nothing else implies what they say.
  std::string junk;
  for (int i = 0; i < 300; ++i) junk += std::to_string(10 + i) + " 4 0\n";
  junk += "7 4 0\n";
  for (int i = 0; i < 300; ++i) junk += "d " + std::to_string(10 + i) + " 4 0\n";
  const char* const accepted = "the proof does not derive the empty clause";
  const struct {
    const char* what;
    const char* proof;
    const char* why;
  } cases[] = {
      {"RUP on the clauses kept", "1 0\n0\n", ""},
      {"a deletion after the drop", "d 1 2 0\n1 0\n0\n", "line 603: the lemma is neither RUP nor RAT"},
      {"RAT with the last deleted clause gone", "-309 0\n", accepted},
      {"RAT against the clause kept", "-7 0\n", "line 602: the lemma is neither RUP nor RAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DratVerdict v = check_drat(3, chain, junk + c.proof);
    EXPECT_EQ(v.ok, std::string(c.why).empty());
    EXPECT_EQ(v.why, c.why);
  }
}

// Random formulas over up to 5 variables: a proof accepted means brute
// force finds no model; on every unsatisfiable one the decision-tree proof
// with fresh-variable RAT lemmas and deletions mixed in is accepted.
TEST(Drat, AgreesWithBruteForce) {
  std::mt19937 rng(30);
  int refuted = 0, accepted_random = 0;
  for (int round = 0; round < 400; ++round) {
    const int n = 1 + static_cast<int>(rng() % 5);
    const int m = 1 + static_cast<int>(rng() % 14);
    const auto lit = [&](int vars) {
      const int v = 1 + static_cast<int>(rng() % vars);
      return rng() % 2 ? v : -v;
    };
    std::vector<int> f;
    for (int k = 0; k < m; ++k) {
      const int len = 1 + static_cast<int>(rng() % 3);
      for (int i = 0; i < len; ++i) f.push_back(lit(n));
      f.push_back(0);
    }
    const bool unsat = unsatisfiable(n, f);
    // Random lemmas, some over variables beyond the formula's, some
    // deletions, then the empty clause.
    std::string proof;
    for (int k = static_cast<int>(rng() % 8); k > 0; --k) {
      if (rng() % 4 == 0) proof += "d ";
      for (int i = static_cast<int>(rng() % 3); i >= 0; --i) proof += std::to_string(lit(n + 2)) + " ";
      proof += "0\n";
    }
    proof += "0\n";
    const DratVerdict v = check_drat(n, f, proof);
    if (v.ok) {
      EXPECT_TRUE(unsat) << proof;
      ++accepted_random;
    }
    if (!unsat) continue;
    // The negation of every partial assignment, deepest first, is RUP.
    std::string tree;
    int fresh = n + 1;
    for (int depth = n; depth >= 0; --depth)
      for (unsigned a = 0; a < (1u << depth); ++a) {
        if (rng() % 3 == 0) tree += std::to_string(fresh++) + " " + std::to_string(lit(n)) + " 0\n";
        if (rng() % 5 == 0) tree += "d " + std::to_string(fresh - 1) + " 7 0\n";
        for (int i = 0; i < depth; ++i) tree += std::to_string((a >> i) & 1 ? -(i + 1) : i + 1) + " ";
        tree += "0\n";
      }
    const DratVerdict t = check_drat(n, f, tree);
    EXPECT_TRUE(t.ok) << t.why << "\n" << tree;
    ++refuted;
  }
  EXPECT_GT(refuted, 50);
  EXPECT_GT(accepted_random, 5);
}
