#pragma once

#include "platform/foundation/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace foundation {

// Default-mode timers wait while a scroll view is being dragged ("tracking"); common-mode timers
// fire regardless.
enum class RunLoopMode { Default, Common };

class RunLoop;

// A timer scheduled on a run loop. The loop keeps it alive until it is invalidated (or, for a
// one-shot timer, until it has fired). Actions that call back into a screen should capture it
// weakly: the timer does not keep its owner alive.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  // Fire dates far enough away to mean "held back" and "at the next turn".
  static constexpr double kDistantFuture = 1e15;
  static constexpr double kDistantPast = -1e15;

  // Runs the action now. A repeating timer keeps its schedule; a one-shot timer becomes invalid.
  void fire();
  void invalidate();
  bool isValid() const { return valid_; }
  // Next fire date on the loop's monotonic time line (kDistantFuture holds the timer back).
  void setFireDate(double monotonicTime);
  double fireDate() const { return fireDate_; }
  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  RunLoopMode mode() const { return mode_; }

 private:
  friend class RunLoop;
  Timer() = default;

  RunLoop* loop_ = nullptr;
  std::function<void(Timer&)> action_;
  double interval_ = 0;
  double fireDate_ = 0;
  bool repeats_ = false;
  bool valid_ = true;
  RunLoopMode mode_ = RunLoopMode::Default;
  uint64_t generation_ = 0;
  const void* target_ = nullptr;
  std::string selector_;
};

using TimerRef = std::shared_ptr<Timer>;

// Posts to one run loop from any thread, and may outlive it: once the loop has ended, a task posted
// through it is dropped (released on the posting thread). An object whose own thread reports to the
// loop it was made on keeps one of these, never the loop's address.
class LoopPoster {
 public:
  // Posts nowhere.
  LoopPoster() = default;
  // False when the loop has ended and the task was dropped.
  bool post(std::function<void()> task) const;

 private:
  friend class RunLoop;
  struct Target;
  explicit LoopPoster(std::shared_ptr<Target> target) : target_(std::move(target)) {}
  std::shared_ptr<Target> target_;
};

// The main run loop: a FIFO queue of tasks posted from any thread, timers and delayed performs on
// one clock. With a ManualClock, advance() moves virtual time and fires due timers in time order
// without sleeping; with the system clock, run() and runUntil() wait in real time.
class RunLoop {
 public:
  // A loop on the system clock.
  RunLoop();
  // A loop on the given clock. While it lives it is the process's main loop and its clock is the
  // process's clock; destroying it restores the previous ones.
  explicit RunLoop(Clock& clock);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The installed main loop (a system-clock loop is made on first use when none is installed).
  // The loop made here belongs to the process's first thread, whichever thread asked first.
  // Main thread only: another thread's reference could outlive the loop; it posts with postToMain().
  static RunLoop& main();
  // The installed main loop, or null while there is none; makes no loop. Only for a look on the
  // main thread, for the same reason.
  static RunLoop* installedMain();
  // Queues a task on the installed main loop, from any thread. A loop that ends while the task is
  // being queued cannot be reached: the task goes to a loop that lives on, or, with none
  // installed, is dropped (released on the calling thread). Tasks still queued when their loop
  // ends are dropped with it.
  static void postToMain(std::function<void()> task);
  // Whether the calling thread is the installed main loop's (true while none is installed).
  static bool onMainLoopThread();

  Clock& clock() const { return clock_; }
  double time() const { return clock_.monotonic(); }
  bool isLoopThread() const;

  // Queues a task; runs after the current work, in the order posted. Safe from any thread.
  void post(std::function<void()> task);
  // Posts to this loop for as long as it lives, and drops what comes later; for other threads.
  LoopPoster poster() const { return LoopPoster(posterTarget_); }

  // A timer that first fires `interval` seconds from now. Repeating timers keep their rhythm.
  // Timers and delayed performs are made on the main thread (asserted in debug builds).
  TimerRef scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> action,
                         RunLoopMode mode = RunLoopMode::Default);
  // A one-shot call after `delay` seconds. Target and selector let cancelPerforms() find it again.
  TimerRef performAfter(double delay, std::function<void()> action, RunLoopMode mode = RunLoopMode::Default,
                        const void* target = nullptr, std::string selector = {});
  // Cancels the delayed performs of a target (all of them, or those under one selector).
  void cancelPerforms(const void* target, const std::string& selector = {});

  void setTracking(bool tracking) { tracking_ = tracking; }
  bool isTracking() const { return tracking_; }

  // Runs every queued task and every timer already due when it is called, without moving time.
  // Returns how many ran.
  size_t drain();
  // Manual clock only: moves time forward by `seconds`, firing due timers at their exact times.
  void advance(double seconds);
  // Turns the loop until the condition holds or `timeout` seconds have passed: virtual seconds
  // with the system clock, real seconds with a manual clock (whose time does not move here: use it
  // to wait for work posted by other threads, such as network completions). Re-entrant.
  bool runUntil(const std::function<bool()>& condition, double timeout);
  // Turns the loop until quit(); system clock.
  void run();
  void quit();

  // Told on the main thread as an installed main loop ends: `Ending` while its timers' actions and
  // its queued tasks still stand, `LetGo` once it has let go of them (what only they held has ended
  // then). The tests' check that screens end with their application object compares the two; no
  // one is told by default.
  enum class EndStage { Ending, LetGo };
  using EndObserver = void (*)(const RunLoop& loop, EndStage stage);
  static void setEndObserver(EndObserver observer);
  // The main loop in force when this one was made (null: none).
  const RunLoop* previousMain() const { return previous_; }

  size_t pendingTasksForTesting() const;
  size_t scheduledTimersForTesting() const;
  // How many times the loop has gone to sleep (run(), and runUntil() on the system clock).
  size_t waitsForTesting() const;

 private:
  friend class Timer;
  struct Entry {
    double when;
    uint64_t seq;
    std::weak_ptr<Timer> timer;
    uint64_t generation;
    bool operator>(const Entry& other) const { return when != other.when ? when > other.when : seq > other.seq; }
  };

  void schedule(const TimerRef& timer);
  void unschedule(Timer* timer);
  // Pops the earliest valid, eligible timer due at or before `limit`; null when none.
  TimerRef takeDue(double limit);
  double nextFireDate();
  void fireScheduled(const TimerRef& timer);
  bool runOneTask();

  // The loop made by main() when none is installed.
  struct FallbackTag {};
  explicit RunLoop(FallbackTag);

  Clock& clock_;
  std::thread::id thread_;
  // The fallback loop's thread is the process's first thread, not the thread that made it.
  bool onProcessThread_ = false;
  RunLoop* previous_ = nullptr;
  Clock* previousClock_ = nullptr;
  bool installed_ = false;

  // What the loop's posters reach; the loop leaves it first when it ends.
  std::shared_ptr<LoopPoster::Target> posterTarget_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
  std::vector<TimerRef> live_;  // keeps scheduled timers alive
  uint64_t seq_ = 0;
  bool tracking_ = false;
  std::atomic<bool> quit_{false};
  size_t waits_ = 0;
};

}  // namespace foundation
