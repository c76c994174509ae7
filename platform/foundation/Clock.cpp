/*
 * Gives every thread one replaceable source of time, with the system's clock standing in while
 * none is installed. ManualClock moves only when told to, under a mutex, so other threads can read
 * it meanwhile.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace foundation {

namespace {
// The process's: the clock is read by every thread, and a run loop that ends restores it.
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

Clock& Clock::current() {
  Clock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : SystemClock::instance();
}

// The pointer is not owned: the clock must outlive its installation, and null brings the system
// clock back. Release pairs with the acquire in current(), so a reader sees the clock fully built.
void Clock::install(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::monotonic() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::instance() {
  static SystemClock clock;
  return clock;
}

ManualClock::ManualClock(double wallTime) : wall_(wallTime) {}

double ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

double ManualClock::monotonic() const {
  std::lock_guard lock(mutex_);
  return mono_;
}

void ManualClock::advance(double seconds) {
  // Zero or negative steps are ignored, which keeps monotonic time from running backwards.
  if (seconds <= 0) return;
  std::lock_guard lock(mutex_);
  wall_ += seconds;
  mono_ += seconds;
}

void ManualClock::setWallTime(double wallTime) {
  std::lock_guard lock(mutex_);
  wall_ = wallTime;
}

}  // namespace foundation
