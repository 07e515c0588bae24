// The active scope per thread, and the throttled checks of a scope.
#include "model/stop.h"

namespace tarvind {

namespace {
thread_local StopScope* current = nullptr;
}

const char* Interrupted::what() const noexcept {
  switch (why_) {
    case DEADLINE: return "time limit reached";
    case POLL: return "interrupted";
    case FLAG: return "stopped";
  }
  return "stopped";
}

StopScope::StopScope() : StopScope(current) {}

StopScope::StopScope(const StopScope* outer) : outer_(outer), saved_(current) { current = this; }

StopScope::~StopScope() { current = saved_; }

StopScope* StopScope::active() { return current; }

void StopScope::set_timeout(double seconds) {
  if (seconds < 0) seconds = 0;
  set_deadline(StopClock::now() + std::chrono::duration_cast<StopClock::duration>(
                                      std::chrono::duration<double>(seconds)));
}

void StopScope::set_poll(std::function<bool()> poll, std::chrono::milliseconds every) {
  poll_ = std::move(poll);
  every_ = every;
  next_poll_ = (StopClock::now() + every_).time_since_epoch().count();
}

namespace {
const Interrupted::Why kWhy[] = {Interrupted::DEADLINE, Interrupted::POLL, Interrupted::FLAG};
}

const Interrupted::Why* StopScope::stop(Interrupted::Why why) const {
  int none = -1;
  why_.compare_exchange_strong(none, static_cast<int>(why));
  return &kWhy[why_.load()];
}

// The flag costs an atomic load per check; the clock is read on every 16th
// check only, since the SAT solver asks many times a millisecond. One thread
// at a time runs the poll.
const Interrupted::Why* StopScope::reason() const {
  const int w = why_.load(std::memory_order_relaxed);
  if (w >= 0) return &kWhy[w];
  if (flag_ && flag_->load(std::memory_order_relaxed)) return stop(Interrupted::FLAG);
  if ((has_deadline_ || poll_) && (ticks_.fetch_add(1, std::memory_order_relaxed) & 15) == 0) {
    const auto now = StopClock::now();
    if (has_deadline_ && now >= deadline_) return stop(Interrupted::DEADLINE);
    if (poll_ && now.time_since_epoch().count() >= next_poll_.load() && !polling_.exchange(true)) {
      next_poll_ = (now + every_).time_since_epoch().count();
      const bool stop_now = poll_();
      polling_ = false;
      if (stop_now) return stop(Interrupted::POLL);
    }
  }
  if (outer_)
    if (const Interrupted::Why* ow = outer_->reason()) return stop(*ow);
  return nullptr;
}

void stop_point() {
  const StopScope* s = StopScope::active();
  if (!s) return;
  if (const Interrupted::Why* w = s->reason()) throw Interrupted(*w);
}

}  // namespace tarvind
