// One input layer for every face: compression told by the data, whatever
// the name or -fo says, from a file, a pipe or memory; the same for the
// command line and the library; a directory, an over-long line and an
// unknown ending are failures that name their cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "compress.h"
#include "io/input.h"
#include "tarvind/aba.hpp"
#include "tarvind/tarvind.hpp"
#include "tool.h"

namespace {

using packed::bzip2;
using packed::gzip;
using packed::xz;
using tarvind::Sem;

// Two preferred extensions: a framework read as empty shows as [[]].
const std::string APX = "arg(a).\narg(b).\natt(a,b).\natt(b,a).\n";

// Standard input from a pipe (not seekable), fed by a writer process.
tool::Result piped(const std::vector<std::string>& args, const std::string& bytes) {
  return tool::run_child(args, [&] {
    int fds[2];
    if (pipe(fds) != 0) _exit(126);
    if (fork() == 0) {
      close(fds[0]);
      signal(SIGPIPE, SIG_IGN);
      size_t at = 0;
      while (at < bytes.size()) {
        const ssize_t k = write(fds[1], bytes.data() + at, bytes.size() - at);
        if (k <= 0) break;
        at += static_cast<size_t>(k);
      }
      _exit(0);
    }
    close(fds[1]);
    dup2(fds[0], 0);
    close(fds[0]);
  });
}

}  // namespace

TEST(Input, CompressionIsToldByTheBytesOnEveryFace) {
  const std::string want = tool::run({"-p", "EE-PR", "-f", tool::write_file("plain.apx", APX)}).out;
  ASSERT_NE(want.find("[[a],[b]]"), std::string::npos) << want;
  const struct {
    const char* kind;
    std::string bytes;
    const char* misleading;  // a name whose compression ending is wrong
  } packed[] = {{"plain", APX, "m.apx.gz"},
                {"gz", gzip(APX), "m.apx.xz"},
                {"xz", xz(APX), "m.apx.bz2"},
                {"bz2", bzip2(APX), "m.apx"}};
  for (const auto& p : packed) {
    SCOPED_TRACE(p.kind);
    const std::string tag = std::string(p.kind) + "-";
    const std::string misnamed = tool::write_file(tag + p.misleading, p.bytes);
    const std::string unnamed = tool::write_file(tag + "g.txt", p.bytes);
    const struct {
      const char* how;
      tool::Result r;
    } runs[] = {
        {"misleading name", tool::run({"-p", "EE-PR", "-f", misnamed})},
        {"-fo on a .txt", tool::run({"-p", "EE-PR", "-f", unnamed, "-fo", "apx"})},
        {"file as standard input", tool::run_child({"-p", "EE-PR", "-f", "-", "-fo", "apx"},
                                                   [&] {
                                                     const int fd = open(unnamed.c_str(), O_RDONLY);
                                                     dup2(fd, 0);
                                                     close(fd);
                                                   })},
        {"pipe", piped({"-p", "EE-PR", "-f", "-", "-fo", "apx"}, p.bytes)},
    };
    for (const auto& run : runs) {
      EXPECT_EQ(run.r.status, 0) << run.how << ": " << run.r.err;
      EXPECT_EQ(run.r.out, want) << run.how;
    }
    // The library: by the name's format ending through a wrong compression
    // ending, by a format given for any name, and from the bytes in memory.
    const auto same = [](const tarvind::Framework& f) {
      EXPECT_EQ(f.arguments(), (std::vector<std::string>{"a", "b"}));
      EXPECT_EQ(f.attacks().size(), 2u);
    };
    same(tarvind::Framework::from_file(misnamed));
    same(tarvind::Framework::from_file(unnamed, tarvind::FileFormat::APX));
    same(tarvind::Framework::from_text(p.bytes, tarvind::FileFormat::APX));
  }
  // ABA files through the same layer.
  const std::string aba = "p aba 3\na 1\nc 1 2\nr 2 3\nr 3\n";
  const std::string aba_gz = tool::write_file("t.aba.xz", gzip(aba));
  EXPECT_EQ(tool::run({"-p", "SE-PR", "-f", aba_gz}).out, tool::run({"-p", "SE-PR", "-f", tool::write_file("t.aba", aba)}).out);
  EXPECT_EQ(tarvind::AbaFramework::from_file(aba_gz).atoms().size(), 3u);
  EXPECT_EQ(tarvind::AbaFramework::from_text(bzip2(aba)).atoms().size(), 3u);
}

TEST(Input, FileSystemFailuresAreFileErrors) {
  const std::string dir = tool::scratch_dir();
  const struct {
    std::string path;
    int code;
  } cases[] = {{dir + "/missing.apx", ENOENT}, {dir, EISDIR}, {dir + "/x.apx/y.apx", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    for (int face = 0; face < 3; ++face) {
      try {
        if (face == 0) tarvind::Framework::from_file(c.path, tarvind::FileFormat::APX);
        if (face == 1) tarvind::AbaFramework::from_file(c.path);
        if (face == 2) tarvind::AFSolver::from_file(c.path, tarvind::Sem::CO, tarvind::AFSolver::OnError::THROW,
                                                    tarvind::FileFormat::I23);
        ADD_FAILURE() << "face " << face << " read it";
      } catch (const tarvind::FileError& e) {
        EXPECT_EQ(e.code(), c.code) << face;
        EXPECT_EQ(e.path(), c.path);
        EXPECT_EQ(std::string(e.what()).rfind("could not open \"" + c.path + "\": ", 0), 0u) << e.what();
      }
    }
  }
  // What a file holds is no file-system failure.
  const std::string bad = tool::write_file("bad.apx.gz", gzip(APX).substr(0, 20));
  try {
    tarvind::Framework::from_file(bad);
    ADD_FAILURE() << "read a cut gzip file";
  } catch (const tarvind::FileError& e) {
    ADD_FAILURE() << "a FileError: " << e.what();
  } catch (const tarvind::Error& e) {
    EXPECT_NE(std::string(e.what()).find("the gzip data ends early"), std::string::npos) << e.what();
  }
  const auto r = tool::run({"-p", "EE-PR", "-f", dir, "-fo", "apx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(tool::without_timings(r.err), "Fail: Could not open file \"" + dir + "\"\n");
}

// A line beyond the limit, a comment line too, ends the read by its number,
// before the reader holds more than the limit; /dev/zero ends that way.
TEST(Input, OverLongLinesFail) {
  const std::string big(tarvind::MAX_LINE_BYTES + 10, 'x');
  const struct {
    const char* name;
    std::string text;
    std::string line;
  } files[] = {
      {"long.af", "p af 2\n#" + big + "\n1 2\n", "line 2"},
      {"long.apx", "arg(a).\narg(b).\natt(a," + big + ").\n", "line 3"},
      {"long.tgf", "a\n" + big, "line 2"},
      {"long.aba", "p aba 2\n# " + big + "\n", "line 2"},
      // Counted across many blocks of short lines.
      {"late.af", "p af 2\n" + [] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += i % 7 ? "1 2\n" : "# c\r\n";
         return s;
       }() + big, "line 100002"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = tool::write_file(f.name, f.text);
    const auto r = tool::run({"-p", "SE-PR", "-f", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tool::without_timings(r.err),
              "Fail: Could not read file \"" + path + "\": " + f.line + " is longer than 64 MB\n");
  }
  const auto zero = tool::run({"-p", "SE-PR", "-f", "/dev/zero", "-fo", "i23"});
  EXPECT_EQ(zero.status, 1);
  EXPECT_EQ(tool::without_timings(zero.err),
            "Fail: Could not read file \"/dev/zero\": line 1 is longer than 64 MB\n");
  try {
    tarvind::Framework::from_text(files[1].text, tarvind::FileFormat::APX);
    ADD_FAILURE() << "read an over-long line";
  } catch (const tarvind::Error& e) {
    EXPECT_EQ(std::string(e.what()), "Could not read the text: line 3 is longer than 64 MB");
  }
  // Just below the limit is a line like any other.
  const std::string fits = "p af 2\n#" + std::string(tarvind::MAX_LINE_BYTES - 2, 'x') + "\n1 2\n";
  EXPECT_EQ(tarvind::Framework::from_text(fits, tarvind::FileFormat::I23).attacks().size(), 1u);
}

// A header far beyond the lines costs nothing: the atoms no line names all
// answer like one such atom, within a memory limit that N atoms would break.
TEST(Input, DeclaredCountsBeyondTheLinesCostNothing) {
  const std::string huge = tool::write_file("huge.aba", "p aba 2000000000\na 1\nc 1 2\n");
  const std::string small = tool::write_file("small.aba", "p aba 5\na 1\nc 1 2\n");
  const auto limited = [](const std::vector<std::string>& args) {
    return tool::run_child(args, [] {
      // The sanitizers' shadow memory needs more room than the limit.
#if !defined(__SANITIZE_ADDRESS__)
      const rlimit lim{rlim_t{1} << 30, rlim_t{1} << 30};
      setrlimit(RLIMIT_AS, &lim);
#endif
    });
  };
  const struct {
    const char* task;
    const char* huge_atom;
    const char* small_atom;
  } cases[] = {{"SE-PR", "1", "1"},          {"EE-ST", "1", "1"},
               {"DC-CO", "1", "1"},          {"DC-CO", "2", "2"},
               {"DC-CO", "1999999999", "5"}, {"DS-PR", "2000000000", "5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.task) + " " + c.huge_atom);
    const auto h = limited({"-p", c.task, "-f", huge, "-a", c.huge_atom});
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(h.out, tool::run({"-p", c.task, "-f", small, "-a", c.small_atom}).out);
  }
  const auto beyond = limited({"-p", "DC-CO", "-f", huge, "-a", "2000000001"});
  EXPECT_EQ(tool::without_timings(beyond.err), "Fail: Atom \"2000000001\" not found (atoms are 1..2000000000)\n");
}

// A framework read stays as read until a call needs its slots; every call
// then answers as one built by edits does, repeated names and attacks
// taken once.
TEST(Input, ReadFrameworksAnswerAsBuiltOnes) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + static_cast<int>(rng() % 6);
    std::string apx, i23 = "p af " + std::to_string(n) + "\n";
    tarvind::Framework built;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 1; i <= n; ++i) {
      apx += "arg(" + std::to_string(i) + ").\n";
      built.add_argument(i);
    }
    if (n > 1) apx += "arg(1).\n";  // declared twice: one argument
    for (int k = static_cast<int>(rng() % 10); k > 0; --k) {
      const std::string a = std::to_string(1 + rng() % n), b = std::to_string(1 + rng() % n);
      apx += "att(" + a + "," + b + ").\n";
      i23 += a + " " + b + "\n";
      if (!built.has_attack(a, b)) pairs.emplace_back(a, b);
      if (!built.has_attack(a, b)) built.add_attack(a, b);
    }
    tarvind::Framework bulk;
    for (int i = 1; i <= n; ++i) bulk.add_argument(i);
    bulk.add_attacks(pairs);
    for (int face = 0; face < 2; ++face) {
      tarvind::Framework f = tarvind::Framework::from_text(face ? i23 : apx, face ? tarvind::FileFormat::I23
                                                                             : tarvind::FileFormat::APX);
      EXPECT_EQ(f.arguments(), built.arguments());
      EXPECT_EQ(f.attacks(), built.attacks());
      EXPECT_EQ(bulk.attacks(), built.attacks());
      // The same extensions; their order follows the SAT instance's history.
      const auto sorted = [](std::vector<tarvind::Extension> e) {
        std::sort(e.begin(), e.end());
        return e;
      };
      for (const Sem sem : {Sem::PR, Sem::ST, Sem::GR})
        EXPECT_EQ(sorted(f.extensions(sem)), sorted(built.extensions(sem)));
    }
  }
  tarvind::Framework f;
  f.add_argument("a");
  f.add_argument("b");
  EXPECT_THROW(f.add_attacks({{"a", "b"}, {"b", "a"}, {"a", "b"}}), tarvind::Error);
  EXPECT_EQ(f.attacks().size(), 2u);
}
