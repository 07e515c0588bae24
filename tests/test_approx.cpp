// Answers by a deadline and the portfolio: what they call exact agrees with
// the brute-force enumerator, guesses never contradict the grounded
// labelling, a budget is kept on a question that takes minutes exactly, the
// race answers as one thread does and leaves no thread behind.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "approx/deadline.h"
#include "tarvind/tarvind.hpp"
#include "brute_force.h"
#include "core/grounded.h"
#include "portfolio/portfolio.h"
#include "tool.h"

namespace {

using oracle::Expected;

// Rounds of the brute-force comparisons: fewer under ThreadSanitizer, whose
// runs take many times longer (CI runs these tests there too).
#if defined(__SANITIZE_THREAD__)
constexpr int SCALE = 3;
#else
constexpr int SCALE = 1;
#endif

// The sweeps below run over these six. CO stands in for admissible questions, since the command
// line and the library refuse DC-AD by a deadline and the command line points to CO.
const Semantics APPROX_SEMANTICS[] = {Semantics::CO, Semantics::PR, Semantics::ST,
                                      Semantics::SST, Semantics::STG, Semantics::ID};

// ID has no case here and would fall through to the stage extensions, so a caller must deal with
// ID first: expected_answer returns before this call, and the portfolio test skips to the next
// semantics. The reference points into e, which must outlive it.
const oracle::Extensions& extensions_of(const Expected& e, Semantics s) {
  switch (s) {
    case Semantics::CO: return e.co;
    case Semantics::PR: return e.pr;
    case Semantics::ST: return e.st;
    case Semantics::SST: return e.sst;
    default: return e.stg;
  }
}

// The ideal extension is a single set, so DC and DS give the same answer for it. For the rest, an
// empty list of extensions makes every DC answer no and every DS answer yes, as any_of and all_of
// do on an empty range. Stable semantics needs this: a framework may have no stable extension, and
// then each argument is sceptically accepted.
bool expected_answer(const Expected& e, Task t, arg_t a) {
  const auto holds = [a](const extension_t& x) { return std::find(x.begin(), x.end(), a) != x.end(); };
  if (t.semantics == Semantics::ID) return holds(e.id);
  const oracle::Extensions& exts = extensions_of(e, t.semantics);
  if (t.problem == Problem::DC) return std::any_of(exts.begin(), exts.end(), holds);
  return std::all_of(exts.begin(), exts.end(), holds);
}

// The process's threads, from /proc.
int threads_listed() {
  std::ifstream in("/proc/self/status");
  std::string key;
  // The file is read word by word, so the number wanted is simply the word after "Threads:".
  while (in >> key)
    if (key == "Threads:") {
      int n = 0;
      in >> n;
      return n;
    }
  // Reached when the file can't be opened or has no such entry. No real count is negative, so a
  // comparison with a real count then fails.
  return -1;
}

// The count once joined threads have left the list (the kernel lists a
// joined thread a moment longer): `want` when it comes back to it within 2 s.
int thread_count(int want = 1) {
  int n = threads_listed();
  // 200 waits of 10 ms make up the 2 s. The last count read is returned even if it never reached
  // `want`, so the caller's EXPECT_EQ prints the number that was left over.
  for (int i = 0; i < 200 && n != want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = threads_listed();
  }
  return n;
}

// The count before a test's threads: one thread started and joined first,
// since ThreadSanitizer starts a thread of its own with the process's first.
int baseline_threads() {
  std::thread([] {}).join();
  return thread_count(threads_listed());
}

TEST(Approx, ExactClaimsAndGroundedDecisionsMatchBruteForce) {
  // The seed is fixed, so a failing round comes back with the same numbers on the next run.
  std::mt19937 rng(34);
  // This makes 250 rounds, or 83 under ThreadSanitizer.
  for (int round = 0; round < 250 / SCALE; ++round) {
    const heur::Framework f = oracle::random_framework(rng, 10, 2);
    const Expected e = oracle::brute_force(f.aaf);
    const labelling_t lab = grounded_labelling(*f.ar);
    // With no undecided argument the grounded labelling is the only complete one and its IN set is
    // stable, so it also settles semantics that a partly decided labelling leaves open, stage
    // among them.
    const bool all_decided = std::find(lab.begin(), lab.end(), labels::UNDEC) == lab.end();
    for (const Semantics s : APPROX_SEMANTICS)
      for (const Problem p : {Problem::DC, Problem::DS})
        for (arg_t a = 0; a < f.ar->arg_cnt; ++a) {
          const Task t{p, s};
          const bool want = expected_answer(e, t, a);
          SCOPED_TRACE(std::string(name_of(p)) + "-" + name_of(s) + " of " + std::to_string(a) + " on " +
                       oracle::describe(f.aaf));
          // An empty result means the labelling doesn't decide the question, and nothing is
          // compared. Only a definite yes or no has to match the enumerator.
          if (const auto d = grounded_decides(t, lab[a], all_decided)) {
            EXPECT_EQ(*d, want);
          }
          ApproxConfig guess_only;
          guess_only.seconds = 5;
          // Without the exact engine the answer may be a guess. A wrong yes or no is therefore
          // allowed, but not one flagged exact.
          guess_only.exact_engine = false;
          const ApproxAnswer g = answer_by_deadline(*f.ar, t, a, guess_only);
          if (g.exact) {
            EXPECT_EQ(g.yes, want) << g.describe();
          }
          // A guess stays within what the grounded labelling decides.
          if (lab[a] == labels::IN && s != Semantics::STG && !(s == Semantics::ST && p == Problem::DC)) {
            EXPECT_TRUE(g.yes) << g.describe();
          }
          // The mirror case: an OUT argument is in no complete extension. Here DS-ST is the
          // exception, because it is yes for every argument when no stable extension exists.
          if (lab[a] == labels::OUT && s != Semantics::STG && !(s == Semantics::ST && p == Problem::DS)) {
            EXPECT_FALSE(g.yes) << g.describe();
          }
          // The full run, with the exact engine on, is made in every fifth round: 50 of 250. On
          // frameworks this small, 5 seconds must be enough for an exact answer, so a guess counts
          // as a failure here.
          if (round % 5 == 0) {
            ApproxConfig full;
            full.seconds = 5;
            const ApproxAnswer x = answer_by_deadline(*f.ar, t, a, full);
            EXPECT_TRUE(x.exact) << x.describe();
            EXPECT_EQ(x.yes, want) << x.describe();
          }
        }
  }
}

// The admissible probes: what being in, or attacked by, some admissible set
// settles holds on every small framework (self-attacks and repeated attacks
// included), and so do the answers the probes give with the walk off.
TEST(Approx, AdmissibleProbesSettleOnlyWhatTheyProve) {
  std::mt19937 rng(3401);
  int settled = 0;
  for (int round = 0; round < 200 / SCALE; ++round) {
    const heur::Framework f = oracle::random_framework(rng, 9, 2);
    const Expected e = oracle::brute_force(f.aaf);
    for (arg_t a = 0; a < f.ar->arg_cnt; ++a) {
      // Every admissible set lies in a complete one that attacks all it attacks.
      bool in_some = false, attacked = false;
      for (const extension_t& x : e.co) {
        in_some = in_some || std::find(x.begin(), x.end(), a) != x.end();
        for (const arg_t b : f.ar->attacker_set(a))
          attacked = attacked || std::find(x.begin(), x.end(), b) != x.end();
      }
      for (const Semantics s : APPROX_SEMANTICS)
        for (const Problem p : {Problem::DC, Problem::DS}) {
          const Task t{p, s};
          const bool want = expected_answer(e, t, a);
          SCOPED_TRACE(std::string(name_of(p)) + "-" + name_of(s) + " of " + std::to_string(a) + " on " +
                       oracle::describe(f.aaf));
          // The rules may be silent on a combination of task and fact. When they do speak, the
          // answer must hold for the argument whatever else the framework contains.
          if (const auto d = admissible_decides(t, in_some)) {
            EXPECT_EQ(*d, want) << "in some: " << in_some;
          }
          if (const auto d = attacked_decides(t, attacked)) {
            EXPECT_EQ(*d, want) << "attacked: " << attacked;
          }
          ApproxConfig probes_only;
          probes_only.seconds = 5;
          probes_only.exact_engine = false;
          // Zero ticks switch the walk off, and the exact engine is off as well, so what is still
          // flagged exact comes from the cheap steps before them.
          probes_only.walk_ticks_per_size = 0;
          const ApproxAnswer g = answer_by_deadline(*f.ar, t, a, probes_only);
          if (g.exact) {
            EXPECT_EQ(g.yes, want) << g.describe();
          }
          // The comparison adds 1 when the admissible probe gave the answer, and 0 otherwise.
          settled += g.source == ApproxSource::ADMISSIBLE;
        }
    }
  }
  // Without this count the test would also pass if the probes never settled anything. The bound
  // has to hold for the 66 rounds under ThreadSanitizer as well as for the full 200.
  EXPECT_GT(settled, 100);
}

// Exactly 3 attacks per argument, drawn from a seed: at 20k arguments the
// ideal and semi-stable questions of undecided arguments take the exact
// engine a minute or more.
std::unique_ptr<AttackRelation> regular3(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::pair<arg_t, arg_t>> atts;
  for (int a = 0; a < n; ++a) {
    std::vector<int> got;
    // Targets are redrawn until three differ from each other and from a. That needs n of at least
    // 4: with fewer arguments there aren't three targets and the loop never ends.
    while (got.size() < 3) {
      const int b = static_cast<int>(rng() % n);
      if (b != a && std::find(got.begin(), got.end(), b) == got.end()) got.push_back(b);
    }
    for (const int b : got) atts.emplace_back(a, b);
  }
  // Each argument attacks exactly three others, but the number of its attackers varies and may be
  // zero. The same n and seed give the same relation, so the tests that pass 20000 and 7 share one
  // framework of 60000 attacks.
  return std::make_unique<AttackRelation>(n, atts);
}

TEST(Approx, KeepsTheBudgetOnAQuestionThatTakesMinutes) {
  const auto ar = regular3(20000, 7);
  const labelling_t lab = grounded_labelling(*ar);
  // A decided argument could be answered from the labelling at once and would put no strain on the
  // budget. The search for an undecided one has no end check, so it relies on the framework having
  // one; keep that in mind when changing the size or the seed.
  arg_t undec = 0;
  while (lab[undec] != labels::UNDEC) ++undec;
  for (const Task t : {Task{Problem::DC, Semantics::ID}, Task{Problem::DS, Semantics::SST}}) {
    ApproxConfig cfg;
    cfg.seconds = 1;
    const auto t0 = std::chrono::steady_clock::now();
    const ApproxAnswer a = answer_by_deadline(*ar, t, undec, cfg);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The budget is 1 second, and the limit leaves room for winding down and for a loaded machine.
    // The answer itself isn't compared, since it may be a guess.
    EXPECT_LT(s, 5.0) << a.describe();
  }
}

TEST(Approx, CommandLineAnswersOneLineWithinTheBudget) {
  const auto ar = regular3(20000, 7);
  // The i23 format counts arguments from 1, so each index is written one higher here and again in
  // the -a option below.
  std::string text = "p af 20000\n";
  for (int a = 0; a < ar->arg_cnt; ++a)
    for (const arg_t b : ar->attacked_set(a)) text += std::to_string(a + 1) + ' ' + std::to_string(b + 1) + '\n';
  const std::string path = tool::write_file("regular3_20k.i23", text);
  const labelling_t lab = grounded_labelling(*ar);
  arg_t undec = 0;
  while (lab[undec] != labels::UNDEC) ++undec;
  for (const char* task : {"DC-ID", "DS-SST", "DS-PR"}) {
    // The time covers the whole process, including its start and the reading of 60000 attack
    // lines, and not just the answering.
    const auto t0 = std::chrono::steady_clock::now();
    const tool::Result r =
        tool::run({"-p", task, "-f", path, "-a", std::to_string(undec + 1), "--approx", "1", "-d", "1"});
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole of standard output is compared, so a further line would fail the test. The note on
    // how the answer was found belongs on standard error.
    EXPECT_TRUE(r.out == "YES\n" || r.out == "NO\n") << task << ": " << r.out;
    EXPECT_NE(r.err.find("approx: "), std::string::npos) << r.err;
    EXPECT_LT(s, 5.0) << task;
  }
}

TEST(Approx, CommandLineRefusals) {
  // The framework is valid and a is a known argument, so each refusal below can only come from the
  // options given with it.
  const std::string apx = tool::write_file("approx.apx", "arg(a).\narg(b).\natt(a,b).\n");
  // Each case pairs a command line with a piece of the message it must cause, which shows that the
  // right check refused it. "1s" and "nan" are there because a lenient number parser would take
  // the first up to its "s" and the second as a float.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--approx", "1", "--certify", tool::scratch_dir()}, "--certify"},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--approx", "0"}, "--approx needs"},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--approx", "1s"}, "--approx needs"},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--approx", "nan"}, "--approx needs"},
      {{"-p", "SE-PR", "-f", apx, "--approx", "1"}, "DC and DS"},
      {{"-p", "DC-AD", "-f", apx, "-a", "a", "--approx", "1"}, "under CO"},
      {{"-p", "DC-PR", "-f", apx, "-a", "*", "--approx", "1"}, "one argument"},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--approx", "1", "--engine", "sat"}, "own engines"},
      {{"-p", "DC-PR", "-f", apx, "-a", "zz", "--approx", "1"}, "not found"},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--approx-engine", "off"}, "goes with --approx"},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--threads", "0"}, "--threads needs"},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--threads", "x"}, "--threads needs"},
  };
  for (const auto& c : cases) {
    const tool::Result r = tool::run(c.args);
    // A refusal has three parts: status 1, nothing on standard output that could be taken for an
    // answer, and a "Fail: " message on standard error.
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_EQ(r.out, "") << c.says;
    EXPECT_NE(r.err.find("Fail: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The counterpart to the refusals: a fraction of a second is a valid budget. Nothing attacks a,
  // and a attacks b, so b is in no preferred extension and the answer is NO.
  const tool::Result ok = tool::run({"-p", "DS-PR", "-f", apx, "-a", "b", "--approx", "0.5"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "NO\n");
}

TEST(Portfolio, AgreesWithBruteForceAndLeavesNoThread) {
  std::mt19937 rng(3434);
  // Taken before the first solver exists, so a thread left by any later race shows up as a higher
  // count.
  const int before = baseline_threads();
  for (int round = 0; round < 60 / SCALE; ++round) {
    const heur::Framework f = oracle::random_framework(rng, 9, 2);
    const Expected e = oracle::brute_force(f.aaf);
    for (const Semantics s : APPROX_SEMANTICS) {
      SCOPED_TRACE(std::string(name_of(s)) + " on " + oracle::describe(f.aaf));
      // One solver serves all questions of a semantics, so anything a finished race left behind in
      // it could spoil a later answer and be seen.
      PortfolioSolver p(s, 4, SatConfig(), nullptr);
      for (arg_t a = 0; a < f.ar->arg_cnt; ++a)
        for (const Problem pr : {Problem::DC, Problem::DS}) {
          const Answer ans = p.acceptance(*f.ar, a, pr == Problem::DS);
          EXPECT_EQ(ans.yes, expected_answer(e, Task{pr, s}, a)) << name_of(pr) << " " << a << " by " << p.winner();
          // Checked after each question and not once at the end, so a leak is reported at the call
          // that caused it.
          EXPECT_EQ(thread_count(before), before);
        }
      // For ID only acceptance is compared, because extensions_of has no case for it.
      if (s == Semantics::ID) continue;
      const oracle::Extensions& want = extensions_of(e, s);
      // A limit of 0 asks for all extensions. They are compared as a set, because their order may
      // depend on which racer won.
      const Answer all = p.extensions(*f.ar, 0);
      EXPECT_EQ(oracle::Extensions(all.extensions.begin(), all.extensions.end()), want) << p.winner();
      // With a limit of 1, any extension will do, so it is only looked up among the expected ones.
      const Answer one = p.extensions(*f.ar, 1);
      if (want.empty()) {
        EXPECT_TRUE(one.extensions.empty()) << p.winner();
      } else {
        // ASSERT and not EXPECT, because the next line reads element 0 and must not run on an
        // empty vector.
        ASSERT_EQ(one.extensions.size(), 1u) << p.winner();
        EXPECT_EQ(want.count(one.extensions[0]), 1u) << p.winner();
      }
      EXPECT_EQ(thread_count(before), before);
    }
  }
}

TEST(Portfolio, ADeadlineStopsEveryRacer) {
  const auto ar = regular3(20000, 7);
  const labelling_t lab = grounded_labelling(*ar);
  arg_t undec = 0;
  while (lab[undec] != labels::UNDEC) ++undec;
  const int before = baseline_threads();
  const auto t0 = std::chrono::steady_clock::now();
  // The limit is in place before the race starts, and the scope lives until after it.
  StopScope scope;
  scope.set_timeout(0.5);
  // A race has no guess to fall back on, so running out of time surfaces as an exception.
  EXPECT_THROW(race_acceptance(*ar, Semantics::ID, undec, false, 4), Interrupted);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
  // The count must also be right after the exception: the racers have to be joined while it leaves
  // the call.
  EXPECT_EQ(thread_count(before), before);
}

}  // namespace

namespace {

TEST(ApproxLibrary, DeadlineCallsFlagExactAndKeepTheBudget) {
  // Nothing attacks a, so a is in and b is out. That frees c, and {a,c} is the only complete
  // extension as well as the only stable one: c is accepted and b is not.
  tarvind::Framework f = tarvind::Framework::from_text("arg(a).\narg(b).\narg(c).\natt(a,b).\natt(b,c).\natt(c,b).\n",
                                                       tarvind::FileFormat::APX);
  const tarvind::DeadlineVerdict c = f.credulous_by("c", tarvind::Sem::PR, 1.0);
  EXPECT_TRUE(c.exact) << c.source;
  EXPECT_TRUE(c.yes) << c.source;
  const tarvind::DeadlineVerdict b = f.sceptical_by("b", tarvind::Sem::ST, 1.0);
  EXPECT_TRUE(b.exact) << b.source;
  EXPECT_FALSE(b.yes) << b.source;
  // Four refusals: an unknown argument, a semantics not served by a deadline, a budget of zero and
  // a thread count of zero.
  EXPECT_THROW(f.credulous_by("z", tarvind::Sem::PR, 1.0), tarvind::Error);
  EXPECT_THROW(f.credulous_by("a", tarvind::Sem::AD, 1.0), tarvind::Error);
  EXPECT_THROW(f.credulous_by("a", tarvind::Sem::PR, 0), tarvind::Error);
  EXPECT_THROW(f.set_threads(0), tarvind::Error);

  // A hard question: the answer comes by the deadline, exact or not.
  tarvind::Framework big;
  const auto ar = regular3(20000, 7);
  // Arguments are added before any attack that names them. Their names are the plain indices from
  // 0, which is why the question below uses undec without adding 1.
  for (int a = 0; a < ar->arg_cnt; ++a) big.add_argument(a);
  for (int a = 0; a < ar->arg_cnt; ++a)
    for (const arg_t t : ar->attacked_set(a)) big.add_attack(a, t);
  const labelling_t lab = grounded_labelling(*ar);
  arg_t undec = 0;
  while (lab[undec] != labels::UNDEC) ++undec;
  big.set_threads(3);
  const int before = baseline_threads();
  const auto t0 = std::chrono::steady_clock::now();
  const tarvind::DeadlineVerdict h = big.credulous_by(std::to_string(undec), tarvind::Sem::ID, 1.0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0) << h.source;
  // The verdict has to say where it came from even when it isn't exact.
  EXPECT_FALSE(h.source.empty());
  EXPECT_EQ(thread_count(before), before);
}

}  // namespace
