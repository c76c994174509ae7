#include "platform/foundation/RunLoop.h"

#include "platform/foundation/ThreadCheck.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace foundation {

namespace {
// The main loop of the moment: the one run loop of the main thread (a test installs one per case).
// Constant-initialised, so that any thread may ask for it from the first instruction on.
struct InstalledMain {
  // Read without the lock by the main thread, which is the only one that installs and ends loops.
  std::atomic<RunLoop*> loop{nullptr};
  // Held while a loop is installed or leaves, and while another thread queues a task on the main
  // loop: a loop cannot end between being found and taking the task.
  std::mutex mutex;
};
// The process's: the main run loop is the main thread's, and workers post to it from any thread,
// an ended application object's late answers included.
constinit InstalledMain g_installedMain;

// Told as an installed main loop ends (see setEndObserver); set by the main thread alone.
RunLoop::EndObserver g_endObserver = nullptr;

// The process's first thread (its id is the process's), the thread main() of the program runs on.
bool onProcessThread() {
  static thread_local const bool first = ::syscall(SYS_gettid) == ::getpid();
  return first;
}
}  // namespace

// Held while a poster queues a task and while the loop leaves: the loop cannot end between being
// found and taking the task.
struct LoopPoster::Target {
  std::mutex mutex;
  RunLoop* loop = nullptr;
};

bool LoopPoster::post(std::function<void()> task) const {
  if (target_) {
    std::lock_guard lock(target_->mutex);
    if (target_->loop) {
      target_->loop->post(std::move(task));
      return true;
    }
  }
  // The loop has ended: what the task holds is let go here, outside the lock.
  task = nullptr;
  return false;
}

void Timer::fire() {
  if (!valid_) return;
  auto self = shared_from_this();  // the action may invalidate and drop the last reference
  auto action = action_;
  if (!repeats_) invalidate();
  if (action) action(*self);
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  if (loop_) loop_->unschedule(this);
  action_ = nullptr;  // releases what the action captured
}

void Timer::setFireDate(double monotonicTime) {
  if (!valid_) return;
  fireDate_ = monotonicTime;
  if (loop_) loop_->schedule(shared_from_this());
}

RunLoop::RunLoop() : RunLoop(SystemClock::instance()) {}

RunLoop::RunLoop(Clock& clock)
    : clock_(clock), thread_(std::this_thread::get_id()), posterTarget_(std::make_shared<LoopPoster::Target>()) {
  posterTarget_->loop = this;
  {
    std::lock_guard lock(g_installedMain.mutex);
    previous_ = g_installedMain.loop.exchange(this);
  }
  installed_ = true;
  previousClock_ = &Clock::current();
  Clock::install(&clock);
}

RunLoop::~RunLoop() {
  {
    std::lock_guard lock(posterTarget_->mutex);
    posterTarget_->loop = nullptr;
  }
  const EndObserver observer = installed_ && isLoopThread() ? g_endObserver : nullptr;
  if (observer) observer(*this, EndStage::Ending);
  // Dropping a timer's action can end an object that invalidates another timer, which takes that
  // timer out of live_: walk a list of our own, not the one that changes under us.
  std::vector<TimerRef> live;
  {
    std::lock_guard lock(mutex_);
    live.swap(live_);
  }
  for (auto& t : live) {
    t->valid_ = false;
    t->loop_ = nullptr;
    t->action_ = nullptr;
  }
  // The tasks still queued go with the timers, outside the lock: what they hold may post as it ends.
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
  }
  tasks.clear();
  if (observer) observer(*this, EndStage::LetGo);
  if (installed_) {
    {
      std::lock_guard lock(g_installedMain.mutex);
      RunLoop* expected = this;
      g_installedMain.loop.compare_exchange_strong(expected, previous_);
    }
    Clock::install(previousClock_ == &SystemClock::instance() ? nullptr : previousClock_);
  }
}

RunLoop::RunLoop(FallbackTag) : RunLoop(SystemClock::instance()) {
  thread_ = std::thread::id();
  onProcessThread_ = true;
}

bool RunLoop::isLoopThread() const {
  return onProcessThread_ ? onProcessThread() : std::this_thread::get_id() == thread_;
}

RunLoop& RunLoop::main() {
  // Another thread's reference could outlive the loop it names, a test's loop ending between the
  // look and the post: a worker posts through a poster taken on the main thread, or postToMain().
  MAIN_THREAD_ONLY();
  RunLoop* loop = g_installedMain.loop.load();
  if (loop) return *loop;
  static RunLoop* fallback = new RunLoop(FallbackTag{});  // lives for the process
  return *fallback;
}

RunLoop* RunLoop::installedMain() { return g_installedMain.loop.load(); }

void RunLoop::setEndObserver(EndObserver observer) { g_endObserver = observer; }

void RunLoop::postToMain(std::function<void()> task) {
  {
    std::lock_guard lock(g_installedMain.mutex);
    if (RunLoop* loop = g_installedMain.loop.load()) {
      loop->post(std::move(task));
      return;
    }
  }
  // No loop: what the task holds is let go here, outside the lock.
  task = nullptr;
}

bool RunLoop::onMainLoopThread() {
  std::lock_guard lock(g_installedMain.mutex);
  const RunLoop* loop = g_installedMain.loop.load();
  return !loop || loop->isLoopThread();
}

void RunLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

TimerRef RunLoop::scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> action, RunLoopMode mode) {
  MAIN_THREAD_ONLY();
  TimerRef timer(new Timer());
  timer->loop_ = this;
  timer->action_ = std::move(action);
  timer->interval_ = std::max(interval, repeats ? 0.0001 : 0.0);
  timer->repeats_ = repeats;
  timer->mode_ = mode;
  timer->fireDate_ = time() + std::max(interval, 0.0);
  {
    std::lock_guard lock(mutex_);
    live_.push_back(timer);
  }
  schedule(timer);
  return timer;
}

TimerRef RunLoop::performAfter(double delay, std::function<void()> action, RunLoopMode mode, const void* target,
                               std::string selector) {
  auto timer = scheduleTimer(
      delay, false, [action = std::move(action)](Timer&) { action(); }, mode);
  timer->target_ = target;
  timer->selector_ = std::move(selector);
  return timer;
}

void RunLoop::cancelPerforms(const void* target, const std::string& selector) {
  std::vector<TimerRef> matches;
  {
    std::lock_guard lock(mutex_);
    for (auto& t : live_)
      if (t->target_ == target && target && (selector.empty() || t->selector_ == selector)) matches.push_back(t);
  }
  for (auto& t : matches) t->invalidate();
}

void RunLoop::schedule(const TimerRef& timer) {
  {
    std::lock_guard lock(mutex_);
    heap_.push(Entry{timer->fireDate_, seq_++, timer, ++timer->generation_});
  }
  wake_.notify_all();
}

void RunLoop::unschedule(Timer* timer) {
  std::lock_guard lock(mutex_);
  timer->generation_++;
  auto it = std::find_if(live_.begin(), live_.end(), [timer](const TimerRef& t) { return t.get() == timer; });
  if (it != live_.end()) live_.erase(it);
}

TimerRef RunLoop::takeDue(double limit) {
  std::lock_guard lock(mutex_);
  std::vector<Entry> deferred;  // default-mode timers held back while tracking
  TimerRef found;
  while (!heap_.empty()) {
    Entry e = heap_.top();
    if (e.when > limit) break;
    heap_.pop();
    TimerRef t = e.timer.lock();
    if (!t || !t->valid_ || t->generation_ != e.generation) continue;
    if (tracking_ && t->mode_ == RunLoopMode::Default) {
      deferred.push_back(e);
      continue;
    }
    found = t;
    break;
  }
  for (auto& e : deferred) heap_.push(e);
  return found;
}

double RunLoop::nextFireDate() {
  std::lock_guard lock(mutex_);
  while (!heap_.empty()) {
    const Entry& e = heap_.top();
    TimerRef t = e.timer.lock();
    if (t && t->valid_ && t->generation_ == e.generation) {
      if (!tracking_ || t->mode_ != RunLoopMode::Default) return e.when;
      break;
    }
    heap_.pop();
  }
  if (!tracking_ || heap_.empty()) return Timer::kDistantFuture;
  // While a touch is tracked the earliest timer may be one of the default mode, held back although
  // due: the next date is the earliest of the timers the mode lets fire. Every scheduled timer is
  // in live_, at the date of its one current entry.
  double next = Timer::kDistantFuture;
  for (const auto& t : live_)
    if (t->valid_ && t->mode_ != RunLoopMode::Default) next = std::min(next, t->fireDate_);
  return next;
}

void RunLoop::fireScheduled(const TimerRef& timer) {
  if (timer->repeats_) {
    // Keep the rhythm; a loop that fell behind skips the firings it missed.
    double next = timer->fireDate_ + timer->interval_;
    double now = time();
    if (next <= now && !clock_.isManual()) next += std::ceil((now - next) / timer->interval_ + 1e-9) * timer->interval_;
    if (timer->fireDate_ <= Timer::kDistantPast / 2) next = now + timer->interval_;
    timer->fireDate_ = next;
    schedule(timer);
  }
  timer->fire();
}

bool RunLoop::runOneTask() {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

size_t RunLoop::drain() {
  // On the system clock a repeating timer fires once a drain: one whose work outlasts its interval
  // (the window's frame on a busy machine) is due again as soon as it returns, and would hold the
  // loop here for good, every waiting command and condition with it. Met a second time, it goes
  // back in its place and the drain ends; what else is due runs on the loop's next turn. A manual
  // clock stands still while a timer works, and catches up on every firing it was moved past.
  std::vector<const Timer*> repeated;
  size_t ran = 0;
  while (true) {
    if (runOneTask()) {
      ++ran;
      continue;
    }
    if (TimerRef t = takeDue(time())) {
      if (t->repeats_ && !clock_.isManual()) {
        if (std::find(repeated.begin(), repeated.end(), t.get()) != repeated.end()) {
          schedule(t);
          return ran;
        }
        repeated.push_back(t.get());
      }
      fireScheduled(t);
      ++ran;
      continue;
    }
    return ran;
  }
}

void RunLoop::advance(double seconds) {
  double target = time() + std::max(seconds, 0.0);
  drain();
  while (true) {
    TimerRef t = takeDue(target);
    if (!t) break;
    if (ManualClock* manual = dynamic_cast<ManualClock*>(&clock_)) manual->advance(t->fireDate_ - time());
    fireScheduled(t);
    drain();
  }
  if (ManualClock* manual = dynamic_cast<ManualClock*>(&clock_)) manual->advance(target - time());
  drain();
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeout) {
  using namespace std::chrono;
  const bool manual = clock_.isManual();
  const auto realDeadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeout));
  const double deadline = time() + timeout;
  while (true) {
    drain();
    if (condition()) return true;
    if (manual) {
      if (steady_clock::now() >= realDeadline) return false;
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, std::min(realDeadline, steady_clock::now() + milliseconds(20)),
                       [&] { return !tasks_.empty(); });
    } else {
      double now = time();
      if (now >= deadline) return false;
      double until = std::min(deadline, nextFireDate());
      std::unique_lock lock(mutex_);
      if (!tasks_.empty()) continue;
      // The condition may turn on what another thread changes without posting: look at it again
      // now and then.
      ++waits_;
      wake_.wait_for(lock, duration<double>(std::max(0.0, std::min(until - now, 0.05))));
    }
  }
}

namespace {
// Bounds one wait so that a far timer (kDistantFuture) never overflows the clock's duration type.
constexpr double kLongestSleep = 3600.0;
}  // namespace

void RunLoop::run() {
  quit_ = false;
  while (!quit_) {
    drain();
    if (quit_) break;
    // While a touch is tracked, timers of the default mode are held back although due: the next
    // date is that of a timer the mode lets fire, and the touch ends by an event, which is posted.
    double wait = nextFireDate() - time();
    std::unique_lock lock(mutex_);
    if (!tasks_.empty() || quit_) continue;
    // Nothing to do until the next timer or a posted task: a phone's loop sleeps, and so does this
    // one (waking needlessly keeps the processor, and on a phone the radio, awake).
    ++waits_;
    wake_.wait_for(lock, std::chrono::duration<double>(std::clamp(wait, 0.0, kLongestSleep)));
  }
}

void RunLoop::quit() {
  {
    // Set under the lock: the loop checks the flag under it before it sleeps, so the wake-up
    // cannot fall between its check and its wait.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

size_t RunLoop::pendingTasksForTesting() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

size_t RunLoop::waitsForTesting() const {
  std::lock_guard lock(mutex_);
  return waits_;
}

size_t RunLoop::scheduledTimersForTesting() const {
  std::lock_guard lock(mutex_);
  return live_.size();
}

}  // namespace foundation
