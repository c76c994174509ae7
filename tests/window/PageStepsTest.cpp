// A web page's steps in the desktop window: a double click on a link is one step, whenever the
// link's page comes; Alt+Right (and the mouse's forward button) steps
// forward where Alt+Left stepped back; Escape in a page's field is the field's, and the page with
// what was typed stays, while Alt+Left and Escape elsewhere in the page still leave.
#include "web/EngineSupport.h"

#include "platform/ui/NavigationController.h"
#include "platform/window/WindowInput.h"

namespace page_steps_test {

using window::WindowInput;

class PageStepsTest : public web_test::EngineStartedWorld {
 protected:
  // The web screen pushed over a screen of the application, on the page.
  std::shared_ptr<WebController> pushWeb(const std::string& url) {
    auto root = std::make_shared<ui::ViewController>();
    nav_ = std::make_shared<PzNavigationController>(root);
    root_ = root;
    navs.push_back(nav_);
    show(nav_);
    auto web = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
    if (!web) return nullptr;
    web->setUrl(url);
    nav_->pushViewController(web, false);
    if (!waitFor([&] { return !web->webView->isLoading() && web->webView->isPageDrawn(); })) return nullptr;
    return web;
  }
  bool click(ui::WebView& view, const std::string& selector, int clicks = 1) {
    auto at = drawnAt(view, selector);
    if (!at) return false;
    input.press(*at, clicks);
    input.release(*at);
    return true;
  }
  // The page's address without its query (a page of ours is signed).
  std::string shownPath(ui::WebView& view) { return js(view, "location.pathname").value_or(""); }

  WindowInput input;
  std::shared_ptr<PzNavigationController> nav_;
  std::shared_ptr<ui::ViewController> root_;
};

// The link's page comes between the two clicks and is not drawn yet (its process is busy): the
// second click was made on the link, and goes nowhere rather than to what lies there on the page
// that came.
TEST_F(PageStepsTest, ADoubleClickOnALinkIsOneStep) {
  web_test::StationHold hold(station, "steps-hold");
  auto thirdAsked = std::make_shared<std::atomic<int>>(0);
  const std::string block = "style='display:block;width:300px;height:160px;background:#cde'";
  serve("steps-first",
        "<html><body style='margin:0'><a id=go href='steps-second' " + block + ">下一页</a></body></html>");
  serve("steps-second",
        "<html><head><title>第二页</title><script>var presses = 0;"
        "addEventListener('mousedown', function (e) { if (e.isTrusted) presses++; }, true);"
        "var x = new XMLHttpRequest(); x.open('GET', 'steps-hold?' + Date.now(), false);"
        "try { x.send(); } catch (e) {}</script></head>"
        "<body style='margin:0'><a id=next href='steps-third' " +
            block + ">再下一页</a></body></html>");
  serve("steps-third", "<html><head><title>第三页</title></head><body>第三页</body></html>", thirdAsked);

  auto view = plainView();
  view->loadRequest(station.hostUrl("mob") + "steps-first");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->isPageDrawn(); }));
  window->layoutIfNeeded();
  auto at = drawnAt(*view, "#go");
  ASSERT_TRUE(at);
  input.press(*at);
  input.release(*at);
  // The link's page has come (the view holds a step back to the first) and waits in its script.
  ASSERT_TRUE(waitFor([&] { return view->canGoBack() && hold.asked() > 0; }));
  input.press(*at, 2);
  input.release(*at);
  hold.release();

  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->isPageDrawn(); }));
  EXPECT_EQ(js(*view, "location.pathname + ' ' + presses"), "/mob/steps-second 0")
      << "the second click reached the page that came after it was made";
  EXPECT_EQ(view->title(), "第二页");
  EXPECT_EQ(thirdAsked->load(), 0);
  // The page that came takes a click once drawn.
  ASSERT_TRUE(click(*view, "#next"));
  EXPECT_TRUE(waitFor([&] { return view->title() == "第三页"; })) << view->title();
}

// Alt+Right and the mouse's forward button (both the window's Forward) step the web screen's page
// forward where Alt+Left stepped it back; with nothing forward they do nothing.
TEST_F(PageStepsTest, ForwardStepsThePageForwardWhereBackSteppedIt) {
  serve("steps-start",
        "<html><head><title>开始</title></head><body style='margin:0'>"
        "<a id=go href='steps-on' style='display:block;width:300px;height:120px'>下一页</a></body></html>");
  serve("steps-on", "<html><head><title>下一页</title></head><body>下一页</body></html>");
  auto web = pushWeb(station.hostUrl("mob") + "steps-start");
  ASSERT_TRUE(web);
  ui::WebView& view = *web->webView;
  EXPECT_FALSE(input.key(WindowInput::Key::Forward)) << "nothing forward yet";
  ASSERT_TRUE(click(view, "#go"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.title() == "下一页"; })) << view.title();

  ASSERT_TRUE(input.key(WindowInput::Key::Back));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.title() == "开始"; })) << view.title();
  EXPECT_EQ(nav_->topViewController(), web.get());
  ASSERT_TRUE(input.key(WindowInput::Key::Forward));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.title() == "下一页"; })) << view.title();
  EXPECT_EQ(shownPath(view), "/mob/steps-on");
  EXPECT_FALSE(input.key(WindowInput::Key::Forward)) << "the last page has nothing forward";
  // Back once more is the first page again, and the screen stays.
  ASSERT_TRUE(input.key(WindowInput::Key::Back));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.title() == "开始"; })) << view.title();
  EXPECT_EQ(nav_->topViewController(), web.get());
}

TEST_F(PageStepsTest, EscapeInAPagesFieldKeepsThePageAndItsTextAndAltLeftStillLeaves) {
  serve("steps-form",
        "<html><head><title>用户反馈</title></head><body style='margin:0'>"
        "<textarea id=opinion style='display:block;width:300px;height:100px'></textarea>"
        "<div id=text style='height:200px'>请写下您的意见</div></body></html>");
  auto web = pushWeb(station.hostUrl("mob") + "steps-form");
  ASSERT_TRUE(web);
  ui::WebView& view = *web->webView;
  ASSERT_TRUE(click(view, "#opinion"));
  ASSERT_TRUE(waitForPage(view, "document.activeElement == opinion"));
  ASSERT_TRUE(input.text("这是一条很长的意见"));
  ASSERT_TRUE(waitForPage(view, "opinion.value == '这是一条很长的意见'"));

  ASSERT_TRUE(input.key(WindowInput::Key::Escape));
  // The page answers where its focus is before it answers this; a screen leaving would have slid
  // away by the time the clock has moved on.
  EXPECT_EQ(js(view, "opinion.value"), "这是一条很长的意见");
  driver.wait(0.5);
  EXPECT_EQ(nav_->topViewController(), web.get()) << "Escape in the field left the page";
  ASSERT_TRUE(input.key(WindowInput::Key::Escape));
  EXPECT_EQ(js(view, "document.activeElement == opinion && opinion.value"), "这是一条很长的意见");
  driver.wait(0.5);
  EXPECT_EQ(nav_->topViewController(), web.get());

  // Alt+Left leaves from the field.
  ASSERT_TRUE(input.key(WindowInput::Key::Back));
  EXPECT_TRUE(waitFor([&] {
    driver.wait(0.5);  // the screen slides away
    return nav_->topViewController() == root_.get();
  }));

  // Escape with the focus on the page's text, in no field, leaves as before.
  web = pushWeb(station.hostUrl("mob") + "steps-form");
  ASSERT_TRUE(web);
  ASSERT_TRUE(click(*web->webView, "#text"));
  ASSERT_TRUE(waitForPage(*web->webView, "document.activeElement == document.body"));
  ASSERT_TRUE(input.key(WindowInput::Key::Escape));
  EXPECT_TRUE(waitFor([&] {
    driver.wait(0.5);
    return nav_->topViewController() == root_.get();
  }));
}

}  // namespace page_steps_test
