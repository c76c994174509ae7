// The news home over a channel list of the sample's size (6 channels) and of 5 MB (some 30,000
// channels): from making the screen to its tabs and first channel on screen, the reply read from a
// local station, the subscriptions stored and merged. The first showing stores every channel as a
// subscription; every later one merges the server's list into the stored one. The home builds what
// is in sight (the tabs the strip shows, the first channel's list) and reads and merges the list in
// passes over it, so 5 MB of channels must show within about a second: the ratio lines hold the
// 5 MB list against the sample's.
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/MenuRssStore.h"
#include "lib/DataCenter/MenuService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "program/AppServices.h"
#include "station/Station.h"
#include "view/common/PzNavigationController.h"
#include "view/news/NewsCenterController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";
constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
constexpr const char* kStoreFile = "bench_newshome.sqlite";

// The reply of a parent category with `count` channels, as the station's sample names them.
std::string categoryReply(int count) {
  Json children = Json::array();
  for (int i = 0; i < count; ++i) {
    const std::string id = std::to_string(100000 + i);
    children.push_back({{"catid", id},
                        {"catname", "频道" + std::to_string(i)},
                        {"child", "0"},
                        {"full_path", "首页/新闻/频道" + std::to_string(i)},
                        {"itv_other", Json::array({{{"type", "list_style"}, {"value", "0"}},
                                                   {{"type", "banner"}, {"value", std::to_string(200000 + i)}}})}});
  }
  return Json{
      {"code", 0}, {"message", "成功"}, {"data", {{"catid", "11"}, {"catname", "新闻"}, {"children", children}}}}
      .dump();
}

struct Home {
  std::string folder;
  foundation::ManualClock clock{1.7e9};
  std::unique_ptr<foundation::RunLoop> loop;
  // The home's services are its own and end before its folder goes.
  std::unique_ptr<AppServices> services = std::make_unique<AppServices>();
  station::Station station;
  std::shared_ptr<ui::Window> window;
  std::string reply;  // the category reply now served
  int served = -1;    // how many channels it names
  bool started = false;

  Home() {
    char name[] = "/tmp/bench_newshome_XXXXXX";
    if (mkdtemp(name)) folder = name;
    foundation::paths::setHome(folder);
    loop = std::make_unique<foundation::RunLoop>(clock);
    (void)foundation::Bundle::selectEdition("VelMora");
    // Pictures are not what is measured: every fetch stays pending.
    ui::ImageLoader::shared().setFetch(
        [](const std::string&, const ui::ImageLoader::Headers&, ui::ImageLoader::Done) {});
    started = station.start(0) && store::ObjectStore::setupDefaultStore(kStoreFile, {MenuRssStore::entity()});
    station.addAction(
        "mob", kCategoryAction,
        [this](const station::Request&) {
          station::Reply r;
          r.raw = reply;
          return r;
        },
        station::Signing::None);
    station.addAction(
        "mob", kListsAction,
        [](const station::Request&) {
          return station::Reply::ok({{"lists", Json::array()}});
        },
        station::Signing::None);
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    window = std::make_shared<ui::Window>(ui::Screen::mainBounds());
    window->makeKeyAndVisible();
  }
  ~Home() {
    window.reset();
    station.stop();
    services.reset();
    if (!folder.empty()) foundation::paths::removePath(folder);
  }

  void serve(int channels) {
    if (served != channels) reply = categoryReply(channels);
    served = channels;
  }

  // The home made and shown; true once its tabs are on screen.
  bool show(std::shared_ptr<NewsCenterController>& home) {
    home = std::make_shared<NewsCenterController>();
    home->setMenu(BaseModel::make<MenuModel>(Json{{"name", "新闻"}, {"type_value", "11;0"}}));
    window->setRootViewController(std::make_shared<PzNavigationController>(home));
    loop->drain();
    loop->runUntil([&] { return home->tabCount() > 0 || !home->loadFailureText().empty(); }, 120);
    const bool shown = home->tabCount() > 0;
    window->layoutIfNeeded();
    loop->drain();
    return shown;
  }

  void close() {
    window->setRootViewController(nullptr);
    loop->drain();
  }
};

// Made by the first benchmark that needs it and put away by main() after the last one.
Home* gHome = nullptr;

Home& home() {
  if (!gHome) gHome = new Home();
  return *gHome;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void showHome(benchmark::State& state, bool first) {
  auto& h = home();
  if (!h.started) return state.SkipWithError("the station or the store did not start");
  const int channels = static_cast<int>(state.range(0));
  h.serve(channels);
  for (auto _ : state) {
    // The first showing finds no subscriptions; a later one finds the list the first one stored.
    (void)store::ObjectStore::defaultStore().removeAll(MenuRssStore::entity());
    (void)store::ObjectStore::defaultStore().saveAndWait();
    if (!first) {
      std::shared_ptr<NewsCenterController> before;
      if (!h.show(before)) return state.SkipWithError("the home did not show");
      h.close();
    }
    std::shared_ptr<NewsCenterController> screen;
    const auto start = Clock::now();
    const bool shown = h.show(screen);
    state.SetIterationTime(since(start));
    // The channels and the guess tab.
    if (!shown || screen->tabCount() != static_cast<uint64_t>(channels) + 1)
      return state.SkipWithError("the home did not show every channel");
    h.close();
  }
  state.counters["reply_MB"] = static_cast<double>(h.reply.size()) / (1024 * 1024);
}

void BM_NewsHomeFirstShow(benchmark::State& state) { showHome(state, true); }
BENCHMARK(BM_NewsHomeFirstShow)->Arg(6)->Arg(30'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_NewsHomeLaterShow(benchmark::State& state) { showHome(state, false); }
BENCHMARK(BM_NewsHomeLaterShow)->Arg(6)->Arg(30'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

const bool kPairs = [] {
  bench::compare("news home first shown, 5 MB of channels / the sample's 6",
                 "BM_NewsHomeFirstShow/30000/iterations:3/manual_time",
                 "BM_NewsHomeFirstShow/6/iterations:3/manual_time");
  bench::compare("news home shown again, 5 MB of channels / the sample's 6",
                 "BM_NewsHomeLaterShow/30000/iterations:3/manual_time",
                 "BM_NewsHomeLaterShow/6/iterations:3/manual_time");
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  // The screens log every missing picture; the figures stay readable without them.
  if (!std::freopen("/dev/null", "w", stderr)) return 1;
  const int status = bench::runMain(argc, argv);
  delete gHome;
  return status;
}
