// How --certify writes its folder: whole or not at all, never through a
// link inside it, never over a folder of other files, and with the failing
// file named.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tool.h"

namespace fs = std::filesystem;

namespace {

tool::Result check(const std::vector<std::string>& args) { return tool::run_child(args, [] {}, TARVIND_CHECK_BIN); }

std::set<std::string> listing(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

// Entries beside `dir` that a run left behind: its fresh folders.
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> out;
  const std::string prefix = "." + fs::path(dir).filename().string() + ".new-";
  for (const auto& e : fs::directory_iterator(fs::path(dir).parent_path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
  return out;
}

std::string fresh_dir(const std::string& name) {
  const std::string dir = tool::scratch_dir() + "/" + name;
  fs::remove_all(dir);
  return dir;
}

// k pairs of arguments attacking each other: 2^k stable extensions.
std::string pairs(const std::string& name, int k) {
  std::string apx;
  for (int i = 0; i < k; ++i) {
    const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
    apx += "arg(" + a + ").\narg(" + b + ").\natt(" + a + "," + b + ").\natt(" + b + "," + a + ").\n";
  }
  return tool::write_file(name, apx);
}

}  // namespace

// What was in DIR before a run, and what must be there after it.
TEST(CertifyFolder, ReplacesTheOldCertificateWholeAndFollowsNoLinkInside) {
  const std::string apx = std::string(TARVIND_EXAMPLES) + "/several_preferred.apx";
  const std::string victim = tool::write_file("folder_victim.txt", "untouched\n");
  const struct {
    const char* what;
    std::function<void(const std::string&)> before;  // on a DC-PR certificate in DIR
  } cases[] = {
      {"stale files", [](const std::string& d) { std::ofstream(d + "/maximal_9.cnf") << "p cnf 0 0\n"; }},
      {"answer links out",
       [&](const std::string& d) {
         fs::remove(d + "/answer");
         fs::create_symlink(victim, d + "/answer");
       }},
      {"proof links out", [&](const std::string& d) { fs::create_symlink(victim, d + "/no_other.drat"); }},
      {"index links out",
       [&](const std::string& d) {
         fs::remove(d + "/index.txt");
         fs::create_symlink(victim, d + "/index.txt");
       }},
  };
  const std::vector<std::string> ee{"-p", "EE-ST", "-f", apx};
  for (const auto& c : cases) {
    const std::string dir = fresh_dir("folder_old");
    ASSERT_EQ(tool::run({"-p", "DC-PR", "-f", apx, "-a", "a", "--certify", dir}).status, 0);
    c.before(dir);
    auto args = ee;
    args.insert(args.end(), {"--certify", dir});
    const auto r = tool::run(args);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(tool::slurp(victim), "untouched\n") << c.what;
    EXPECT_EQ(listing(dir), (std::set<std::string>{"answer", "index.txt", "no_other.cnf", "no_other.drat"})) << c.what;
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_FALSE(fs::is_symlink(e.symlink_status())) << c.what;
    auto checked = ee;
    checked.push_back(dir);
    EXPECT_EQ(check(checked).out, "VERIFIED\n") << c.what;
    EXPECT_TRUE(leftovers(dir).empty()) << c.what;
  }
  // DIR itself a link: the folder it points to takes the certificate.
  const std::string real = fresh_dir("folder_real"), link = fresh_dir("folder_link");
  fs::create_directories(real);
  fs::create_symlink(real, link);
  auto args = ee;
  args.insert(args.end(), {"--certify", link});
  ASSERT_EQ(tool::run(args).status, 0);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(listing(real).count("no_other.drat"), 1u);
}

// A DIR that is not a certificate's folder is left as it is, and the run
// fails before solving.
TEST(CertifyFolder, RefusesToReplaceOtherFiles) {
  const std::string apx = std::string(TARVIND_EXAMPLES) + "/chain.apx";
  const std::string notes = fresh_dir("folder_notes"), nested = fresh_dir("folder_nested");
  fs::create_directories(notes);
  std::ofstream(notes + "/notes.md") << "mine\n";
  fs::create_directories(nested + "/covered.cnf");
  const std::string file = tool::write_file("folder_plain_file", "mine\n");
  const struct {
    std::string dir, fail;
  } cases[] = {
      {notes, "holds notes.md, which is no file of a certificate: not replaced"},
      {nested, "holds covered.cnf, which is no file of a certificate: not replaced"},
      {file, "exists and is not a folder"},
  };
  for (const auto& c : cases) {
    const auto before = fs::is_directory(c.dir) ? listing(c.dir) : std::set<std::string>{};
    const auto r = tool::run({"-p", "EE-PR", "-f", apx, "--certify", c.dir});
    EXPECT_EQ(r.status, 1) << c.dir;
    EXPECT_EQ(r.out, "") << c.dir;
    EXPECT_NE(r.err.find("Fail: certificate: " + c.dir + " " + c.fail), std::string::npos) << r.err;
    if (fs::is_directory(c.dir)) {
      EXPECT_EQ(listing(c.dir), before);
    }
  }
  EXPECT_EQ(tool::slurp(file), "mine\n");
}

// Killed at any moment, a run leaves the old certificate or the new one;
// the next run clears what a killed one left beside DIR.
TEST(CertifyFolder, AKilledRunLeavesTheOldCertificateOrTheNew) {
  const std::string small = std::string(TARVIND_EXAMPLES) + "/several_preferred.apx";
  const std::string big = pairs("folder_pairs.apx", 8);
  const std::string dir = fresh_dir("folder_killed");
  const std::vector<std::string> old_task{"-p", "EE-PR", "-f", small}, new_task{"-p", "EE-CO", "-f", big};
  const auto certify = [&](std::vector<std::string> args, long usec) {
    args.insert(args.end(), {"--certify", dir});
    return tool::run_child(args, [usec] {
      if (usec == 0) return;
      itimerval t{};
      t.it_value.tv_usec = usec;
      setitimer(ITIMER_REAL, &t, nullptr);  // kept across exec; SIGALRM ends the run
    });
  };
  const auto verified = [&](std::vector<std::string> args) {
    args.push_back(dir);
    return check(args).out == "VERIFIED\n";
  };
  ASSERT_EQ(certify(new_task, 0).status, 0);
  const auto new_files = listing(dir);
  int killed = 0;
  for (long usec : {1000L, 5000L, 15000L, 30000L, 50000L, 70000L}) {
    ASSERT_EQ(certify(old_task, 0).status, 0);
    const auto old_files = listing(dir);
    const auto r = certify(new_task, usec);
    killed += r.signal == SIGALRM;
    if (verified(old_task)) {
      EXPECT_EQ(listing(dir), old_files) << usec;
    } else {
      EXPECT_TRUE(verified(new_task)) << usec;
      EXPECT_EQ(listing(dir), new_files) << usec;
    }
  }
  EXPECT_GT(killed, 0);
  ASSERT_EQ(certify(old_task, 0).status, 0);
  EXPECT_TRUE(leftovers(dir).empty());
}

// A file that cannot be written is named, the proof file included, and
// the old certificate stays.
TEST(CertifyFolder, NamesTheFileThatCouldNotBeWritten) {
  const std::string apx = pairs("folder_limit.apx", 9);
  const std::string dir = fresh_dir("folder_limit");
  const std::vector<std::string> task{"-p", "EE-ST", "-f", apx, "--certify", dir};
  ASSERT_EQ(tool::run(task).status, 0);
  std::vector<std::pair<std::string, uintmax_t>> sizes;  // in the order they are written
  for (const char* f : {"answer", "no_other.cnf", "no_other.drat", "index.txt"})
    sizes.emplace_back(f, fs::file_size(dir + "/" + f));
  const auto old_files = listing(dir);
  // Each limit lets the files before the named one through.
  uintmax_t below = 0;
  std::vector<std::string> tried;
  for (const auto& [name, size] : sizes) {
    if (size <= below) continue;
    tried.push_back(name);
    const rlim_t limit = below + (size - below) / 2;
    const auto r = tool::run_child(task, [limit] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit l{limit, limit};
      setrlimit(RLIMIT_FSIZE, &l);
    });
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("Fail: certificate: could not write " + dir + "/" + name + ": File too large"),
              std::string::npos)
        << name << ": " << r.err;
    EXPECT_EQ(listing(dir), old_files) << name;
    below = std::max(below, size);
  }
  // The proof, the largest file here, is among them.
  EXPECT_NE(std::find(tried.begin(), tried.end(), "no_other.drat"), tried.end());
}
