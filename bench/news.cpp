// A channel list of 1,000 rows: one reload, then scrolling through every row a screen at a time,
// as a reader flicking to the end of a long channel does.
#include "program/InterfaceFiles.h"
#include "view/news/NewsListController.h"

#include "platform/ui/Nib.h"

#include "StationScreen.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000;

}  // namespace

static void BM_ChannelListReloadAndScroll(benchmark::State& state) {
  bench::StationScreen screen;
  if (!screen.started()) return state.SkipWithError("the station did not start");
  const Json rows = bench::articleRows(kRows, 10000, "本台消息", "城区新增两处口袋公园 市民家门口添绿意", true);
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
