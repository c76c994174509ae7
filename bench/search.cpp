// A search result list of 1,000 rows: one reload, then scrolling through every row a screen at a
// time, as a reader flicking to the end of a long search does.
#include "lib/DataCenter/class/netService/MobService.h"
#include "program/InterfaceFiles.h"
#include "station/Station.h"
#include "view/news/SearchController.h"
#include "view/news/SearchResultList.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000;

// Articles, picture sets, audio and on-demand items, as a search mixes them.
Json searchBenchRows() {
  Json rows = Json::array();
  for (int i = 0; i < kRows; ++i) {
    Json item = {{"id", std::to_string(20000 + i)},
                 {"catid", "12"},
                 {"title", "公交 第" + std::to_string(i) + "条 新能源公交投入运营 线路覆盖新城区"},
                 {"inputtime", std::to_string(1700000000 - i * 600)},
                 {"updatetime", std::to_string(1700000000 - i * 600)},
                 {"thumb", i % 5 == 0 ? "" : "http://127.0.0.1:1/p.png"},
                 {"contenttype", "2"}};
    if (i % 7 == 3)
      item["contenttype"] = "3", item["pictureurls"] = Json::array({{{"url", "a"}}, {{"url", "b"}}, {{"url", "c"}}});
    if (i % 4 == 1) item["videourl"] = "v.mp4";
    if (i % 9 == 2) item["contenttype"] = "4";
    rows.push_back(item);
  }
  return rows;
}

}  // namespace

static void BM_SearchResultsReloadAndScroll(benchmark::State& state) {
  foundation::ManualClock clock{1.7e9};
  foundation::RunLoop loop(clock);
  (void)foundation::Bundle::selectEdition("VelMora");
  ui::ImageLoader::shared().setFetch([](const std::string&, const ui::ImageLoader::Headers&, ui::ImageLoader::Done) {});
  station::Station station;
  if (!station.start(0)) {
    state.SkipWithError("the station did not start");
    return;
  }
  const Json rows = searchBenchRows();
  station.addAction(
      "mob", SearchResultList::kAction,
      [&rows](const station::Request&) {
        return station::Reply::ok({{"lists", rows}});
      },
      station::Signing::None);
  MobService::sharedInstance().setHostName(station.hostUrl("mob"));

  auto window = std::make_shared<ui::Window>(ui::Screen::mainBounds());
  window->makeKeyAndVisible();
  auto page = std::make_shared<SearchController>();
  page->setIsFromCounty(true);
  auto nav = std::make_shared<ui::NavigationController>(page);
  window->setRootViewController(nav);
  loop.drain();
  window->layoutIfNeeded();
  // The pull-down reload: the same request and rows as a search, without touching the history.
  page->reloadResults();
  loop.runUntil([&] { return page->datas().size() == static_cast<size_t>(kRows); }, 30);
  auto* table = page->tableView();
  if (!table || page->datas().size() != static_cast<size_t>(kRows)) {
    state.SkipWithError("the results did not load");
    return;
  }
  const double screen = table->bounds().height();
  for (auto _ : state) {
    table->reloadData();
    const double end = table->contentSize().height;
    for (double y = 0; y < end; y += screen) table->setContentOffset({0, y});
    table->setContentOffset({0, 0});
  }
  state.counters["rows"] = kRows;
  window.reset();
  ui::Application::sharedApplication().reset();
  station.stop();
  MobService::sharedInstance().setHostName(std::nullopt);
}
BENCHMARK(BM_SearchResultsReloadAndScroll)->Unit(benchmark::kMillisecond);
// The screens register as in the program, the first time one is asked for.
const bool kInterfaceFilesInstalled = (ui::Nib::setRegistrations(&registerInterfaceFiles), true);

BENCHMARK_MAIN();
