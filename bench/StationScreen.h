#pragma once

// A screen of the application against a station in this process, as the list benchmarks measure
// it: a virtual clock and the main loop, the station serving the news site's actions without
// signatures, and a window shown, in an application object of its own: the services the screen
// uses end with it. Pictures are not what is measured: every fetch stays pending.
#include "lib/DataCenter/class/netService/MobService.h"
#include "program/AppServices.h"
#include "station/Station.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace bench {

class StationScreen {
 public:
  StationScreen() {
    (void)foundation::Bundle::selectEdition("VelMora");
    ui::ImageLoader::shared().setFetch(
        [](const std::string&, const ui::ImageLoader::Headers&, ui::ImageLoader::Done) {});
    started_ = station_.start(0);
    if (started_) MobService::sharedInstance().setHostName(station_.hostUrl("mob"));
    window_ = std::make_shared<ui::Window>(ui::Screen::mainBounds());
    window_->makeKeyAndVisible();
  }
  ~StationScreen() {
    window_.reset();
    station_.stop();
  }
  StationScreen(const StationScreen&) = delete;
  StationScreen& operator=(const StationScreen&) = delete;

  bool started() const { return started_; }
  foundation::RunLoop& loop() { return loop_; }
  ui::Window& window() { return *window_; }

  void serve(const std::string& action, station::Handler handler) {
    station_.addAction("mob", action, std::move(handler), station::Signing::None);
  }

  // The screen put on the window, its first requests sent and its views laid out.
  void show(std::shared_ptr<ui::ViewController> screen) {
    window_->setRootViewController(std::move(screen));
    loop_.drain();
    window_->layoutIfNeeded();
  }

 private:
  foundation::ManualClock clock_{1.7e9};
  foundation::RunLoop loop_{clock_};
  AppServices services_;
  station::Station station_;
  std::shared_ptr<ui::Window> window_;
  bool started_ = false;
};

// One reload of the table, then every row a screen at a time and back to the top, as a reader
// flicking to the end of a long list does.
inline void reloadAndScrollThrough(ui::TableView& table) {
  const double page = table.bounds().height();
  table.reloadData();
  const double end = table.contentSize().height;
  for (double y = 0; y < end; y += page) table.setContentOffset({0, y});
  table.setContentOffset({0, 0});
}

// Rows of every kind a list of articles shows: plain articles, picture sets, audio, video, and
// (with `adverts`) adverts; each titled "<topic> 第<n>条 <headline>".
inline Json articleRows(int count, int firstId, const std::string& topic, const std::string& headline, bool adverts) {
  Json rows = Json::array();
  for (int i = 0; i < count; ++i) {
    Json item = {{"id", std::to_string(firstId + i)},
                 {"catid", "12"},
                 {"title", topic + " 第" + std::to_string(i) + "条 " + headline},
                 {"inputtime", std::to_string(1700000000 - i * 600)},
                 {"updatetime", std::to_string(1700000000 - i * 600)},
                 {"thumb", i % 5 == 0 ? "" : "http://127.0.0.1:1/p.png"},
                 {"contenttype", "2"}};
    if (i % 7 == 3)
      item["contenttype"] = "3", item["pictureurls"] = Json::array({{{"url", "a"}}, {{"url", "b"}}, {{"url", "c"}}});
    if (adverts && i % 11 == 5) item["is_ad"] = "1";
    if (i % 4 == 1) item["videourl"] = "v.mp4";
    if (i % 9 == 2) item["contenttype"] = "4";
    rows.push_back(item);
  }
  return rows;
}

}  // namespace bench
