#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using foundation::ManualClock;
using foundation::RunLoop;
using foundation::RunLoopMode;
using foundation::Timer;

TEST(RunLoop, RepeatingTimerFiredAtOnceFiresAtZeroOneTwo) {
  ManualClock clock;
  RunLoop loop(clock);
  std::vector<double> fired;
  double start = loop.time();
  auto timer = loop.scheduleTimer(
      1.0, true, [&](Timer&) { fired.push_back(loop.time() - start); }, RunLoopMode::Common);
  timer->fire();
  loop.advance(2.5);
  EXPECT_EQ(fired, (std::vector<double>{0, 1, 2}));
  timer->invalidate();
  loop.advance(5);
  EXPECT_EQ(fired.size(), 3u);
}

TEST(RunLoop, DelayedCallRunsOnceAtItsTime) {
  ManualClock clock;
  RunLoop loop(clock);
  int calls = 0;
  double at = -1;
  double start = loop.time();
  loop.performAfter(3.0, [&] {
    ++calls;
    at = loop.time() - start;
  });
  loop.advance(2.999);
  EXPECT_EQ(calls, 0);
  loop.advance(10);
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(at, 3.0);
}

TEST(RunLoop, TimersFireInTimeOrderAndWallClockMovesWithThem) {
  ManualClock clock(1000);
  RunLoop loop(clock);
  std::vector<std::pair<char, double>> order;
  loop.performAfter(2, [&] { order.push_back({'b', clock.now()}); });
  loop.performAfter(1, [&] { order.push_back({'a', clock.now()}); });
  loop.performAfter(2, [&] { order.push_back({'c', clock.now()}); });  // same time: scheduling order
  loop.advance(3);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], std::make_pair('a', 1001.0));
  EXPECT_EQ(order[1], std::make_pair('b', 1002.0));
  EXPECT_EQ(order[2], std::make_pair('c', 1002.0));
  EXPECT_DOUBLE_EQ(clock.now(), 1003);
}

TEST(RunLoop, PostsFromAnotherThreadRunInOrder) {
  ManualClock clock;
  RunLoop loop(clock);
  std::vector<int> seen;
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i) loop.post([&seen, i] { seen.push_back(i); });
  });
  worker.join();
  loop.drain();
  ASSERT_EQ(seen.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);
}

TEST(RunLoop, RunUntilWaitsForWorkFromOtherThreads) {
  ManualClock clock;
  RunLoop loop(clock);
  bool done = false;
  std::thread worker([&] { loop.post([&] { done = true; }); });
  EXPECT_TRUE(loop.runUntil([&] { return done; }, 5));
  worker.join();
  EXPECT_FALSE(loop.runUntil([] { return false; }, 0.05));
}

// A loop with nothing scheduled sleeps for as long as it may (an hour): a post or a quit from
// another thread that fell between its last look at the queue and its sleep would leave it there.
// Each post here waits until the one before has run, so the loop has gone back to sleep (or is on
// its way) every time it comes; a burst comes while it is awake.
// On the real clock a repeating timer whose work outlasts its interval (a window drawing a live
// camera picture on a slow machine) is due again as soon as it has run: a drain runs what was due
// when it began and returns, so whoever drains between its own steps (the shell) gets its turn.
TEST(RunLoop, ADrainReturnsWhileARepeatingTimerOutlastsItsInterval) {
  RunLoop loop;
  std::atomic<int> fired{0};
  bool posted = false;
  auto timer = loop.scheduleTimer(0.001, true, [&](Timer&) {
    ++fired;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  });
  loop.post([&] { posted = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::atomic<bool> returned{false};
  // A drain that never returns is ended by the process's own end, with the count it reached.
  std::thread watch([&] {
    for (int i = 0; i < 600 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!returned) {
      std::fprintf(stderr, "the drain did not return: the timer fired %d times\n", fired.load());
      std::_Exit(1);
    }
  });
  loop.drain();
  returned = true;
  watch.join();
  EXPECT_TRUE(posted);
  EXPECT_GE(fired.load(), 1);
  EXPECT_LE(fired.load(), 3);
  timer->invalidate();
}

TEST(RunLoop, ASleepingLoopWakesForEveryPostAndTheQuitFromAnotherThread) {
  RunLoop loop;
  constexpr int kOneByOne = 300, kBurst = 100;
  std::atomic<int> ran{0};
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < kOneByOne; ++i) {
      loop.post([&ran] { ++ran; });
      while (ran.load() <= i) std::this_thread::yield();
    }
    for (int i = 0; i < kBurst; ++i) loop.post([&order, i] { order.push_back(i); });
    loop.post([&ran] { ++ran; });
    while (ran.load() <= kOneByOne) std::this_thread::yield();
    loop.quit();
  });
  loop.run();
  worker.join();
  EXPECT_EQ(ran.load(), kOneByOne + 1);
  ASSERT_EQ(order.size(), static_cast<size_t>(kBurst));
  for (int i = 0; i < kBurst; ++i) ASSERT_EQ(order[i], i);
}

TEST(RunLoop, DefaultModeTimersWaitWhileTracking) {
  ManualClock clock;
  RunLoop loop(clock);
  int common = 0, normal = 0;
  loop.scheduleTimer(
      1, true, [&](Timer&) { ++common; }, RunLoopMode::Common);
  loop.scheduleTimer(
      1, true, [&](Timer&) { ++normal; }, RunLoopMode::Default);
  loop.setTracking(true);
  loop.advance(3);
  EXPECT_EQ(common, 3);
  EXPECT_EQ(normal, 0);
  loop.setTracking(false);
  loop.advance(0);
  EXPECT_GE(normal, 1);  // the held-back timer fires as soon as tracking ends
}

// A carousel's turn or a video's tick is due while a finger drags: the loop sleeps until the timer
// its mode may fire (here the one that ends the drag), rather than wake again and again for the
// timer it holds back. Counted in the loop's waits, on the system clock, by run() and by runUntil()
// (which also looks at its condition now and then).
TEST(RunLoop, ALoopTrackingADragSleepsPastTheDueTimersItHoldsBack) {
  for (const bool untilCondition : {false, true}) {
    SCOPED_TRACE(untilCondition ? "runUntil" : "run");
    RunLoop loop;
    std::vector<std::string> events;
    bool done = false;
    loop.scheduleTimer(0.001, true, [&](Timer& timer) {
      events.push_back("tick");
      timer.invalidate();
      done = true;
      loop.quit();
    });
    loop.setTracking(true);
    loop.scheduleTimer(
        0.2, false,
        [&](Timer&) {
          events.push_back("touch ended");
          loop.setTracking(false);
        },
        RunLoopMode::Common);
    if (untilCondition)
      EXPECT_TRUE(loop.runUntil([&] { return done; }, 30));
    else
      loop.run();
    EXPECT_EQ(events, (std::vector<std::string>{"touch ended", "tick"}));
    // One sleep until the touch ends; runUntil looks at its condition every 50 ms besides. A loop
    // that spun on the held-back tick waited thousands of times.
    EXPECT_LE(loop.waitsForTesting(), untilCondition ? 12u : 3u);
  }
}

TEST(RunLoop, HeldBackTimerFiresWhenItsDateIsMoved) {
  ManualClock clock;
  RunLoop loop(clock);
  int ticks = 0;
  auto timer = loop.scheduleTimer(0.2, true, [&](Timer&) { ++ticks; });
  timer->setFireDate(Timer::kDistantFuture);
  loop.advance(5);
  EXPECT_EQ(ticks, 0);
  timer->setFireDate(Timer::kDistantPast);
  loop.advance(0.3);
  EXPECT_EQ(ticks, 2);  // at once, then 0.2 s later
}

TEST(RunLoop, CancelPerformsByTargetAndSelector) {
  ManualClock clock;
  RunLoop loop(clock);
  int owner = 0;
  int a = 0, b = 0;
  loop.performAfter(
      1, [&] { ++a; }, RunLoopMode::Default, &owner, "autoCloseMedia:");
  loop.performAfter(
      1, [&] { ++b; }, RunLoopMode::Default, &owner, "other");
  loop.cancelPerforms(&owner, "autoCloseMedia:");
  loop.advance(2);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST(RunLoop, TimerInvalidatedInsideItsActionStops) {
  ManualClock clock;
  RunLoop loop(clock);
  int count = 0;
  loop.scheduleTimer(1, true, [&](Timer& t) {
    if (++count == 3) t.invalidate();
  });
  loop.advance(10);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(loop.scheduledTimersForTesting(), 0u);
}

TEST(RunLoop, NestedRunDeliversTimers) {
  ManualClock clock;
  RunLoop loop(clock);
  bool answered = false;
  bool nestedSawIt = false;
  loop.post([&] {
    loop.post([&] { answered = true; });
    nestedSawIt = loop.runUntil([&] { return answered; }, 1);
  });
  loop.drain();
  EXPECT_TRUE(nestedSawIt);
}

// The window's frame timer on a busy machine: each frame takes longer than the display's interval,
// so the timer is due again as soon as it returns. A command waiting on the loop still ends: the
// frames go on, one a turn, and the condition is looked at between them. (Without the turn's limit
// the loop fired the timer for good; the count stops it here so the test fails instead of hanging.)
TEST(RunLoop, ARepeatingTimerSlowerThanItsIntervalLetsTheLoopTurn) {
  RunLoop loop;
  int frames = 0;
  bool answered = false;
  auto frame = loop.scheduleTimer(
      0.001, true,
      [&](Timer& t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (++frames == 500) t.invalidate();
      },
      RunLoopMode::Common);
  loop.post([&] { loop.performAfter(0.01, [&] { answered = true; }); });
  EXPECT_TRUE(loop.runUntil([&] { return answered; }, 60));
  EXPECT_LT(frames, 500);
  const int before = frames;
  loop.drain();
  EXPECT_LE(frames - before, 1);
  frame->invalidate();
}
// The main thread is the installed main loop's thread; a worker is not.
TEST(ThreadCheck, TheLoopThreadIsTheMainThreadAndAWorkerIsNot) {
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  EXPECT_TRUE(foundation::isMainThread());
  bool onWorker = true;
  std::thread worker([&] { onWorker = foundation::isMainThread(); });
  worker.join();
  EXPECT_FALSE(onWorker);
}

#ifndef NDEBUG
// In a debug build a main-thread-only entry point stops the program when a worker calls it, naming
// the function; a release build compiles the check away.
TEST(ThreadCheckDeathTest, MainThreadOnlyCodeCalledFromAWorkerStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        foundation::ManualClock clock;
        foundation::RunLoop loop(clock);
        std::thread worker([&] { loop.scheduleTimer(1, false, [](foundation::Timer&) {}); });
        worker.join();
      },
      "scheduleTimer must run on the main thread");
  EXPECT_DEATH(
      {
        foundation::ManualClock clock;
        foundation::RunLoop loop(clock);
        std::thread worker([] { foundation::NotificationCenter::defaultCenter().post("anything"); });
        worker.join();
      },
      "post must run on the main thread");
  // A worker's reference to the main loop could outlive it (a test's loop ends between the look and
  // the post): a worker posts through a poster taken on the main thread instead.
  EXPECT_DEATH(
      {
        foundation::ManualClock clock;
        foundation::RunLoop loop(clock);
        std::thread worker([] { foundation::RunLoop::main().post([] {}); });
        worker.join();
      },
      "main must run on the main thread");
}
#endif

// Worker threads hand results to whichever main loop is installed, while tests install and end a
// loop per case: a task posted as its loop ends reaches a loop that lives, or is let go.
TEST(RunLoop, TasksPostedToMainWhileLoopsComeAndGoAreRunOrLetGo) {
  auto token = std::make_shared<int>(0);
  std::atomic<bool> stop{false};
  std::atomic<int> ran{0};
  // The worker posts a bounded number of tasks while each loop lives: posting without a bound it
  // could outpace a drain on a busy machine, and the drain, which runs until nothing is queued,
  // never ended.
  std::atomic<int> generation{0};
  std::thread worker([&] {
    int seen = -1, posted = 0;
    while (!stop) {
      if (const int now = generation.load(); now != seen) {
        seen = now;
        posted = 0;
      }
      if (posted >= 64) {
        std::this_thread::yield();
        continue;
      }
      ++posted;
      RunLoop::postToMain([token, &ran] { ++ran; });
    }
  });
  for (int i = 0; i < 300; ++i) {
    ManualClock clock;
    RunLoop loop(clock);
    ++generation;
    if (i % 2) loop.drain();
  }
  stop = true;
  worker.join();
  // A loop the cases' loops were installed over (a fallback made earlier) takes what came last.
  if (RunLoop* rest = RunLoop::installedMain()) rest->drain();
  // Every task queued on a loop that ended went with it: nothing of them holds the token.
  EXPECT_EQ(token.use_count(), 1);
}

// A task queued on a loop that ends before running it is dropped, not run later elsewhere.
TEST(RunLoop, ATaskQueuedOnALoopThatEndsIsDropped) {
  auto token = std::make_shared<int>(0);
  bool ran = false;
  {
    ManualClock clock;
    RunLoop loop(clock);
    std::thread worker([&] { RunLoop::postToMain([token, &ran] { ran = true; }); });
    worker.join();
    EXPECT_EQ(loop.pendingTasksForTesting(), 1u);
  }
  if (RunLoop* rest = RunLoop::installedMain()) rest->drain();
  EXPECT_FALSE(ran);
  EXPECT_EQ(token.use_count(), 1);
}

// A port of this machine where nothing listens: a connection to it is refused at once.
uint16_t refusingPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    address.sin_port = 0;
  ::close(fd);
  return ntohs(address.sin_port);
}

// A socket made while a loop that has since ended was the main loop tells that loop nothing: what
// its thread reports is dropped, neither queued on the ended loop nor run on the next one.
TEST(RunLoop, ASocketWhoseLoopHasEndedDropsWhatItsThreadReports) {
  const uint16_t port = refusingPort();
  ASSERT_NE(port, 0);
  ManualClock firstClock, nextClock;
  auto first = std::make_unique<RunLoop>(firstClock);
  auto socket = std::make_unique<net::TcpSocket>();
  bool told = false;
  net::TcpSocket::Callbacks callbacks;
  callbacks.didDisconnect = [&told](const std::string&) { told = true; };
  socket->setCallbacks(std::move(callbacks));
  first.reset();
  RunLoop next(nextClock);
  ASSERT_TRUE(socket->connect("127.0.0.1", port));
  ASSERT_TRUE(next.runUntil([&] { return socket->isDisconnected(); }, 10));
  // The socket's thread has reported by the time it has been joined.
  socket.reset();
  next.drain();
  EXPECT_FALSE(told);
}

// The loop main() makes for want of one belongs to the process's first thread even when a worker
// asked for it first; the worker stays off it. Run in a process of its own, where no test has
// installed a loop.
TEST(RunLoopDeathTest, TheFallbackLoopBelongsToTheFirstThreadWhoeverAsksFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool workerOnIt = true;
        std::thread worker([&] {
          RunLoop::main();
          workerOnIt = foundation::isMainThread();
        });
        worker.join();
        const bool mainOnIt = foundation::isMainThread() && RunLoop::main().isLoopThread();
        std::_Exit(!workerOnIt && mainOnIt ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
