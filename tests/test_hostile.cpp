// Hostile inputs and lost output, through the binary: an answer that cannot
// be written, control bytes and huge names in failure lines, and memory
// guards under an address-space limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cctype>
#include <string>
#include <vector>

#include "tool.h"

namespace {

const std::string EX = std::string(TARVIND_EXAMPLES) + "/";

void stdout_to_full() {
  const int fd = open("/dev/full", O_WRONLY);
  dup2(fd, 1);
  close(fd);
}

// Standard output is a pipe whose reading end is already closed.
void stdout_to_closed_pipe() {
  int p[2];
  if (pipe(p) != 0) _exit(126);
  close(p[0]);
  dup2(p[1], 1);
  close(p[1]);
}

}  // namespace

TEST(LostAnswer, IsAFailureWithStatusOne) {
  const std::vector<std::string> grounded = {"-p", "EE-GR", "-f", EX + "chain.apx"};
  // The heuristic listing is flushed before the search: that write fails first.
  const std::vector<std::string> listed = {"-p", "EE-PR", "-f", EX + "chain.apx"};
  struct Case {
    const char* what;
    void (*setup)();
  } cases[] = {
      {"full device", stdout_to_full},
      {"closed standard output", [] { close(1); }},
      {"closed pipe, SIGPIPE ignored",
       [] {
         stdout_to_closed_pipe();
         signal(SIGPIPE, SIG_IGN);
       }},
  };
  for (const Case& c : cases) {
    for (const auto& args : {grounded, listed}) {
      SCOPED_TRACE(std::string(c.what) + " " + args[1]);
      const auto r = tool::run_child(args, c.setup);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(tool::last_line(r.err), "Fail: could not write the answer");
    }
  }
  // With the default disposition the signal ends the process, as usual.
  const auto r = tool::run_child(grounded, [] {
    stdout_to_closed_pipe();
    signal(SIGPIPE, SIG_DFL);
  });
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err.find("Fail:"), std::string::npos);
}

TEST(FailureLines, QuoteNamesSafely) {
  const std::string esc_name = "\x1b]0;owned\x07";
  const std::string long_name(300, 'n');
  const auto undeclared = [](const std::string& file, const std::string& name) {
    return tool::write_file(file, "arg(a).\natt(a," + name + ").\n");
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"OSC and BEL in an attack's name",
       {"-p", "EE-GR", "-f", undeclared("osc.apx", esc_name)},
       "Fail: Attack names an undeclared argument \"\\x1b]0;owned\\x07\"\n"},
      {"tab kept, DEL escaped",
       {"-p", "EE-GR", "-f", undeclared("del.apx", "a\tb\x7f")},
       "Fail: Attack names an undeclared argument \"a\tb\\x7f\"\n"},
      {"long name cut after 200 bytes",
       {"-p", "EE-GR", "-f", undeclared("long.apx", long_name)},
       "Fail: Attack names an undeclared argument \"" + std::string(200, 'n') + "...\"\n"},
      {"line end in a path",
       {"-p", "EE-GR", "-f", tool::scratch_dir() + "/no\nsuch.apx"},
       "Fail: Could not open file \"" + tool::scratch_dir() + "/no\\x0asuch.apx\"\n"},
      {"escape in the queried name",
       {"-p", "DS-GR", "-f", EX + "chain.apx", "-a", "\x1b[31m"},
       "Fail: Argument \"\\x1b[31m\" not found\n"},
      {"escape in a format", {"-p", "EE-GR", "-f", EX + "chain.apx", "-fo", "\x1b"},
       "Fail: Unknown format \"\\x1b\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = tool::run(c.args);
    EXPECT_EQ(tool::without_timings(r.err), c.err);
  }

  // A binary file read as TGF: one short line on stderr, no control byte
  // but its line end.
  std::string binary = "a\n#\na ";
  for (int i = 0; i < 2000; ++i) {
    const char ch = static_cast<char>((i * 37 + 1) % 256);
    binary += std::isspace(static_cast<unsigned char>(ch)) ? 'x' : ch;  // one token
  }
  const auto r = tool::run({"-p", "EE-GR", "-f", tool::write_file("binary.tgf", binary)});
  const std::string err = tool::without_timings(r.err);
  ASSERT_EQ(err.rfind("Fail: Attack names an undeclared argument \"", 0), 0u) << err;
  EXPECT_LT(err.size(), 1000u);
  for (size_t i = 0; i + 1 < err.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(err[i]);
    EXPECT_FALSE((c < 0x20 && c != '\t') || c == 0x7f) << "byte " << i;
  }
  EXPECT_EQ(err.substr(err.size() - 5), "...\"\n");
}

TEST(FailureLines, AnswersKeepNamesAsRead) {
  const std::string name = "\x1b[1mbold\x07";
  const auto apx = tool::write_file("raw_names.apx", "arg(" + name + ").\n");
  const auto r = tool::run({"-p", "EE-GR", "-f", apx});
  EXPECT_EQ(r.out, "[[" + name + "]]\n");
}

// The guards must read the process limit, not only MemAvailable: without it
// "exp" tries to allocate and ends with "out of memory", and "exps" fills a
// two-way star's 10^8 entries.
TEST(MemoryGuards, RespectTheAddressSpaceLimit) {
  if (tool::ASAN) GTEST_SKIP() << "an address-space limit fails under AddressSanitizer for other reasons";
  auto star = [](int leaves) {
    std::string s = "arg(c).\n";
    for (int i = 0; i < leaves; ++i) s += "arg(l" + std::to_string(i) + ").\n";
    for (int i = 0; i < leaves; ++i)
      s += "att(c,l" + std::to_string(i) + ").\natt(l" + std::to_string(i) + ",c).\n";
    return s;
  };
  const auto big_star = tool::write_file("star10000.apx", star(10000));
  const auto small_star = tool::write_file("star100.apx", star(100));
  const auto chain = tool::write_file("chain9000.tgf", [] {
    std::string s;
    for (int i = 0; i < 9000; ++i) s += std::to_string(i) + "\n";
    return s + "#\n0 1\n";
  }());
  const auto limit_1g = [] {
    struct rlimit l;
    l.rlim_cur = l.rlim_max = rlim_t{1} << 30;
    setrlimit(RLIMIT_AS, &l);
  };
  struct Case {
    const char* keyword;
    std::string file;
    std::string args;
  } cases[] = {
      {"exps", big_star, "10001"},
      {"exp", chain, "9000"},
      {"dynexp", chain, "9000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    const std::string expr = std::string(c.keyword) + (c.keyword[0] == 'd' ? " 5" : "");
    const auto r = tool::run_child({"-p", "SE-PR", "-f", c.file, "-H", expr}, limit_1g);
    EXPECT_EQ(tool::without_timings(r.err),
              std::string("Fail: Heuristic \"") + c.keyword + "\" needs too much memory for " +
                  c.args + " arguments\nFail: heuristic could not be parsed\n");
  }
  // Under the same limit a small framework still gets its answer.
  const auto r = tool::run_child({"-p", "SE-ST", "-f", small_star, "-H", "exps"}, limit_1g);
  EXPECT_EQ(tool::without_timings(r.err), "");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(tool::last_line(r.out).empty());
}
