#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testing_support {

// Holds station replies until the test lets them go. A station handler calls wait() before it
// answers; the test calls open() at the step it means the reply to land. A test that moves the
// virtual clock past a timer that sends a request must hold that request's reply this way: else
// the reply may arrive over loopback while the clock is still moving (a slow machine loses that
// race) and the state the test looks at next is already gone.
class ReplyGate {
 public:
  // Blocks the calling (station) thread until the gate is open; gives up after `limit`, so that a
  // failed test never leaves a station thread waiting for ever.
  void wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    opened_.wait_for(lock, limit, [&] { return open_; });
    --waiting_;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // How many handlers wait at the gate now.
  int waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  int waiting_ = 0;
};

}  // namespace testing_support
