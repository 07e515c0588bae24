// The library's reading against the command line's: Framework::from_file
// (reading only: the slots wait for the first question), then the first
// question (SE-GR), and the same framework built by add_argument and
// add_attack calls. Prints one line per step: milliseconds and the peak
// resident size so far.
//   built by bench/read_library.sh; read_library FILE [edits]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tarvind/tarvind.hpp"

namespace {

long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [edits]\n", argv[0]);
    return 2;
  }
  const bool edits = argc > 2 && std::strcmp(argv[2], "edits") == 0;
  auto t = std::chrono::steady_clock::now();
  if (!edits) {
    tarvind::Framework f = tarvind::Framework::from_file(argv[1]);
    std::printf("from_file\t%.0f ms\t%ld KB\n", ms_since(t), peak_kb());
    t = std::chrono::steady_clock::now();
    const auto e = f.some_extension(tarvind::Sem::GR);
    std::printf("first question\t%.0f ms\t%ld KB\t(%zu in GR)\n", ms_since(t), peak_kb(), e ? e->size() : 0);
    return 0;
  }
  // The file's attacks by name, then the framework built call by call.
  const tarvind::Framework read = tarvind::Framework::from_file(argv[1]);
  const std::vector<std::string> args = read.arguments();
  const auto atts = read.attacks();
  const long before = peak_kb();
  t = std::chrono::steady_clock::now();
  tarvind::Framework f;
  for (const std::string& a : args) f.add_argument(a);
  for (const auto& [from, to] : atts) f.add_attack(from, to);
  std::printf("add_attack\t%.0f ms\t%ld KB\t(%ld KB before)\n", ms_since(t), peak_kb(), before);
  return 0;
}
