// One flat ABA question through AbaSolver with a deadline, printing the
// seconds, the loop rounds and the answer even when the deadline ends it
// ("open"): how many rounds a question had taken by then, which the
// command line cannot say of a run it does not finish.
//   aba_probe FILE.aba TASK [QUERY] [SECONDS]
// bench/aba_grid.sh -p builds it, as
//   g++ -std=c++17 -O2 -Isrc -o aba_probe bench/aba_probe.cpp build/libtarvind.a -lcadical
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "aba/aba_solver.h"
#include "io/aba.h"
#include "model/stop.h"

using namespace tarvind;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE.aba TASK [QUERY] [SECONDS]\n", argv[0]);
    return 2;
  }
  const std::string task = argv[2];
  const bool asks = task.rfind("DC-", 0) == 0 || task.rfind("DS-", 0) == 0;
  const int query = asks && argc > 3 ? std::atoi(argv[3]) - 1 : -1;
  const double seconds = argc > (asks ? 4 : 3) ? std::atof(argv[asks ? 4 : 3]) : 10;
  const auto sem = semantics_named(task.substr(3));
  std::ifstream in(argv[1]);
  ABAF f;
  if (!sem || !in || parseABA(f, in) || (asks && (query < 0 || query >= f.atom_cnt()))) {
    std::fprintf(stderr, "Fail: cannot ask %s of %s\n", task.c_str(), argv[1]);
    return 1;
  }
  AbaSolver::Config cfg;
  cfg.statistics = true;
  AbaSolver solver(f, *sem, cfg);
  StopScope scope;
  scope.set_timeout(seconds);
  const auto t0 = std::chrono::steady_clock::now();
  std::string answer = "open";
  try {
    const Answer a = asks ? solver.acceptance(query, task[1] == 'S') : solver.extensions(task[0] == 'E' ? 0 : 1);
    answer = asks ? (a.yes ? "YES" : "NO") : (a.extensions.empty() ? "NO" : "w");
  } catch (const Interrupted&) {
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const Statistics st = solver.statistics();
  std::printf("%.2f %lld %lld %s\n", s, static_cast<long long>(st.get("loop_rounds").value_or(0)),
              static_cast<long long>(st.get("ranked_atoms").value_or(0)), answer.c_str());
}
