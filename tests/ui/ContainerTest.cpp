/*
 * Drives the page view controller, the side menu container, the web view and the image loader
 * through their public calls and through simulated gestures. Delegates and callbacks write what
 * they receive into vectors, and the tests compare those logs with the expected order. Time passes
 * only where a test waits on the driver or drains the loop, so checks placed before such a step
 * show what a call does at once, and checks after it show what it defers.
 */
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/SideMenuContainerViewController.h"
#include "platform/ui/WebView.h"
#include "support/UiWorld.h"

#include <string>
#include <vector>

namespace {

// The text is what driver.isShowing looks for, so each controller needs its own to be told apart
// on screen.
std::shared_ptr<ui::ViewController> labelled(const std::string& text) {
  auto vc = std::make_shared<ui::ViewController>();
  auto label = std::make_shared<ui::Label>();
  label->setText(text);
  label->setFrame(ui::Rect(10, 10, 200, 30));
  vc->view()->addSubview(label);
  return vc;
}

// Pages "page 0" … "page n-1".
struct Pages : ui::PageViewControllerDataSource, ui::PageViewControllerDelegate {
  std::vector<std::shared_ptr<ui::ViewController>> pages;
  // One line per delegate call, in order of arrival, with the page index in it.
  std::vector<std::string> events;
  explicit Pages(int n) {
    for (int i = 0; i < n; ++i) pages.push_back(labelled("page " + std::to_string(i)));
  }
  // Compares by identity and gives -1 for a controller that is not among the pages; both data
  // source methods rely on that value.
  long indexOf(ui::ViewController& vc) {
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i].get() == &vc) return static_cast<long>(i);
    return -1;
  }
  ui::ViewControllerRef pageViewControllerViewControllerBefore(ui::PageViewController&,
                                                               ui::ViewController& vc) override {
    long i = indexOf(vc);
    // Null for page 0 as well as for an unknown controller, since neither 0 nor -1 is greater than
    // 0.
    return i > 0 ? pages[static_cast<size_t>(i - 1)] : nullptr;
  }
  ui::ViewControllerRef pageViewControllerViewControllerAfter(ui::PageViewController&,
                                                              ui::ViewController& vc) override {
    long i = indexOf(vc);
    // The i >= 0 test matters: for an unknown controller i + 1 is 0, which would otherwise pass
    // the size check and hand back page 0.
    return i >= 0 && i + 1 < static_cast<long>(pages.size()) ? pages[static_cast<size_t>(i + 1)] : nullptr;
  }
  void pageViewControllerWillTransitionTo(ui::PageViewController&,
                                          const std::vector<ui::ViewControllerRef>& to) override {
    events.push_back("will " + std::to_string(indexOf(*to.front())));
  }
  void pageViewControllerDidFinishAnimating(ui::PageViewController& p, bool, const std::vector<ui::ViewControllerRef>&,
                                            bool completed) override {
    // Reads the pager's current controller rather than the intended one, so a cancelled turn logs
    // the page that stayed.
    events.push_back(std::string(completed ? "completed " : "cancelled ") +
                     std::to_string(indexOf(*p.viewControllers().front())));
  }
};

using PageViewControllerTest = UiWorld;

TEST_F(PageViewControllerTest, SwipesTurnPagesThroughTheDataSource) {
  Pages pages(3);
  auto pager = std::make_shared<ui::PageViewController>();
  pager->setDataSource(&pages);
  pager->setDelegate(&pages);
  ASSERT_EQ(pager->view()->subviews().front().get(), &pager->scrollView());  // first subview: its scroll view
  pager->setViewControllers({pages.pages[0]}, ui::PageViewControllerNavigationDirection::Forward, false);
  show(pager);
  EXPECT_TRUE(driver.isShowing("page 0"));
  EXPECT_EQ(pager->scrollView().contentOffset().x, 375);  // resting on the middle slot

  // The data source answers null here, and the log checked below has no entry for this gesture.
  driver.fling(pager->view(), 120, 0);  // nothing before the first page
  EXPECT_EQ(pager->viewControllers().front(), pages.pages[0]);
  driver.fling(pager->view(), -120, 0);
  EXPECT_EQ(pager->viewControllers().front(), pages.pages[1]);
  EXPECT_EQ(pager->scrollView().contentOffset().x, 375);
  EXPECT_TRUE(driver.isShowing("page 1"));
  EXPECT_FALSE(driver.isShowing("page 2"));  // neighbours leave once the page has turned
  driver.drag(pager->view(), -100, 0);       // not far enough: stays
  EXPECT_EQ(pager->viewControllers().front(), pages.pages[1]);
  // The fling to page 1 gives the first pair. The short drag announces page 2 and is then called
  // off with page 1 still current, which gives the second pair.
  EXPECT_EQ(pages.events, (std::vector<std::string>{"will 1", "completed 1", "will 2", "cancelled 1"}));
  // Only the current page stays a child of the pager; the page turned away from has lost its
  // parent.
  EXPECT_EQ(pages.pages[1]->parentViewController(), pager.get());
  EXPECT_EQ(pages.pages[0]->parentViewController(), nullptr);
}

TEST_F(PageViewControllerTest, SetViewControllersCompletesOnTheMainLoop) {
  Pages pages(2);
  auto pager = std::make_shared<ui::PageViewController>();
  // Shown while it has no controllers and no data source: pages set directly need neither.
  show(pager);
  std::vector<bool> done;
  pager->setViewControllers({pages.pages[1]}, ui::PageViewControllerNavigationDirection::Reverse, true,
                            [&](bool finished) { done.push_back(finished); });
  // The new page is current as soon as the call returns, while the completion waits for the
  // transition to end.
  EXPECT_EQ(pager->viewControllers().front(), pages.pages[1]);
  EXPECT_TRUE(done.empty());
  driver.wait(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(done, std::vector<bool>{true});
  pager->setViewControllers({pages.pages[0]}, ui::PageViewControllerNavigationDirection::Forward, false,
                            [&](bool finished) { done.push_back(finished); });
  // Even without animation the completion is not run inside the call; it arrives when the loop is
  // next drained.
  EXPECT_EQ(done.size(), 1u);
  loop.drain();
  EXPECT_EQ(done.size(), 2u);
  EXPECT_EQ(pages.pages[0]->appearance(), ui::ViewController::Appearance::Appeared);
  EXPECT_EQ(pages.pages[1]->appearance(), ui::ViewController::Appearance::Disappeared);
}

// Side menu

TEST_F(UiWorld, SideMenuToggledTwiceIsClosedAndRecordsStatesAfterTheSlide) {
  auto center = labelled("centre");
  auto menu = labelled("menu");
  auto container = ui::SideMenuContainerViewController::containerWithCenter(center, menu);
  container->setLeftMenuWidth(250);
  container->setPanMode(ui::SideMenuPanMode::SideMenu);
  show(container);
  EXPECT_EQ(ui::sideMenuControlOf(center.get()), container.get());
  EXPECT_FALSE(driver.isShowing("menu"));

  std::vector<int> seen;
  // The callback reads the state itself, so the log proves that the state has changed by the time
  // the completion runs.
  container->setMenuState(ui::SideMenuControl::LeftMenuOpen, [&] { seen.push_back(container->menuState()); });
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);  // not yet: the slide runs
  // The centre's frame already holds its final position, the menu width of 250, while menuState
  // still reports Closed.
  EXPECT_EQ(center->view()->frame().x(), 250);
  EXPECT_TRUE(driver.isShowing("menu"));
  driver.wait(ui::SideMenuContainerViewController::kAnimationDuration);
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::LeftMenuOpen);
  container->toggleLeftSideMenuForTesting([&] { seen.push_back(container->menuState()); });
  driver.wait(ui::SideMenuContainerViewController::kAnimationDuration);
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
  // Open is recorded as 1 and closed as 0, one entry for each finished slide.
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  EXPECT_FALSE(driver.isShowing("menu"));

  // Pans on the centre do nothing in this mode; a pan on the open menu closes it.
  driver.drag(center->view(), 200, 0);
  // Still at 0 after a drag of 200, so the centre did not follow the pan.
  EXPECT_EQ(center->view()->frame().x(), 0);
  container->setMenuState(ui::SideMenuControl::LeftMenuOpen);
  driver.wait(ui::SideMenuContainerViewController::kAnimationDuration);
  driver.drag(menu->view(), -200, 0);
  driver.wait(ui::SideMenuContainerViewController::kAnimationDuration);
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
}

TEST_F(UiWorld, SideMenuLaterChangeWins) {
  auto container = ui::SideMenuContainerViewController::containerWithCenter(labelled("c"), labelled("m"));
  show(container);
  container->setMenuState(ui::SideMenuControl::LeftMenuOpen);
  driver.wait(0.1);
  container->setMenuState(ui::SideMenuControl::Closed);
  // This wait ends later than the first slide would have, so a leftover completion of the opening
  // that overwrote the state would show in the next check.
  driver.wait(ui::SideMenuContainerViewController::kAnimationDuration);
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
  container->setMenuState(ui::SideMenuControl::RightMenuOpen);  // no right menu
  driver.wait(ui::SideMenuContainerViewController::kAnimationDuration);
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
}

// Web view

struct WebRecorder : ui::WebViewDelegate {
  std::vector<std::string> events;
  // Starts empty, so requests are let through until a test names the one URL to turn down.
  std::string refuse;
  bool webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& r, ui::WebViewNavigationType t) override {
    // The navigation type is logged as its number, which is how the expected lists below tell a
    // link from a reload.
    events.push_back("should " + r.url + " " + std::to_string(static_cast<int>(t)));
    return r.url != refuse;
  }
  void webViewDidStartLoad(ui::WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(ui::WebView& w) override { events.push_back("finish " + w.title()); }
  void webViewDidFailLoadWithError(ui::WebView&, const std::string& e) override { events.push_back("fail " + e); }
};

class WebViewTest : public UiWorld {
 protected:
  void SetUp() override {
    UiWorld::SetUp();
    web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 500));
    web->setDelegate(&recorder);
    window->addSubview(web);
  }
  void TearDown() override {
    // The user agent default sits in the shared defaults and outlives a single test, so it is
    // registered anew before the base fixture is torn down.
    foundation::UserDefaults::standard().registerDefaults(Json{{"UserAgent", ""}});
    UiWorld::TearDown();
  }
  // The web view is given this object's address, so it has to be a member and not a local of
  // SetUp.
  WebRecorder recorder;
  std::shared_ptr<ui::WebView> web;
};

TEST_F(WebViewTest, NavigationsAskTheShouldStartHookWithTheirType) {
  ui::WebRequest request("https://m.example.cn/a");
  request.headers["X-Site"] = "7";
  web->loadRequest(request);
  loop.drain();
  // The two arguments come back as the title in the finish event and as the content height checked
  // at the end.
  web->finishLoad("A", 1200);
  EXPECT_TRUE(web->clickLink("https://m.example.cn/b"));
  recorder.refuse = "tel:10086";
  // A refused link still appears in the log as a question, but the click reports false.
  EXPECT_FALSE(web->clickLink("tel:10086"));
  EXPECT_TRUE(web->navigate("https://m.example.cn/c"));
  web->failLoad("offline");
  EXPECT_TRUE(web->canGoBack());
  // Going back from c lands on b, not on the refused tel address, so a refused request leaves no
  // entry in the history.
  web->goBack();
  web->reload();
  // The types seen are 5 for loadRequest and navigate, 0 for a clicked link, 2 for going back and
  // 3 for reload.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"should https://m.example.cn/a 5", "start", "finish A",
                                      "should https://m.example.cn/b 0", "should tel:10086 0",
                                      "should https://m.example.cn/c 5", "start", "fail offline",
                                      "should https://m.example.cn/b 2", "should https://m.example.cn/b 3"}));
  EXPECT_EQ(web->loadedRequestsForTesting().front().headers.at("X-Site"), "7");
  EXPECT_EQ(web->scrollView().contentSize().height, 1200);
}

TEST_F(WebViewTest, UserAgentScriptsAndPagePanels) {
  foundation::UserDefaults::standard().registerDefaults(Json{{"UserAgent", "TVApp/5.0"}});
  web->loadRequest(ui::WebRequest("https://m.example.cn/"));
  // Checked without draining the loop: the header is already on the request when loadRequest
  // returns.
  EXPECT_EQ(web->loadedRequestsForTesting().back().headers.at("User-Agent"), "TVApp/5.0");
  // No engine runs this page: a script is recorded and answers nothing, on a later turn, as a
  // browser with no page open would.
  web->evaluateJavaScript("cb({})");
  std::vector<std::pair<bool, std::string>> answers;
  web->evaluateJavaScript("navigator.userAgent",
                          [&](bool ok, const std::string& value) { answers.emplace_back(ok, value); });
  EXPECT_TRUE(answers.empty()) << "never inside the call";
  loop.drain();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].first);
  EXPECT_EQ(answers[0].second.find("TVApp"), std::string::npos);
  // Scripts are recorded in call order, whether or not a callback was passed.
  EXPECT_EQ(web->evaluatedScripts(), (std::vector<std::string>{"cb({})", "navigator.userAgent"}));

  std::vector<std::string> alerts;
  ui::WebView::setAlertHandler([&](ui::WebView&, const std::string& m) { alerts.push_back(m); });
  // The handler's return value becomes the result of the confirm call, so one question is accepted
  // and the other declined.
  ui::WebView::setConfirmHandler([](ui::WebView&, const std::string& m) { return m == "ok?"; });
  web->runJavaScriptAlert("hi");
  EXPECT_EQ(alerts, std::vector<std::string>{"hi"});
  EXPECT_TRUE(web->runJavaScriptConfirm("ok?"));
  EXPECT_FALSE(web->runJavaScriptConfirm("no?"));

  std::vector<double> progress;
  web->setProgressHandler([&](double p) { progress.push_back(p); });
  web->loadHTMLString("<p>x</p>", "file:///cache/");
  web->finishLoad();
  // Starting the load reports 0.1 and finishing it 1.0. The earlier load adds nothing, as the
  // handler was set after it.
  EXPECT_EQ(progress, (std::vector<double>{0.1, 1.0}));
  EXPECT_EQ(web->baseUrl(), "file:///cache/");
  EXPECT_EQ(recorder.events.back(), "finish ");
}

// Image loader

TEST_F(UiWorld, ImageLoaderSendsHeadersAnswersOnceAndCaches) {
  std::vector<ui::ImageRef> got;
  ui::ImageLoader::shared().load("http://img/1.jpg", {{"Accept", "image/*"}},
                                 [&](ui::ImageRef i) { got.push_back(i); });
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_EQ(fetches[0].headers.at("Accept"), "image/*");
  // A copy of the completion, kept so that it can be called again once answerImages has used it.
  auto done = fetches[0].done;
  answerImages();
  done(nullptr);  // a second answer from a broken transport is dropped
  loop.drain();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0]);
  // The same address with other headers is answered without a second fetch, which the count of 1
  // below confirms.
  ui::ImageLoader::shared().load("http://img/1.jpg", {}, [&](ui::ImageRef i) { got.push_back(i); });
  loop.drain();
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(ui::ImageLoader::shared().fetchCountForTesting(), 1u);
  ui::ImageLoader::shared().load("", {}, [&](ui::ImageRef i) { got.push_back(i); });
  loop.drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_FALSE(got[2]);
}

}  // namespace
