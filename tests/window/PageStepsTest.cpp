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

// A double click on a link is one step, whenever the link's page comes. Both clicks are made before
// the view knows of the link's page, whose process then is busy in its script: let go at once, or
// the second let go only once the page that came is drawn (the engine hands it over late, aimed at
// the page on show by then). The second press was made on the link, and goes nowhere rather than to
// what lies there on the page that came; a click of the person's own there is taken.
TEST_F(PageStepsTest, ADoubleClickOnALinkIsOneStep) {
  const std::string block = "style='display:block;width:300px;height:160px;background:#cde'";
  struct Way {
    const char* name;
    bool secondLetGoLate;
  };
  int n = 0;
  for (const Way& way : {Way{"both clicks sent at once", false}, Way{"the second let go after the page came", true}}) {
    SCOPED_TRACE(way.name);
    const std::string at = std::to_string(++n);
    web_test::StationHold hold(station, "steps-hold" + at);
    auto thirdAsked = std::make_shared<std::atomic<int>>(0);
    serve("steps-first" + at,
          "<html><body style='margin:0'><a id=go href='steps-second" + at + "' " + block + ">下一页</a></body></html>");
    serve("steps-second" + at,
          "<html><head><title>第二页</title><script>var presses = 0;"
          "addEventListener('mousedown', function (e) { if (e.isTrusted) presses++; }, true);"
          "var x = new XMLHttpRequest(); x.open('GET', 'steps-hold" +
              at +
              "?' + Date.now(), false);"
              "try { x.send(); } catch (e) {}</script></head>"
              "<body style='margin:0'><a id=next href='steps-third" +
              at + "' " + block + ">再下一页</a><div id=pad " + block + ">这里</div></body></html>");
    serve("steps-third" + at, "<html><head><title>第三页</title></head><body>第三页</body></html>", thirdAsked);

    auto view = plainView();
    view->loadRequest(station.hostUrl("mob") + "steps-first" + at);
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->isPageDrawn(); }));
    window->layoutIfNeeded();
    auto go = drawnAt(*view, "#go");
    ASSERT_TRUE(go);
    input.press(*go);
    input.release(*go);
    input.press(*go, 2);
    if (!way.secondLetGoLate) input.release(*go);
    // The link's page has come and waits in its script.
    ASSERT_TRUE(waitFor([&] { return hold.asked() > 0; }));
    hold.release();
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->isPageDrawn() && view->title() == "第二页"; }))
        << view->title();
    if (way.secondLetGoLate) input.release(*go);
    // A click of the person's own on the page that came, where it follows nothing, is taken: by then
    // the press before it has gone its way.
    auto pad = drawnAt(*view, "#pad");
    ASSERT_TRUE(pad);
    input.press(*pad);
    input.release(*pad);
    ASSERT_TRUE(waitFor([&] { return js(*view, "String(presses)").value_or("") != "0"; }));
    EXPECT_EQ(js(*view, "location.pathname + ' ' + presses"), "/mob/steps-second" + at + " 1")
        << "the second click reached the page that came after it was made";
    EXPECT_EQ(view->title(), "第二页");
    EXPECT_EQ(thirdAsked->load(), 0);
    // One step: one back is the first page, with none before it.
    ASSERT_TRUE(view->canGoBack());
    view->goBack();
    ASSERT_TRUE(
        waitFor([&] { return !view->isLoading() && js(*view, "location.pathname") == "/mob/steps-first" + at; }));
    EXPECT_FALSE(view->canGoBack());
    // The page that came takes a click once drawn.
    view->goForward();
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->isPageDrawn() && view->title() == "第二页"; }));
    ASSERT_TRUE(click(*view, "#next"));
    EXPECT_TRUE(waitFor([&] { return view->title() == "第三页"; })) << view->title();
  }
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
