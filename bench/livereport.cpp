// Live reports: a feed of 2,000 posts taking a poll of ten new posts at the top (the reply's posts
// made into records and put on top in reverse), and the row heights of the ten new posts measured
// as the table asks for them.
#include "lib/DataCenter/ContentModel.h"
#include "program/InterfaceFiles.h"
#include "view/content/LiveViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFeed = 2000;
constexpr int kPolled = 10;

Json benchPost(int i) {
  Json post = {{"id", std::to_string(i)},
               {"nickname", "现场记者"},
               {"avatar", "http://127.0.0.1/avatar.png"},
               {"create_time", std::to_string(1700000000 + i)},
               {"content", "第" + std::to_string(i) + "条：赛道旁的乐队为跑者演奏加油曲目，现场气氛高涨。"}};
  if (i % 3 == 0) {
    post["image"] = "http://127.0.0.1/p.png";
    post["width"] = "600";
    post["height"] = "400";
  }
  return post;
}

std::vector<std::shared_ptr<ContentModel>> benchFeed() {
  std::vector<std::shared_ptr<ContentModel>> feed;
  feed.reserve(kFeed);
  for (int i = 0; i < kFeed; ++i) feed.push_back(BaseModel::make<ContentModel>(benchPost(i)));
  return feed;
}

Json benchPollReply() {
  Json lists = Json::array();
  for (int i = 0; i < kPolled; ++i) lists.push_back(benchPost(kFeed + i));
  return {{"lists", lists}, {"time", 1800000000}};
}

void BM_PollTenIntoFeed(benchmark::State& state) {
  const auto base = benchFeed();
  const Json reply = benchPollReply();
  for (auto _ : state) {
    state.PauseTiming();
    auto feed = base;
    state.ResumeTiming();
    LiveViewController::insertPolled(feed, modelsFromArray<ContentModel>(reply["lists"]));
    benchmark::DoNotOptimize(feed.front());
  }
  state.counters["feed"] = kFeed + kPolled;
}
BENCHMARK(BM_PollTenIntoFeed)->Unit(benchmark::kMicrosecond);

void BM_PolledRowHeights(benchmark::State& state) {
  (void)foundation::Bundle::selectEdition("VelMora");
  const auto polled = modelsFromArray<ContentModel>(benchPollReply()["lists"]);
  const double w = ui::Screen::mainBounds().width();
  for (auto _ : state) {
    double total = 0;
    for (const auto& post : polled) total += LiveViewController::rowHeight(*post, w);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PolledRowHeights)->Unit(benchmark::kMicrosecond);

}  // namespace

// The screens register as in the program, the first time one is asked for.
const bool kInterfaceFilesInstalled = (ui::Nib::setRegistrations(&registerInterfaceFiles), true);

BENCHMARK_MAIN();
