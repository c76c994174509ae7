// Web views on the web engine, shared by the engine's test programs: pages laid out, drawn and run
// by the engine, found by what their scripts answer and touched where the engine drew them.
#pragma once

#include "WebSupport.h"

#include "platform/html/PageFetch.h"
#include "platform/webengine/WebEngineLibrary.h"
#include "support/Slowdown.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace web_test {

// Web views on the engine; the engine starts with the first page that needs it.
class EngineWorld : public WebWorld {
 protected:
  void SetUp() override {
    WebWorld::SetUp();
    ui::WebView::setPageFetch(html::pageFetch());
    webengine::setEnabled(true);
  }
  void TearDown() override {
    webengine::setEnabled(false);
    WebWorld::TearDown();
  }

  // Waits long enough for a page of the engine (its first start included), on two busy processors
  // too: a form's refusal once took longer than half a minute to be said there.
  bool waitFor(const std::function<bool()>& condition, double seconds = 60) {
    return loop.runUntil(condition, seconds * testing_support::kSlowdown);
  }

  // The page's answer to a script.
  std::optional<std::string> js(ui::WebView& view, const std::string& script) {
    auto answer = std::make_shared<std::optional<std::string>>();
    view.evaluateJavaScript(script,
                            [answer](bool ok, const std::string& value) { *answer = ok ? value : "error: " + value; });
    if (!loop.runUntil([answer] { return answer->has_value(); }, 15 * testing_support::kSlowdown)) return std::nullopt;
    return *answer;
  }

  // Waits until the page's script finds the condition true.
  bool waitForPage(ui::WebView& view, const std::string& condition, double seconds = 60) {
    return waitFor([&] { return js(view, "!!(" + condition + ")") == "true"; }, seconds);
  }

  // Runs a script that changes what the page shows, and waits until the engine has drawn the page
  // after it: a touch before that is lost, in the program too.
  bool changeDrawn(ui::WebView& view, const std::string& script) {
    const ui::ImageRef before = view.engineFrame();
    const auto answer = js(view, script);
    return answer && answer->rfind("error: ", 0) != 0 && waitFor([&] { return view.engineFrame() != before; }, 60);
  }

  // Where the page draws the element the selector finds, in the window's coordinates (its middle),
  // once the page has been drawn (a touch before is lost).
  std::optional<ui::Point> drawnAt(ui::WebView& view, const std::string& selector) {
    if (!waitFor([&] { return view.isPageDrawn(); }, 60)) return std::nullopt;
    auto rect = js(view, "(function(){var r=document.querySelector(" + quoted(selector) +
                             ").getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2].join(',')})()");
    double x = 0, y = 0;
    if (!rect || std::sscanf(rect->c_str(), "%lf,%lf", &x, &y) != 2) return std::nullopt;
    return view.convertPointToView(ui::Point{x, y}, nullptr);
  }

  static std::string quoted(const std::string& text) { return "\"" + text + "\""; }

  // The share of the engine's picture inside `rect` (view points) whose colour is near `rgb`.
  static double shareOfColour(const ui::WebView& view, ui::Rect rect, uint32_t rgb) {
    const auto& frame = view.engineFrame();
    if (!frame) return 0;
    const auto& px = frame->rgba();
    const double s = frame->scale();
    const int w = frame->pixelWidth(), h = frame->pixelHeight();
    int hits = 0, all = 0;
    for (int y = int(rect.y() * s); y < int(rect.maxY() * s) && y < h; ++y)
      for (int x = int(rect.x() * s); x < int(rect.maxX() * s) && x < w; ++x) {
        if (x < 0 || y < 0) continue;
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        ++all;
        if (std::abs(p[0] - int(rgb >> 16 & 255)) < 24 && std::abs(p[1] - int(rgb >> 8 & 255)) < 24 &&
            std::abs(p[2] - int(rgb & 255)) < 24)
          ++hits;
      }
    return all ? double(hits) / all : 0;
  }

  std::shared_ptr<ui::WebView> plainView(double height = 600) {
    auto host = std::make_shared<ui::ViewController>();
    show(host);
    auto view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, height));
    host->view()->addSubview(view);
    hosts_.push_back(host);
    return view;
  }

  std::vector<ui::ViewControllerRef> hosts_;
};

// A route of the station whose answer waits until the test lets it go: a page's synchronous request
// to it holds the page's process busy for as long as the test needs, with no clock involved. Let go
// when it ends, so that the station can stop.
class StationHold {
 public:
  StationHold(station::Station& station, const std::string& name) : state_(std::make_shared<State>()) {
    station.addPrefixAction(
        "mob", name,
        [state = state_](const station::Request&) {
          std::unique_lock lock(state->mutex);
          ++state->asked;
          state->changed.wait(lock, [&] { return state->released; });
          station::Reply reply;
          reply.raw = "ok";
          reply.contentType = "text/plain";
          return reply;
        },
        station::Signing::None);
  }
  ~StationHold() { release(); }
  StationHold(const StationHold&) = delete;
  StationHold& operator=(const StationHold&) = delete;

  // The script that makes the page wait for the route (started on the page's next turn, so that the
  // script's own answer comes back first).
  static std::string busyScript(const std::string& address) {
    return "setTimeout(function(){var x=new XMLHttpRequest();x.open('GET','" + address +
           "?'+Date.now(),false);try{x.send()}catch(e){}},0);'busy'";
  }
  int asked() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked;
  }
  void hold() {
    std::lock_guard lock(state_->mutex);
    state_->released = false;
  }
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    int asked = 0;
    bool released = false;
  };
  std::shared_ptr<State> state_;
};

// The same, with the engine started before the case begins.
class EngineStartedWorld : public EngineWorld {
 protected:
  void SetUp() override {
    EngineWorld::SetUp();
    ASSERT_TRUE(webengine::shared()) << "the web engine cannot be started";
  }
};

}  // namespace web_test
