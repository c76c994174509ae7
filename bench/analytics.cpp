#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "program/AppServices.h"
#include "service/StatisticsService.h"
#include "station/AnalyticsSink.h"

#include "platform/device/Device.h"
#include "platform/foundation/RunLoop.h"

#include "MobileAnalysis.pb.h"
#include "OstrelCommon.pb.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ostream>

// The reference: one page view's record built with protobuf directly, serialized and wrapped in its
// envelope, the least any reporter does per action.
static void BM_SerializeEnvelope(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    action_log record;
    record.set_appkey("stat-velmora-01");
    record.set_uuid("6F1C2A4E-3B7D-4E8A-9C21-5D0F7B3A9E64");
    record.set_sessionid("Statictics_6F1C2A4E-3B7D-4E8A-9C21-5D0F7B3A9E64_1700000000");
    record.set_ctx("NewsContentController");
    record.set_pagename("");
    record.set_action("pageview");
    record.set_extendinfo("");
    record.set_userid(0);
    record.set_datetime("1700000000");
    record.set_enddatetime("1700000005");
    ostrel_common envelope;
    envelope.set_msgdata(record.SerializePartialAsString());
    envelope.set_msgrequest("action_log");
    envelope.set_msgresponse(0);
    envelope.set_msgtype("mobile_analysis");
    std::string out = envelope.SerializePartialAsString();
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SerializeEnvelope);

// Ours: the same page view through the reporter (StatisticsService::actionPageView), which also reads
// the device's id and the user, queues the envelope and mirrors the action. Without a log server the
// queue only grows: it is started afresh every 10,000 records, outside the time, in an application
// object of its own (so the mirror starts empty too).
static void BM_PageViewThroughReporter(benchmark::State& state) {
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  auto services = std::make_unique<AppServices>();
  auto reporter = std::make_unique<StatisticsService>(services->user(), services->config());
  reporter->clientSession("stat-velmora-01");
  int64_t queued = 0;
  for (auto _ : state) {
    reporter->actionPageView("NewsContentController", "", 1700000000, 1700000005);
    if (++queued % 10'000 == 0) {
      state.PauseTiming();
      reporter.reset();
      loop.drain();
      services.reset();
      services = std::make_unique<AppServices>();
      reporter = std::make_unique<StatisticsService>(services->user(), services->config());
      reporter->clientSession("stat-velmora-01");
      state.ResumeTiming();
    }
  }
  reporter.reset();
  loop.drain();
  services.reset();
}
BENCHMARK(BM_PageViewThroughReporter);

// Records delivered per second from the reporter's queue to the station's sink over loopback, one
// connection per envelope, counted when the sink has decoded and logged them.
static void BM_DeliverToSink(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  std::ostream discard(nullptr);
  station::AnalyticsSink sink;
  sink.setLogStream(&discard);
  if (!sink.start(0)) {
    state.SkipWithError("the sink cannot listen");
    return;
  }
  size_t delivered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sink.clearRecords();
    // Each round's reporter works in an application object of its own, with an empty mirror.
    auto services = std::make_unique<AppServices>();
    auto reporter = std::make_unique<StatisticsService>(services->user(), services->config());
    for (int i = 0; i < batch; ++i) reporter->actionNavClick("MainViewController", "要闻", 1700000000 + i, "要闻");
    state.ResumeTiming();
    reporter->connection("127.0.0.1", sink.port(), "stat-velmora-01");
    if (!loop.runUntil([&] { return sink.recordCount() >= static_cast<size_t>(batch); }, 60)) {
      state.SkipWithError("records did not arrive");
      break;
    }
    delivered += static_cast<size_t>(batch);
    state.PauseTiming();
    reporter.reset();
    loop.drain();
    services.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(delivered));
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeliverToSink)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  // The transport logs several lines per envelope to the console; they would bury the figures.
  if (!std::freopen("/dev/null", "w", stderr)) return 1;
  bench::compare("a page view's record, reporter / raw protobuf", "BM_PageViewThroughReporter", "BM_SerializeEnvelope",
                 0, bench::Clock::Cpu);
  return bench::runMain(argc, argv);
}
