/*
 * Times posted tasks and timers on a RunLoop driven by a ManualClock, with the loop built outside
 * the timed iterations.
 */
#include "platform/foundation/RunLoop.h"

#include <benchmark/benchmark.h>

using foundation::ManualClock;
using foundation::RunLoop;

// Tasks posted and run per second on the main queue.
static void BM_PostAndDrain(benchmark::State& state) {
  ManualClock clock;
  RunLoop loop(clock);
  int64_t counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) loop.post([&counter] { ++counter; });
    loop.drain();
  }
  // The 1000 must match the inner loop's post count, or the rate is wrong.
  state.SetItemsProcessed(state.iterations() * 1000);
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_PostAndDrain);

// Cost of one timer dispatch with many timers scheduled.
static void BM_TimerDispatch(benchmark::State& state) {
  ManualClock clock;
  RunLoop loop(clock);
  int64_t fired = 0;
  // With Arg(10) the times run from 0.001 to 0.010, in steps equal to each advance below.
  for (int i = 0; i < state.range(0); ++i)
    loop.scheduleTimer(0.001 * (i + 1), true, [&fired](foundation::Timer&) { ++fired; });
  for (auto _ : state) loop.advance(0.001);
  // kIsRate divides the callback total by elapsed time.
  state.counters["fired/s"] = benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimerDispatch)->Arg(10)->Arg(1000);

BENCHMARK_MAIN();
