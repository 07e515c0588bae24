// How far the SAT engine's pieces get on a framework with no stable
// extension in sight (the attacked family): CaDiCaL on the stable encoding
// in its default and in its stable-only mode, and the stable walk, each for
// a fixed time, with conflicts (or flips) per second and, for the walk,
// the fewest clauses it left unsatisfied. bench/attacked_probe.sh builds
// and runs it.
//   attacked_probe FILE.i23 SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/grounded.h"
#include "fixed/encoding.h"
#include "sat/sat.h"

using namespace tarvind;

namespace {

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void solver(const AttackRelation& ar, double secs, bool stable_only) {
  SatInstance sat(true);
  if (stable_only) sat.stay_stable(true);
  Encoding enc;
  const auto t0 = std::chrono::steady_clock::now();
  enc.build(ar, sat, Base::STABLE, true, false);
  const double built = since(t0);
  int r = 0;
  std::int64_t budget = 10000;
  while (since(t0) < secs && (r = sat.solve_limited(budget)) == 0) budget *= 2;
  std::printf("cadical %-12s encode_s %.2f wall_s %.1f result %s conflicts %lld per_s %.0f\n",
              stable_only ? "stable-only" : "default", built, since(t0),
              r == 10 ? "stable" : r == 20 ? "none" : "open",
              static_cast<long long>(sat.conflicts()), sat.conflicts() / since(t0));
}

void walk(const AttackRelation& ar, double secs) {
  const auto t0 = std::chrono::steady_clock::now();
  StableWalk w(ar, grounded_labelling(ar));
  w.pose({}, {}, {});
  bool found = false;
  while (!found && since(t0) < secs) found = w.walk(10000000);
  std::printf("walk wall_s %.1f found %d flips %lld per_s %.0f least_unsat %zu\n", since(t0), found,
              static_cast<long long>(w.flips()), w.flips() / since(t0), w.least_unsat());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE.i23 SECONDS\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  std::string line;
  int n = 0;
  std::vector<std::pair<arg_t, arg_t>> atts;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (line[0] == 'p') {
      std::string p, af;
      s >> p >> af >> n;
      continue;
    }
    int a, b;
    if (s >> a >> b) atts.emplace_back(a - 1, b - 1);
  }
  const AttackRelation ar(n, atts);
  const double secs = std::atof(argv[2]);
  solver(ar, secs, false);
  solver(ar, secs, true);
  walk(ar, secs);
}
