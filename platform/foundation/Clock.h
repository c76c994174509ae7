#pragma once

#include <atomic>
#include <mutex>

namespace foundation {

// Every time the system reads comes from one clock: the device's wall time (seconds since 1970,
// with fraction, which may jump, even backwards) and the monotonic time that drives the run loop's
// timers. Tests install a ManualClock and move it; the application uses the SystemClock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;        // device wall time, seconds since 1970
  virtual double monotonic() const = 0;  // seconds from an arbitrary start; never goes back
  virtual bool isManual() const { return false; }

  // The clock the process reads: the system clock unless a test installed another.
  static Clock& current();
  // Installs a clock for the process (nullptr restores the system clock).
  static void install(Clock* clock);
};

class SystemClock final : public Clock {
 public:
  double now() const override;
  double monotonic() const override;
  static SystemClock& instance();
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(double wallTime = 1.7e9);
  double now() const override;
  double monotonic() const override;
  bool isManual() const override { return true; }

  // Moves both times forward. The run loop's advance() calls this as it fires timers.
  void advance(double seconds);
  // Sets the wall time alone, as a user changing the device clock would.
  void setWallTime(double wallTime);

 private:
  mutable std::mutex mutex_;
  double wall_;
  double mono_ = 0;
};

// Seconds since 1970 from the current clock.
inline double now() { return Clock::current().now(); }

}  // namespace foundation
