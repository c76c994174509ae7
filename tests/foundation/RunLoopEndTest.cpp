// A run loop that ends while timers are scheduled: dropping their actions may end objects that
// invalidate other timers of the same loop.
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace run_loop_end_test {

// Invalidates a timer when it goes, as a screen whose timer action holds it does.
struct StopsTimerAtItsEnd {
  foundation::TimerRef other;
  ~StopsTimerAtItsEnd() {
    if (other) other->invalidate();
  }
};

TEST(RunLoopEnd, AnActionWhoseEndInvalidatesAnotherTimerDoesNotUpsetTheEnd) {
  foundation::ManualClock clock;
  bool fired = false;
  {
    foundation::RunLoop loop(clock);
    auto holder = std::make_shared<StopsTimerAtItsEnd>();
    // The first timer's action holds the object; the others come after it in the loop's list.
    loop.scheduleTimer(5, false, [holder](foundation::Timer&) {});
    holder->other = loop.scheduleTimer(5, false, [&fired](foundation::Timer&) { fired = true; });
    loop.scheduleTimer(5, false, [](foundation::Timer&) {});
    holder.reset();
  }
  EXPECT_FALSE(fired);
}

}  // namespace run_loop_end_test
