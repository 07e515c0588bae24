// Stop scopes: a SAT call ends by a deadline, a poll or a flag, unwinds with
// Interrupted, and leaves the instance usable.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "model/stop.h"
#include "fixed/encoding.h"
#include "sat/sat_instance.h"

namespace tarvind {
namespace {

// Pigeonhole, 11 pigeons in 10 holes: far beyond any test's time for CDCL.
// Its clauses hold only under the activation literal it returns.
int pigeonhole(SatInstance& s) {
  const int n = 11, h = 10, act = s.new_var();
  std::vector<std::vector<int>> x(n, std::vector<int>(h));
  for (auto& row : x)
    for (int& v : row) v = s.new_var();
  for (int p = 0; p < n; ++p) {
    s.lit(-act);
    for (int v : x[p]) s.lit(v);
    s.end_clause();
  }
  for (int j = 0; j < h; ++j)
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) s.clause(-act, -x[p][j], -x[q][j]);
  return act;
}

double seconds_since(StopClock::time_point t0) {
  return std::chrono::duration<double>(StopClock::now() - t0).count();
}

TEST(Stop, EachConditionEndsAHardCallAndTheInstanceStaysUsable) {
  std::atomic<bool> flag{false};
  struct Case {
    const char* name;
    Interrupted::Why why;
  } cases[] = {{"deadline", Interrupted::DEADLINE}, {"poll", Interrupted::POLL}, {"flag", Interrupted::FLAG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SatInstance s;
    const int act = pigeonhole(s);
    const auto t0 = StopClock::now();
    std::thread raiser;
    {
      StopScope scope;
      if (c.why == Interrupted::DEADLINE) scope.set_timeout(0.2);
      if (c.why == Interrupted::POLL)
        scope.set_poll([t0] { return seconds_since(t0) > 0.2; }, std::chrono::milliseconds(5));
      if (c.why == Interrupted::FLAG) {
        flag = false;
        scope.set_flag(&flag);
        raiser = std::thread([&flag] {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          flag = true;
        });
      }
      s.assume(act);
      try {
        s.solve();
        ADD_FAILURE() << "not interrupted";
      } catch (const Interrupted& e) {
        EXPECT_EQ(e.why(), c.why);
      }
    }
    if (raiser.joinable()) raiser.join();
    EXPECT_LT(seconds_since(t0), 5.0);
    // Without the scope, and without the hard part, the instance answers.
    EXPECT_TRUE(s.solve());
    s.assume(-act);
    EXPECT_TRUE(s.solve());
  }
}

TEST(Stop, ScopesNestAndRestore) {
  EXPECT_EQ(StopScope::active(), nullptr);
  EXPECT_NO_THROW(stop_point());
  {
    StopScope outer;
    outer.set_timeout(0);
    {
      StopScope inner;  // no condition of its own: the outer one's deadline holds
      EXPECT_EQ(StopScope::active(), &inner);
      for (int i = 0; i < 32 && !inner.requested(); ++i) {
      }
      EXPECT_TRUE(inner.requested());
      EXPECT_THROW(stop_point(), Interrupted);
    }
    EXPECT_EQ(StopScope::active(), &outer);
  }
  EXPECT_EQ(StopScope::active(), nullptr);
  EXPECT_FALSE(stop_requested());
}

TEST(Stop, AScopeOfAnotherThreadAsOuter) {
  StopScope outer;
  std::atomic<bool> flag{true};
  outer.set_flag(&flag);
  bool seen = false;
  std::thread t([&] {
    StopScope inner(&outer);
    seen = stop_requested();
  });
  t.join();
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tarvind

namespace tarvind {
namespace {

// A raised flag ends a long encoding too, at the stop point every few
// thousand arguments, before the solver sees a clause of it.
TEST(Stop, AFlagEndsALongEncoding) {
  const int n = 20000;
  std::vector<std::pair<arg_t, arg_t>> atts;
  for (int a = 0; a + 1 < n; ++a) {
    atts.emplace_back(a, a + 1);
    atts.emplace_back(a + 1, a);  // nothing for the grounded labelling to decide
  }
  const AttackRelation ar(n, atts);
  for (Base base : {Base::ADMISSIBLE, Base::STABLE}) {
    std::atomic<bool> flag{true};
    StopScope scope;
    scope.set_flag(&flag);
    SatInstance sat;
    Encoding enc;
    EXPECT_THROW(enc.build(ar, sat, base, true, false), Interrupted);
    EXPECT_LT(sat.clauses(), static_cast<std::int64_t>(atts.size()));
  }
}

}  // namespace
}  // namespace tarvind
