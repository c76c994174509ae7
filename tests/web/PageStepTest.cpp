// A page's steps on the engine as a reader meets them: a redirect (one, a chain, a loop) is left
// with one back; an article out of sight whose process a stranger's redirect to a local file took
// down (through a script, a body or a frame of our pages) is drawn again once shown; a form sent
// across between our pages and a stranger's is not sent as an empty GET: nothing goes, and the
// reader is told.
#include "EngineSupport.h"

#include "platform/foundation/Logger.h"
#include "platform/shell/Shell.h"
#include "support/SpoiledReplies.h"
#include "view/content/NewsContentController.h"

#include <algorithm>
#include <sstream>

using namespace web_test;

namespace {

class PageStepTest : public EngineStartedWorld {
 protected:
  void SetUp() override {
    EngineStartedWorld::SetUp();
    // A host nobody trusts: a station of its own on another loopback address, so another site.
    station::Station::Options elsewhere;
    elsewhere.host = "127.0.0.2";
    stranger = std::make_unique<station::Station>(elsewhere);
    stranger->setLogSink([](const std::string&) {});
    stranger->addPrefixAction(
        "mob", "hostile", [](const station::Request&) { return testing_support::redirectToLocalFile(); },
        station::Signing::None);
    stranger->addPrefixAction(
        "mob", "page",
        [](const station::Request& r) {
          station::Reply reply;
          reply.raw = "<html><head><title>别处</title></head><body style='margin:0;background:#00ff00'>" + r.method +
                      "</body></html>";
          reply.contentType = "text/html; charset=utf-8";
          return reply;
        },
        station::Signing::None);
    ASSERT_TRUE(stranger->start(0));
    ASSERT_EQ(stranger->hostUrl("mob").rfind("http://127.0.0.2:", 0), 0u);
    // The station's pages and the program's own are ours; a stranger's are not.
    ui::WebView::setOwnPageTest([](const std::string& url) { return url.rfind("http://127.0.0.1:", 0) == 0; });
  }
  void TearDown() override {
    stranger->stop();
    EngineStartedWorld::TearDown();
  }

  // A page of the station answering with a redirect to `to`.
  void redirect(station::Station& at, const std::string& prefix, const std::string& to) {
    at.addPrefixAction(
        "mob", prefix,
        [to](const station::Request&) {
          station::Reply reply;
          reply.status = 302;
          reply.headers = {{"Location", to}};
          reply.raw = "";
          reply.contentType = "text/html";
          return reply;
        },
        station::Signing::None);
  }

  // How often the pages asked for the address (the engine's requests, which carry its user agent).
  static size_t asked(const station::Station& at, const std::string& action) {
    const auto log = at.requestLog();
    return size_t(std::count_if(log.begin(), log.end(), [&](const station::Request& r) {
      const auto agent = r.header("User-Agent");
      return (r.action == action || r.action.rfind(action + "?", 0) == 0) && agent && !agent->empty();
    }));
  }

  // The web screen on the address pushed over `nav`'s top screen.
  std::shared_ptr<WebController> push(const std::shared_ptr<PzNavigationController>& nav, const std::string& url) {
    auto web = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
    EXPECT_TRUE(web);
    web->setUrl(url);
    nav->pushViewController(web, false);
    loop.drain();
    EXPECT_TRUE(waitFor([&] {
      return web->webView && !web->webView->isLoading() &&
             (web->webView->engineFrame() || !web->webView->failureShownForTesting().empty());
    }));
    return web;
  }

  std::shared_ptr<PzNavigationController> stack() {
    auto nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
    navs.push_back(nav);
    show(nav);
    return nav;
  }

  // An article over `nav`, its pictures drawn.
  std::shared_ptr<NewsContentController> article(const std::shared_ptr<PzNavigationController>& nav) {
    auto a = std::make_shared<NewsContentController>();
    a->setCatid("12");
    a->setContentid("3400");
    nav->pushViewController(a, false);
    loop.drain();
    EXPECT_TRUE(waitFor([&] { return a->webView && !a->webView->isLoading(); }));
    EXPECT_TRUE(waitForPage(*a->webView, kPicturesShown));
    return a;
  }

  // A link to the address put at the top of the page and tapped where the engine drew it.
  void tapLinkTo(ui::WebView& view, const std::string& url) {
    ASSERT_TRUE(js(view,
                   "document.body.insertAdjacentHTML('afterbegin', '<a id=\"step\" "
                   "style=\"display:block;font-size:40px;line-height:80px\" href=\"" +
                       url + "\">链接</a>'); window.scrollTo(0,0); 'ok'"));
    auto link = drawnAt(view, "#step");
    ASSERT_TRUE(link);
    ASSERT_TRUE(driver.tapAt(*link));
  }

  void back() {
    shell.execute("back");
    driver.wait(1);
  }

  static constexpr const char* kPicturesShown = "document.images.length > 0 && document.images[0].naturalWidth > 0";
  std::unique_ptr<station::Station> stranger;
  std::ostringstream out;
  shell::Shell shell{out};
};

TEST_F(PageStepTest, ARedirectOrAChainIsOnePageOfTheHistoryAndOneBackLeavesIt) {
  shell.setPrintAfterEachCommandForTesting(false);
  redirect(station, "one", page("activity.html"));
  redirect(station, "chain1", station.hostUrl("mob") + "chain2");
  redirect(station, "chain2", stranger->hostUrl("mob") + "chain3");
  redirect(*stranger, "chain3", stranger->hostUrl("mob") + "page");
  redirect(station, "out", stranger->hostUrl("mob") + "page");
  redirect(station, "loop", station.hostUrl("mob") + "loop");
  struct Case {
    std::string name, first, title;
  };
  const std::vector<Case> cases = {
      {"one redirect to a page of ours", "one", "互动活动"},
      {"a chain across to a stranger's host", "chain1", "别处"},
      {"one redirect to a stranger's host", "out", "别处"},
      {"a redirect loop", "loop", ""},
  };
  for (const auto& c : cases)
    for (const bool tapped : {false, true}) {
      SCOPED_TRACE(c.name + (tapped ? ", a tapped link" : ", opened as a push opens it"));
      station.clearRequestLog();
      auto nav = stack();
      auto web = push(nav, tapped ? page("news.html") : station.hostUrl("mob") + c.first);
      ASSERT_TRUE(web);
      if (tapped) {
        tapLinkTo(*web->webView, station.hostUrl("mob") + c.first);
        ASSERT_TRUE(waitFor([&] { return asked(station, c.first) > 0; }));
      }
      ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
      if (c.title.empty()) {
        // The loop ends in the failure a person reads, with its way to try again.
        EXPECT_TRUE(waitFor([&] { return !web->webView->failureShownForTesting().empty(); }));
      } else {
        EXPECT_TRUE(waitForPage(*web->webView, "document.title == '" + c.title + "'"))
            << js(*web->webView, "location.href + ' ' + document.title").value_or("");
        EXPECT_EQ(web->webView->failureShownForTesting(), "");
      }
      const size_t first = asked(station, c.first);
      if (tapped) {
        // One back: the page the link was on.
        back();
        ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
        EXPECT_EQ(web->webView->request().url, page("news.html"));
        EXPECT_TRUE(waitForPage(*web->webView, "document.title == '本台新闻'"));
        EXPECT_EQ(nav->topViewController(), web.get());
      }
      // The next back leaves the screen, and the redirecting address was never asked again.
      back();
      EXPECT_EQ(nav->viewControllers().size(), 1u);
      EXPECT_EQ(asked(station, c.first), first);
    }
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(PageStepTest, AnArticleOutOfSightWhoseProcessAStrangersRedirectEndedIsDrawnAgainWhenShown) {
  auto nav = stack();
  auto under = article(nav);
  const std::string hostile = stranger->hostUrl("mob") + "hostile";
  // A page of the station's host, and an article's body, each over the article; each one's script
  // steps to the stranger's redirect.
  struct Road {
    const char* name;
    std::function<ui::WebView*()> open;
  };
  std::shared_ptr<ui::ViewController> over;
  const std::vector<Road> roads = {
      {"a page of the station's host",
       [&]() -> ui::WebView* {
         auto web = push(nav, page("activity.html"));
         over = web;
         return web ? web->webView.get() : nullptr;
       }},
      {"an article's body",
       [&]() -> ui::WebView* {
         auto a = article(nav);
         over = a;
         return a->webView.get();
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    ui::WebView* view = road.open();
    ASSERT_TRUE(view);
    stranger->clearRequestLog();
    ASSERT_TRUE(js(*view, "location.href = " + quoted(hostile) + "; 'gone'"));
    ASSERT_TRUE(waitFor([&] { return asked(*stranger, "hostile") > 0; }));
    // The page on screen says its process went; the article out of sight says nothing, and is
    // drawn once shown again.
    ASSERT_TRUE(waitFor([&] { return view->failureShownForTesting() == "网页已停止运行"; }));
    EXPECT_EQ(under->webView->failureShownForTesting(), "");
    nav->popViewController(false);
    loop.drain();
    ASSERT_TRUE(waitFor([&] { return !under->webView->isLoading(); }));
    EXPECT_TRUE(waitForPage(*under->webView, kPicturesShown));
    EXPECT_EQ(under->webView->failureShownForTesting(), "");
  }

  // A frame of a page of ours steps there: the frame shares our pages' process, which goes. The
  // page on screen says so; the article under it comes back by itself once shown again.
  auto web = push(nav, page("activity.html"));
  ASSERT_TRUE(web);
  foundation::log::ScopedCapture log;
  ASSERT_TRUE(js(*web->webView, "var f = document.createElement('iframe'); f.src = " + quoted(hostile) +
                                    "; document.body.appendChild(f); 'framed'"));
  ASSERT_TRUE(waitFor([&] { return web->webView->failureShownForTesting() == "网页已停止运行"; }));
  // The article has heard of its process's end too.
  ASSERT_TRUE(waitFor([&] {
    const auto lines = log.lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
             return l.find("web page gone") != std::string::npos && l.find("tvapp-files") != std::string::npos;
           }) > 0;
  })) << log.joined();
  EXPECT_EQ(under->webView->failureShownForTesting(), "") << "the article out of sight says nothing";
  nav->popViewController(false);
  loop.drain();
  ASSERT_TRUE(waitFor([&] { return !under->webView->isLoading(); }));
  EXPECT_TRUE(waitForPage(*under->webView, kPicturesShown));
  EXPECT_EQ(under->webView->failureShownForTesting(), "");
  EXPECT_TRUE(under->webView->engineFrame());
}

TEST_F(PageStepTest, AFormSentAcrossIsNotSentAsAnEmptyGetAndTheReaderIsTold) {
  station.addPrefixAction(
      "mob", "posted",
      [](const station::Request& r) {
        station::Reply reply;
        reply.raw = "<html><head><title>已收到</title></head><body>" + r.method + "</body></html>";
        reply.contentType = "text/html; charset=utf-8";
        return reply;
      },
      station::Signing::None);
  const std::string form =
      "<form id='f' method='post' action='%s'><input name='name' value='张三'>"
      "<input name='tel' value='13800000000'><button id='send' style='font-size:40px'>提交</button></form>";
  struct Road {
    const char* name;
    std::string from, to;
    station::Station* target;
    bool byScript;
  };
  const std::vector<Road> roads = {
      {"a click on a page of ours to a stranger's", page("activity.html"), stranger->hostUrl("mob") + "page",
       stranger.get(), false},
      {"a script of a page of ours to a stranger's", page("activity.html"), stranger->hostUrl("mob") + "page",
       stranger.get(), true},
      {"a stranger's page to ours", stranger->hostUrl("mob") + "page", station.hostUrl("mob") + "posted", &station,
       false},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    auto nav = stack();
    auto web = push(nav, road.from);
    ASSERT_TRUE(web);
    const std::string title = js(*web->webView, "document.title").value_or("");
    std::string markup = form;
    markup.replace(markup.find("%s"), 2, road.to);
    ASSERT_TRUE(js(*web->webView, "document.body.insertAdjacentHTML('afterbegin', " + quoted(markup) +
                                      "); window.scrollTo(0,0); 'ok'"));
    const std::string action = road.to.substr(road.to.rfind('/') + 1);
    const size_t before = asked(*road.target, action);
    if (road.byScript) {
      ASSERT_TRUE(js(*web->webView, "document.getElementById('f').submit(); 'sent'"));
    } else {
      auto send = drawnAt(*web->webView, "#send");
      ASSERT_TRUE(send);
      ASSERT_TRUE(driver.tapAt(*send));
    }
    ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message(), "此表单无法从本页发送到该网站，内容未发出");
    ui::AlertView::visibleAlerts().back()->dismissWithClickedButtonIndex(0, false);
    loop.runUntil([] { return false; }, 1);
    EXPECT_EQ(asked(*road.target, action), before) << "nothing is sent";
    // The page with the form stays, as it was.
    EXPECT_EQ(web->webView->request().url, road.from);
    EXPECT_EQ(js(*web->webView, "document.title"), title);
    EXPECT_EQ(js(*web->webView, "!!document.getElementById('f')"), "true");
  }
}

}  // namespace
