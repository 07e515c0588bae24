// Runs the built tarvind binary and captures its two streams, and writes
// temporary input files; shared by the end-to-end tests.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tool {

// Address-space limits do not fit AddressSanitizer's shadow memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ASAN = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ASAN = true;
#else
constexpr bool ASAN = false;
#endif
#else
constexpr bool ASAN = false;
#endif

struct Result {
  std::string out, err;
  int status = -1;  // exit status, or -1 when the process did not exit normally
  int signal = 0;   // the signal that ended it, if one did
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A private scratch directory per test process under the system's temporary
// folder, removed with everything in it when the process ends.
class ScratchDir {
 public:
  ScratchDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string tmpl = ((ec ? fs::path("/tmp") : base) / "tarvind-test-XXXXXX").string();
    const char* d = mkdtemp(tmpl.data());
    path = d ? std::string(d) : (ec ? fs::path("/tmp") : base).string();
    owned = d != nullptr;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (owned) std::filesystem::remove_all(path, ec);
  }
  std::string path;

 private:
  bool owned = false;
};

inline const std::string& scratch_dir() {
  static const ScratchDir dir;
  return dir.path;
}

// Writes `content` to a file named `name` in the scratch directory.
inline std::string write_file(const std::string& name, const std::string& content) {
  const std::string path = scratch_dir() + "/" + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Runs the binary with `args`, stdin from /dev/null and both streams
// captured; `setup` runs in the child before the binary starts, to change
// its limits, signal dispositions or standard output.
template <typename Setup>
Result run_child(const std::vector<std::string>& args, Setup setup,
                 const std::string& binary = TARVIND_BIN) {
  static int counter = 0;
  const std::string base = scratch_dir() + "/run" + std::to_string(counter++);
  const std::string out_path = base + ".out", err_path = base + ".err";
  std::vector<std::string> argv_s{binary};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);
  Result r;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    close(in);
    close(out);
    close(err);
    setup();
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid > 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  }
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  return r;
}

inline Result run(const std::vector<std::string>& args) {
  return run_child(args, [] {});
}

// Both streams into one file, to check how they interleave.
inline std::string run_merged(const std::vector<std::string>& args) {
  std::string cmd = std::string("'") + TARVIND_BIN + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  const std::string path = scratch_dir() + "/merged.txt";
  cmd += " >'" + path + "' 2>&1";
  // Any exit status is fine here; -1 means the shell did not run.
  if (std::system(cmd.c_str()) == -1) return "<system failed>";
  return slurp(path);
}

// Checks that standard output holds nothing but what the task prints: the
// answer in the style of the input (i23: "w ..." lines, YES, NO; else the
// bracketed forms), after the search's order listing and counts when
// `listing`. Returns the first stray line, quoted, or "" when there is none.
inline std::string stray_line(const std::string& out, const std::string& problem, bool i23,
                              bool listing = false) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  if (!out.empty() && out.back() != '\n') return "\"" + lines.back() + "\" (no line end)";
  size_t i = 0;
  auto is_count = [](const std::string& l) {
    for (const char* head : {"Number of backtracks: ", "Number of Extensions: "}) {
      const std::string h = head;
      if (l.size() > h.size() && l.compare(0, h.size(), h) == 0 &&
          l.find_first_not_of("0123456789", h.size()) == std::string::npos)
        return true;
    }
    return false;
  };
  if (listing && i + 1 < lines.size() && lines[i] == "heuristic order " && lines[i + 1] == "first , second ") {
    i += 2;
    if (i < lines.size() && lines[i].empty()) ++i;  // the listing of no argument
    while (i < lines.size() && lines[i].find(" , ") != std::string::npos && lines[i][0] != '[') ++i;
  }
  if (listing)
    while (i < lines.size() && is_count(lines[i])) ++i;
  auto w_line = [](const std::string& l) { return l == "w" || l.rfind("w ", 0) == 0; };
  auto bracket = [](const std::string& l) { return l.size() >= 2 && l.front() == '[' && l.back() == ']'; };
  const bool query = problem == "DC" || problem == "DS";
  const size_t first = i;
  for (; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    bool ok;
    if (query)
      ok = i == first ? (l == "YES" || l == "NO") : (i23 && i == first + 1 && w_line(l));
    else if (i23)
      ok = w_line(l) || (l == "NO" && lines.size() == first + 1);
    else
      ok = i == first && (bracket(l) || (problem == "SE" && l == "NO"));
    if (!ok) return "\"" + l + "\"";
  }
  if (first == lines.size()) return "(no answer)";
  if (query && i23) {
    const bool yes = lines[first] == "YES";
    const bool witness = lines.size() == first + 2;
    if (witness != (yes == (problem == "DC"))) return "(witness line missing or extra)";
  }
  return "";
}

// The last line of `out`, without its line end.
inline std::string last_line(const std::string& out) {
  const size_t end = !out.empty() && out.back() == '\n' ? out.size() - 1 : out.size();
  const size_t nl = end == 0 ? std::string::npos : out.rfind('\n', end - 1);
  const size_t start = nl == std::string::npos ? 0 : nl + 1;
  return out.substr(start, end - start);
}

// Drops the "runtime ...:\t...ms" timing lines, whose numbers vary.
inline std::string without_timings(const std::string& err) {
  std::stringstream in(err);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("runtime ", 0) != 0) kept += line + "\n";
  return kept;
}

// Also drops the "stat NAME VALUE" lines of -d.
inline std::string without_stats(const std::string& err) {
  std::stringstream in(without_timings(err));
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("stat ", 0) != 0) kept += line + "\n";
  return kept;
}

}  // namespace tool
