// A search result list of 1,000 rows: one reload, then scrolling through every row a screen at a
// time, as a reader flicking to the end of a long search does.
#include "program/InterfaceFiles.h"
#include "view/news/SearchController.h"
#include "view/news/SearchResultList.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

#include "StationScreen.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000;

}  // namespace

static void BM_SearchResultsReloadAndScroll(benchmark::State& state) {
  bench::StationScreen screen;
  if (!screen.started()) return state.SkipWithError("the station did not start");
  const Json rows = bench::articleRows(kRows, 20000, "公交", "新能源公交投入运营 线路覆盖新城区", false);
  screen.serve(SearchResultList::kAction, [&rows](const station::Request&) {
    return station::Reply::ok({{"lists", rows}});
  });
  auto page = std::make_shared<SearchController>();
  page->setIsFromCounty(true);
  screen.show(std::make_shared<ui::NavigationController>(page));
  // The pull-down reload: the same request and rows as a search, without touching the history.
  page->reloadResults();
  screen.loop().runUntil([&] { return page->datas().size() == static_cast<size_t>(kRows); }, 30);
  auto* table = page->tableView();
  if (!table || page->datas().size() != static_cast<size_t>(kRows))
    return state.SkipWithError("the results did not load");
  for (auto _ : state) bench::reloadAndScrollThrough(*table);
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_SearchResultsReloadAndScroll)->Unit(benchmark::kMillisecond);
// The screens register as in the program, the first time one is asked for.
const bool kInterfaceFilesInstalled = (ui::Nib::setRegistrations(&registerInterfaceFiles), true);

BENCHMARK_MAIN();
