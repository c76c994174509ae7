// The web screen's way back, on every road a person takes (the bar's arrow, the shell's `back`, the
// window's Escape and Alt+Left, the pan-back): the drop-down menu closes first, then the page steps
// back in its own history, and only then does the screen go.
#include "EngineSupport.h"
#include "WebSupport.h"

#include "platform/html/PageFetch.h"
#include "platform/render/ViewRenderer.h"
#include "platform/shell/Shell.h"
#include "platform/ui/NavigationController.h"

#include <functional>
#include <sstream>

using namespace web_test;

namespace {

class WebBackTest : public WebWorld {
 protected:
  void SetUp() override {
    WebWorld::SetUp();
    ui::WebView::setPageFetch(html::pageFetch());
    shell.setPrintAfterEachCommandForTesting(false);
  }
  void TearDown() override { WebWorld::TearDown(); }

  // The web screen pushed over a screen of the application, on the station's news page.
  std::shared_ptr<WebController> push(const std::shared_ptr<PzNavigationController>& nav) {
    auto web = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
    web->setUrl(page("news.html"));
    web->setTitStr("活动");
    nav->pushViewController(web, false);
    settle();
    EXPECT_TRUE(waitUntil([&] { return !web->webView->isLoading(); }));
    return web;
  }
  void settle() {
    driver.wait(1);
    window->layoutIfNeeded();
  }

  std::ostringstream out;
  shell::Shell shell{out};
};

TEST_F(WebBackTest, EveryBackClosesTheMenuThenStepsBackInThePageThenLeaves) {
  struct Road {
    const char* name;
    std::function<void(WebController&)> press;
  };
  const std::vector<Road> roads = {
      {"the bar's arrow",
       [this](WebController& web) {
         const auto& items = web.navigationItem().leftBarButtonItems();
         ASSERT_GE(items.size(), 2u);
         ASSERT_TRUE(driver.tap(items[1]->customView().get()));
       }},
      {"the shell's back", [this](WebController&) { shell.execute("back"); }},
      // Escape, Alt+Left and the mouse's back button in the window.
      {"the window's back keys", [](WebController&) { ui::goBack(); }},
      {"the pan-back",
       [this](WebController& web) {
         const ui::Rect page = web.webView->convertRectToView(web.webView->bounds(), nullptr);
         ASSERT_TRUE(driver.pan(ui::Point{20, page.y() + 200}, 200, 0));
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    auto root = std::make_shared<BaseViewController>();
    auto nav = std::make_shared<PzNavigationController>(root);
    navs.push_back(nav);
    show(nav);
    auto web = push(nav);
    ASSERT_TRUE(web);
    // A link of the page leads to another page of the station.
    ASSERT_TRUE(web->webView->clickLink(page("activity.html")));
    ASSERT_TRUE(waitUntil([&] { return !web->webView->isLoading(); }));
    ASSERT_EQ(web->webView->title(), "互动活动");

    // The menu is up: the back closes it, and the page and the screen stay.
    ASSERT_TRUE(driver.tap(web->menuBtn().get()));
    ASSERT_TRUE(web->isShowMenu());
    road.press(*web);
    settle();
    EXPECT_FALSE(web->isShowMenu());
    EXPECT_TRUE(web->menuBorderView->isHidden());
    EXPECT_EQ(web->webView->title(), "互动活动");
    EXPECT_EQ(nav->topViewController(), web.get());

    // The page steps back to the page it came from, and the screen stays.
    road.press(*web);
    settle();
    ASSERT_TRUE(waitUntil([&] { return !web->webView->isLoading(); }));
    EXPECT_EQ(web->webView->request().url, page("news.html"));
    EXPECT_EQ(web->webView->title(), "本台新闻");
    EXPECT_EQ(nav->topViewController(), web.get());

    // With no page before it, the screen goes.
    road.press(*web);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->topViewController(), root.get());
  }
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(WebBackTest, TheOpenMenuShowsItsEdgeOnAWhitePage) {
  auto web = open(page("news.html"));
  ASSERT_TRUE(web);
  web->webView->loadHTMLString("<html><body style='background:#fff'></body></html>", "");
  ASSERT_TRUE(waitUntil([&] { return !web->webView->isLoading(); }));
  ASSERT_TRUE(driver.tap(web->menuBtn().get()));
  window->layoutIfNeeded();
  const ui::Rect menu = web->menuBorderView->convertRectToView(web->menuBorderView->bounds(), nullptr);
  render::Canvas canvas = render::ViewRenderer().renderWindow(*window);
  // Down the menu's left side, the edge is darker than the page on either side of it.
  int edge = 0;
  for (double y = menu.y() + 10; y < menu.maxY() - 10; y += 4) {
    const render::Color on = canvas.pixelAtPointForTesting(menu.x() + 0.5, y);
    const render::Color page = canvas.pixelAtPointForTesting(menu.x() - 4, y);
    if (on.r < page.r - 0.05) ++edge;
  }
  EXPECT_GT(edge, 10) << "the menu's edge shows against the white page";
}

// On the engine, a page whose address the engine writes otherwise than the program did (the
// scheme's case, a step up in the path, no path at all, one slash) is one page of the history:
// back leaves it at once, as any other.
class EngineBackTest : public EngineWorld {
 protected:
  std::ostringstream out;
  shell::Shell shell{out};
};

TEST_F(EngineBackTest, BackLeavesAPageWhoseAddressTheEngineWritesItsOwnWay) {
  const std::string origin = station.baseUrl();
  ASSERT_EQ(origin.rfind("http://", 0), 0u) << origin;
  const std::string hostAndPort = origin.substr(7);
  shell.setPrintAfterEachCommandForTesting(false);
  for (const std::string& address :
       {"HTTP://" + hostAndPort + "/mob/web/activity.html", origin + "/mob/web/../web/activity.html", origin,
        "http:/" + hostAndPort + "/mob/web/activity.html"}) {
    SCOPED_TRACE(address);
    auto root = std::make_shared<BaseViewController>();
    auto nav = std::make_shared<PzNavigationController>(root);
    navs.push_back(nav);
    show(nav);
    auto web = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
    ASSERT_TRUE(web);
    web->setUrl(address);
    nav->pushViewController(web, false);
    ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
    driver.wait(1);
    EXPECT_FALSE(web->webView->canGoBack());
    shell.execute("back");
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
  }
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

}  // namespace
