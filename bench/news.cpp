// A channel list of 1,000 rows: one reload, then scrolling through every row a screen at a time,
// as a reader flicking to the end of a long channel does.
#include "program/InterfaceFiles.h"
#include "view/news/NewsListController.h"

#include "platform/ui/Nib.h"

#include "StationScreen.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000;

// Every kind of row the list shows: articles with badges, picture sets, adverts, audio.
Json benchRows() {
  Json rows = Json::array();
  for (int i = 0; i < kRows; ++i) {
    Json item = {{"id", std::to_string(10000 + i)},
                 {"catid", "12"},
                 {"title", "本台消息 第" + std::to_string(i) + "条 城区新增两处口袋公园 市民家门口添绿意"},
                 {"inputtime", std::to_string(1700000000 - i * 600)},
                 {"updatetime", std::to_string(1700000000 - i * 600)},
                 {"thumb", i % 5 == 0 ? "" : "http://127.0.0.1:1/p.png"},
                 {"contenttype", "2"}};
    if (i % 7 == 3)
      item["contenttype"] = "3", item["pictureurls"] = Json::array({{{"url", "a"}}, {{"url", "b"}}, {{"url", "c"}}});
    if (i % 11 == 5) item["is_ad"] = "1";
    if (i % 4 == 1) item["videourl"] = "v.mp4";
    if (i % 9 == 2) item["contenttype"] = "4";
    rows.push_back(item);
  }
  return rows;
}

}  // namespace

static void BM_ChannelListReloadAndScroll(benchmark::State& state) {
  bench::StationScreen screen;
  if (!screen.started()) return state.SkipWithError("the station did not start");
  const Json rows = benchRows();
  screen.serve(NewsListController::kListsAction, [&rows](const station::Request&) {
    return station::Reply::ok({{"lists", rows}});
  });
  auto list = std::make_shared<NewsListController>();
  list->setCatid("12");
  screen.show(list);
  screen.loop().runUntil([&] { return list->datas().size() == static_cast<size_t>(kRows); }, 30);
  auto* table = list->tableView();
  if (!table || list->datas().size() != static_cast<size_t>(kRows)) return state.SkipWithError("the list did not load");
  for (auto _ : state) bench::reloadAndScrollThrough(*table);
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_ChannelListReloadAndScroll)->Unit(benchmark::kMillisecond);
// The screens register as in the program, the first time one is asked for.
const bool kInterfaceFilesInstalled = (ui::Nib::setRegistrations(&registerInterfaceFiles), true);

BENCHMARK_MAIN();
