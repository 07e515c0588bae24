// Asking a long call to stop: by a deadline, by a poll (Ctrl-C in Python,
// polled with the interpreter's lock), or by a flag another thread raises (a
// portfolio's winner). A thread has at most one active StopScope; scopes nest,
// and an inner one also stops when its outer one would. SAT calls consult
// the active scope through IPASIR's terminate callback and long loops through
// stop_point(); either then unwinds with Interrupted.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>

namespace tarvind {

using StopClock = std::chrono::steady_clock;

class Interrupted : public std::exception {
 public:
  enum Why { DEADLINE, POLL, FLAG };
  explicit Interrupted(Why why) : why_(why) {}
  Why why() const { return why_; }
  const char* what() const noexcept override;

 private:
  Why why_;
};

class StopScope {
 public:
  // Nested in this thread's active scope, or in `outer` when given (a scope
  // of another thread that outlives this one).
  StopScope();
  explicit StopScope(const StopScope* outer);
  ~StopScope();
  StopScope(const StopScope&) = delete;
  StopScope& operator=(const StopScope&) = delete;

  void set_deadline(StopClock::time_point at) { deadline_ = at; has_deadline_ = true; }
  void set_timeout(double seconds);
  // `poll` returns true to stop; called at most every `every` (it may be slow).
  void set_poll(std::function<bool()> poll, std::chrono::milliseconds every = std::chrono::milliseconds(20));
  void set_flag(const std::atomic<bool>* flag) { flag_ = flag; }

  // Why this scope (or an outer one) stops, once it does; null until then.
  // The reason sticks: once stopped, always stopped. Safe from any thread.
  const Interrupted::Why* reason() const;
  bool requested() const { return reason() != nullptr; }

  static StopScope* active();

 private:
  const StopScope* outer_;
  StopScope* saved_;  // this thread's active scope before this one
  const std::atomic<bool>* flag_ = nullptr;
  bool has_deadline_ = false;
  StopClock::time_point deadline_{};
  std::function<bool()> poll_;
  std::chrono::milliseconds every_{20};
  // Atomic, since scopes of other threads may read this one as their outer.
  mutable std::atomic<StopClock::rep> next_poll_{0};
  mutable std::atomic<unsigned> ticks_{0};
  mutable std::atomic<bool> polling_{false};
  mutable std::atomic<int> why_{-1};  // an Interrupted::Why once stopped
  const Interrupted::Why* stop(Interrupted::Why why) const;
};

// Whether this thread's active scope asks to stop (false without one).
inline bool stop_requested() {
  const StopScope* s = StopScope::active();
  return s && s->requested();
}

// Throws Interrupted when this thread's active scope asks to stop.
void stop_point();

}  // namespace tarvind
