/*
 * Runs a DC or DS query against a time budget, or prints a table of features per argument.
 * run_options_fit turns away options that do not go together, and run_approx then checks the task
 * and the argument before it starts. There the calling thread computes while a watchdog thread
 * waits for the deadline; a mutex and the flag `done` decide which of the two prints, so at most
 * one answer line goes out.
 */
#include "app/approx_run.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/cli.h"
#include "app/output.h"
#include "approx/deadline.h"
#include "approx/features.h"
#include "approx/guesser.h"
#include "core/grounded.h"

namespace tarvind {

namespace {

bool approx_fits(const Options& o) {
  // The first rule that matches gives the one message. A problem or semantics that is not set
  // passes here, as each is tested before it is read.
  const char* refusal = nullptr;
  if (!o.certify_dir.empty())
    refusal = "--certify needs an exact answer, and --approx may guess";
  else if (o.aba())
    refusal = "--approx answers abstract frameworks only";
  else if (o.dot)
    refusal = "--dot has no meaning with --approx";
  else if (!o.engine_text.empty() || !o.heuristic.empty() || !o.pred_path.empty())
    refusal = "--approx chooses its own engines (no --engine, -H or -pred)";
  else if (o.problem && *o.problem != Problem::DC && *o.problem != Problem::DS)
    refusal = "--approx answers DC and DS tasks";
  else if (o.semantics && (*o.semantics == Semantics::AD))
    refusal = "--approx answers under CO, PR, ST, SST, STG, ID and GR";
  else if (o.all_arguments())
    refusal = "--approx answers one argument at a time";
  if (refusal) fail(refusal);
  return !refusal;
}

}  // namespace

bool run_options_fit(const Options& o) {
  if (!o.approx_engine_text.empty() && !o.approx()) {
    fail("--approx-engine goes with --approx");
    return false;
  }
  if (o.features() && o.aba()) {
    fail("--approx-features reads abstract frameworks only");
    return false;
  }
  if (o.threads > 1 && o.aba()) {
    fail("--threads races solvers on abstract frameworks only");
    return false;
  }
  return !o.approx() || approx_fits(o);
}

bool run_approx(const Options& o, const AAF& aaf, const AttackRelation& ar, int item) {
  if (!task_known(o)) return false;
  if (o.item.empty()) {
    fail("Params missing");
    return false;
  }
  if (item < 0) {
    fail("Argument " + quoted_name(o.item) + " not found");
    return false;
  }
  (void)aaf;
  const auto start = std::chrono::steady_clock::now();
  ApproxConfig cfg;
  cfg.seconds = o.approx_seconds;
  cfg.exact_engine = o.approx_engine;
  cfg.threads = o.threads;
  ApproxBest best;
  const bool debug = o.debug();
  const auto say = [debug, start](const ApproxAnswer& a) {
    std::cout << (a.yes ? "YES\n" : "NO\n");
    std::cout.flush();
    if (debug) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      std::cerr << "approx: " << a.describe() << " (" << ms << " ms)\n";
    }
  };

  // The watchdog answers at 97% of the budget with the best answer so far,
  // should the call still run (an encoding no stop point reaches), and ends
  // the process.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // With a budget of 10 s this is 9.7 s after `start`, which leaves 0.3 s for printing and ending
  // the process.
  const auto fire_at = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(0.97 * o.approx_seconds));
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    // The predicate is checked under the lock, so a spurious wake-up goes on waiting, and a
    // finished run is seen even if its notification came before the wait.
    if (cv.wait_until(lock, fire_at, [&] { return done; })) return;
    say(best.get());
    std::cerr.flush();
    // The solving thread may still be running, so the process ends without joining it or running
    // destructors. _Exit need not flush streams, hence the flushes before it; the status is 1 if
    // standard output failed. The lock is still held, so the other thread cannot add a second
    // answer.
    std::_Exit(std::cout ? 0 : 1);
  });
  ApproxAnswer a;
  std::exception_ptr error;
  try {
    a = answer_by_deadline(ar, Task{*o.problem, *o.semantics}, item, cfg, &best);
  } catch (...) {
    // Kept until after the join, since unwinding past a joinable std::thread would call
    // std::terminate.
    error = std::current_exception();
  }
  {
    // Holding the lock, the watchdog cannot be answering.
    std::lock_guard<std::mutex> lock(m);
    done = true;
    if (!error) say(a);
  }
  cv.notify_all();
  watchdog.join();
  if (error) std::rethrow_exception(error);
  return true;
}

bool print_features(const Options& o, const AAF& aaf, const AttackRelation& ar) {
  // The model's column needs a task it has a model for.
  const bool guessed = o.problem && o.semantics && (*o.problem == Problem::DC || *o.problem == Problem::DS);
  const labelling_t lab = grounded_labelling(ar);
  const FeatureTable t = argument_features(ar, lab);
  std::string out = "argument\tgrounded";
  for (const char* name : FEATURE_NAMES) out += std::string("\t") + name;
  out += guessed ? "\tp_yes\tguess\n" : "\n";
  // The longest feature cell, such as a tab and "-1.23457e-38", takes 14 bytes with its
  // terminator, so it fits.
  char cell[32];
  for (int a = 0; a < ar.arg_cnt; ++a) {
    out += aaf.name(a);
    out += lab[a] == labels::IN ? "\tIN" : lab[a] == labels::OUT ? "\tOUT" : "\tUNDEC";
    const float* f = t.row(a);
    for (int i = 0; i < FEATURE_CNT; ++i) {
      std::snprintf(cell, sizeof cell, "\t%.6g", f[i]);
      out += cell;
    }
    if (guessed) {
      const Guess g = guess(Task{*o.problem, *o.semantics}, f);
      std::snprintf(cell, sizeof cell, "\t%.4f\t%d", g.p, g.yes ? 1 : 0);
      out += cell;
    }
    out += '\n';
    // Written out in pieces of about 1 MiB, so the text held in memory does not grow with the
    // number of arguments.
    if (out.size() > (1 << 20)) {
      std::cout << out;
      out.clear();
    }
  }
  std::cout << out << (t.walk_stable ? "# walk found a stable extension\n" : "");
  return true;
}

}  // namespace tarvind
