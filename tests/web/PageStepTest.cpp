// A page's steps on the engine as a reader meets them: a redirect (one, a chain, a loop) is left
// with one back, as is a page that sends itself on while it loads; back over a page's own address
// steps asks the server nothing; a page's own back and forward step across our pages and others;
// a step of our pages to a stranger's redirect to a local file takes none of our pages down, and a
// page of ours whose process a frame took down comes back when shown; a form sent across between
// our pages and a stranger's arrives whole, or is not sent and the reader is told.
#include "EngineSupport.h"

#include "platform/foundation/Logger.h"
#include "platform/shell/Shell.h"
#include "support/HistoryPages.h"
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
    answerWithMethod(*stranger, "page", "别处");
    ASSERT_TRUE(stranger->start(0));
    ASSERT_EQ(stranger->hostUrl("mob").rfind("http://127.0.0.2:", 0), 0u);
    // The station's pages and the program's own are ours; a stranger's are not.
    ui::WebView::setOwnPageTest([](const std::string& url) { return url.rfind("http://127.0.0.1:", 0) == 0; });
  }
  void TearDown() override {
    stranger->stop();
    EngineStartedWorld::TearDown();
  }

  // A page titled `title` that says with which method it was asked.
  static void answerWithMethod(station::Station& at, const std::string& prefix, const std::string& title) {
    at.addPrefixAction(
        "mob", prefix,
        [title](const station::Request& r) {
          station::Reply reply;
          reply.raw = "<html><head><title>" + title + "</title></head><body style='margin:0;background:#00ff00'>" +
                      r.method + "</body></html>";
          reply.contentType = "text/html; charset=utf-8";
          return reply;
        },
        station::Signing::None);
  }

  // A page of the station answering with a redirect to `to`.
  void redirect(station::Station& at, const std::string& prefix, const std::string& to) {
    at.addPrefixAction(
        "mob", prefix, [to](const station::Request&) { return testing_support::redirectTo(to); },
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
    ASSERT_TRUE(changeDrawn(view,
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

TEST_F(PageStepTest, OurPagesSteppingToAStrangersRedirectToALocalFileLeaveTheArticleUnderThemDrawn) {
  auto nav = stack();
  auto under = article(nav);
  // Our pages' process lives while the article hears nothing of its end.
  foundation::log::ScopedCapture log;
  auto articleGone = [&] {
    const auto lines = log.lines();
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("web page gone") != std::string::npos && l.find("tvapp-files") != std::string::npos;
    });
  };
  const std::string hostile = stranger->hostUrl("mob") + "hostile";
  // A page of the station's host and an article's body over the article; each one's script steps
  // to the stranger's redirect, and a person taps a link of the station's page to it.
  struct Road {
    const char* name;
    bool article, byScript;
  };
  for (const Road road : {Road{"a script of a page of the station's host", false, true},
                          Road{"a link of a page of the station's host", false, false},
                          Road{"a script of an article's body", true, true}}) {
    SCOPED_TRACE(road.name);
    std::shared_ptr<ui::ViewController> over;
    ui::WebView* view = nullptr;
    if (road.article) {
      auto a = article(nav);
      over = a;
      view = a->webView.get();
    } else {
      auto web = push(nav, page("activity.html"));
      ASSERT_TRUE(web);
      over = web;
      view = web->webView.get();
    }
    ASSERT_TRUE(view);
    const std::string before = view->pageAddress();
    stranger->clearRequestLog();
    if (road.byScript)
      ASSERT_TRUE(js(*view, "location.href = " + quoted(hostile) + "; 'gone'"));
    else
      tapLinkTo(*view, hostile);
    ASSERT_TRUE(waitFor([&] { return asked(*stranger, "hostile") > 0; }));
    // The step went in a process of its own, which the redirect ended: the page on screen says so,
    // with its way to try again, and is loading no more.
    ASSERT_TRUE(waitFor([&] { return view->failureShownForTesting() == "网页已停止运行"; }));
    EXPECT_FALSE(view->isLoading());
    ASSERT_TRUE(shell.execute("idle 60"));
    EXPECT_EQ(out.str().find("idle:"), std::string::npos) << out.str();
    // Our pages' process lives: the article under it answers, drawn as it was.
    EXPECT_FALSE(articleGone()) << "our pages' process went with the stranger's redirect\n" << log.joined();
    EXPECT_EQ(js(*under->webView, kPicturesShown), "true");
    EXPECT_EQ(under->webView->failureShownForTesting(), "");
    // Back leaves the failed step: for the page it was taken from, or with the article's screen.
    back();
    auto left = [&] { return nav->topViewController() != over.get(); };
    ASSERT_TRUE(waitFor([&] { return left() || (!view->isLoading() && view->pageAddress() == before); }))
        << view->pageAddress();
    if (!left()) {
      EXPECT_EQ(view->failureShownForTesting(), "");
      EXPECT_TRUE(waitForPage(*view, "document.readyState == 'complete'"));
      nav->popViewController(false);
    }
    loop.drain();
    EXPECT_EQ(js(*under->webView, kPicturesShown), "true");
    EXPECT_EQ(under->webView->failureShownForTesting(), "");
  }

  // A step to a stranger's address nobody answers fails as a load does, with its way to try
  // again; the process it went to ending afterwards changes nothing.
  {
    station::Station::Options elsewhere;
    elsewhere.host = "127.0.0.2";
    station::Station ended(elsewhere);
    ended.setLogSink([](const std::string&) {});
    ASSERT_TRUE(ended.start(0));
    const std::string nobody = ended.hostUrl("mob") + "page";
    ended.stop();
    auto web = push(nav, page("activity.html"));
    ASSERT_TRUE(web);
    ASSERT_TRUE(js(*web->webView, "location.href = " + quoted(nobody) + "; 'gone'"));
    ASSERT_TRUE(waitFor([&] { return !web->webView->failureShownForTesting().empty(); }));
    loop.runUntil([] { return false; }, 1);
    EXPECT_EQ(web->webView->failureShownForTesting(), "网页加载失败，请检查网络后重试");
    EXPECT_FALSE(web->webView->isLoading());
    nav->popViewController(false);
    loop.drain();
  }

  // A frame of a page of ours steps there: the frame shares our pages' process, which goes. The
  // page on screen says so; the article under it comes back by itself once shown again.
  auto web = push(nav, page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(js(*web->webView, "var f = document.createElement('iframe'); f.src = " + quoted(hostile) +
                                    "; document.body.appendChild(f); 'framed'"));
  ASSERT_TRUE(waitFor([&] { return web->webView->failureShownForTesting() == "网页已停止运行"; }));
  // The article has heard of its process's end too.
  ASSERT_TRUE(waitFor(articleGone)) << log.joined();
  EXPECT_EQ(under->webView->failureShownForTesting(), "") << "the article out of sight says nothing";
  nav->popViewController(false);
  loop.drain();
  ASSERT_TRUE(waitFor([&] { return !under->webView->isLoading(); }));
  EXPECT_TRUE(waitForPage(*under->webView, kPicturesShown));
  EXPECT_EQ(under->webView->failureShownForTesting(), "");
  EXPECT_TRUE(under->webView->engineFrame());
}

TEST_F(PageStepTest, AFormSentAcrossArrivesWithItsBodyOrIsNotSentAndTheReaderIsTold) {
  answerWithMethod(station, "posted", "已收到");
  // A stranger's page on our own site (the engine keeps a site's steps in its process): its form
  // cannot arrive whole, and is not sent.
  ui::WebView::setOwnPageTest([](const std::string& url) {
    return url.rfind("http://127.0.0.1:", 0) == 0 && url.find("/alien") == std::string::npos;
  });
  answerWithMethod(station, "alien", "别处");
  const std::string form =
      "<form id='f' method='post' action='%s'><input name='name' value='张三'>"
      "<input name='tel' value='13800000000'><button id='send' style='font-size:40px'>提交</button></form>";
  struct Road {
    const char* name;
    std::string from, to;
    station::Station* target;
    bool byScript, arrives;
    std::string answer;
  };
  const std::vector<Road> roads = {
      {"a click on a page of ours to a stranger's", page("activity.html"), stranger->hostUrl("mob") + "page",
       stranger.get(), false, true, "别处"},
      {"a script of a page of ours to a stranger's", page("activity.html"), stranger->hostUrl("mob") + "page",
       stranger.get(), true, true, "别处"},
      {"a click on a stranger's page to ours", stranger->hostUrl("mob") + "page", station.hostUrl("mob") + "posted",
       &station, false, true, "已收到"},
      {"a click on a page of ours to a stranger's on our site", page("activity.html"), station.hostUrl("mob") + "alien",
       &station, false, false, ""},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    auto nav = stack();
    auto web = push(nav, road.from);
    ASSERT_TRUE(web);
    const std::string title = js(*web->webView, "document.title").value_or("");
    std::string markup = form;
    markup.replace(markup.find("%s"), 2, road.to);
    // Clicked once the engine has drawn the form: a click before is lost.
    ASSERT_TRUE(changeDrawn(*web->webView, "document.body.insertAdjacentHTML('afterbegin', " + quoted(markup) +
                                               "); window.scrollTo(0,0); 'ok'"));
    const std::string action = road.to.substr(road.to.rfind('/') + 1);
    road.target->clearRequestLog();
    if (road.byScript) {
      ASSERT_TRUE(js(*web->webView, "document.getElementById('f').submit(); 'sent'"));
    } else {
      auto send = drawnAt(*web->webView, "#send");
      ASSERT_TRUE(send);
      ASSERT_TRUE(driver.tapAt(*send));
    }
    if (road.arrives) {
      // The server has the form as it was sent, and the reader its answer.
      ASSERT_TRUE(waitFor([&] { return asked(*road.target, action) > 0; }));
      const auto log = road.target->requestLog();
      const auto sent = std::find_if(log.begin(), log.end(),
                                     [&](const station::Request& r) { return r.action.rfind(action, 0) == 0; });
      ASSERT_NE(sent, log.end());
      EXPECT_EQ(sent->method, "POST");
      EXPECT_EQ(sent->body, "name=" + foundation::percentEscape("张三") + "&tel=13800000000");
      EXPECT_EQ(sent->header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
      EXPECT_EQ(asked(*road.target, action), 1u);
      EXPECT_TRUE(waitForPage(
          *web->webView, "document.title == " + quoted(road.answer) + " && document.body.innerText.trim() == 'POST'"))
          << js(*web->webView, "location.href + ' ' + document.title").value_or("");
      EXPECT_EQ(web->webView->failureShownForTesting(), "");
      EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
      ASSERT_TRUE(shell.execute("idle 60"));
      EXPECT_EQ(out.str().find("idle:"), std::string::npos) << out.str();
      continue;
    }
    ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message(), "此表单无法从本页发送到该网站，内容未发出");
    ui::AlertView::visibleAlerts().back()->dismissWithClickedButtonIndex(0, false);
    loop.runUntil([] { return false; }, 1);
    EXPECT_EQ(asked(*road.target, action), 0u) << "nothing is sent";
    // The page with the form stays, as it was.
    EXPECT_EQ(web->webView->request().url, road.from);
    EXPECT_EQ(js(*web->webView, "document.title"), title);
    EXPECT_EQ(js(*web->webView, "!!document.getElementById('f')"), "true");
  }
}

}  // namespace

namespace {

// Pages that hold frames, each left with one back. The engine asks about a frame's steps as it asks
// about the page's, and its own history holds them too: only the main frame's loads are pages of
// the view's history.
class PageFrameTest : public PageStepTest {
 protected:
  void SetUp() override {
    PageStepTest::SetUp();
    // A frame's page that steps once to an address of its own, as an advert or a counter does.
    stranger->addPrefixAction(
        "mob", "framed",
        [](const station::Request& r) {
          station::Reply reply;
          reply.contentType = "text/html; charset=utf-8";
          reply.raw = r.target.find("again") == std::string::npos
                          ? "<html><head><title>框里</title></head><body>"
                            "<script>setTimeout(function(){location.href='framed?again'},50)</script>框</body></html>"
                          : "<html><head><title>框里又一页</title></head><body>框</body></html>";
          return reply;
        },
        station::Signing::None);
    const std::string frameElsewhere = page("activity.html");
    const std::string hiddenFrameAdded =
        "<script>addEventListener('load', function(){var f=document.createElement('iframe');"
        "f.style.display='none';f.src='framed';document.body.appendChild(f);});</script>";
    framePages = {
        {"framesame", "a frame of the page's own site", "<iframe src='framed' width='300' height='100'></iframe>"},
        {"frameother", "a frame from another host",
         "<iframe src='" + frameElsewhere + "' width='300' height='100'></iframe>"},
        {"frameblank", "a hidden blank frame", "<iframe src='about:blank' style='display:none'></iframe>"},
        {"framescript", "a hidden frame a script adds", hiddenFrameAdded},
    };
    for (const auto& f : framePages) pageWith(*stranger, f.action, "有框的页", f.markup);
    pageWith(*stranger, "plain", "没有框的页", "");
  }

  static void pageWith(station::Station& at, const std::string& action, const std::string& title,
                       const std::string& markup) {
    at.addPrefixAction(
        "mob", action,
        [title, markup](const station::Request&) {
          station::Reply reply;
          reply.contentType = "text/html; charset=utf-8";
          reply.raw = "<html><head><title>" + title +
                      "</title></head><body style='margin:0;background:#00ff00'><p style='font-size:30px'>" + title +
                      "</p>" + markup + "</body></html>";
          return reply;
        },
        station::Signing::None);
  }

  // Waits until the page's frames have loaded and stepped, and the page has settled.
  void settleFrames(ui::WebView& view, const std::string& action) {
    if (action == "framesame" || action == "framescript") {
      ASSERT_TRUE(waitFor([&] { return asked(*stranger, "framed?again") > 0; }));
    }
    if (action == "frameother") {
      ASSERT_TRUE(waitFor([&] { return asked(station, "web/activity.html") > 0; }));
    }
    ASSERT_TRUE(waitForPage(view, "document.readyState == 'complete'"));
    ASSERT_TRUE(shell.execute("idle 60"));
    EXPECT_EQ(out.str().find("idle:"), std::string::npos) << out.str();
  }

  struct FramePage {
    std::string action, name, markup;
  };
  std::vector<FramePage> framePages;
};

TEST_F(PageFrameTest, APageHoldingAFrameIsLeftWithOneBack) {
  shell.setPrintAfterEachCommandForTesting(false);
  auto nav = stack();
  auto under = article(nav);
  ASSERT_TRUE(under);
  for (const auto& f : framePages)
    for (const bool tapped : {false, true}) {
      SCOPED_TRACE(f.name + (tapped ? ", a tapped link" : ", opened as a push opens it"));
      stranger->clearRequestLog();
      station.clearRequestLog();
      const std::string address = stranger->hostUrl("mob") + f.action;
      auto web = push(nav, tapped ? stranger->hostUrl("mob") + "plain" : address);
      ASSERT_TRUE(web);
      if (tapped) {
        tapLinkTo(*web->webView, address);
        ASSERT_TRUE(waitFor([&] { return asked(*stranger, f.action) > 0; }));
      }
      ASSERT_TRUE(waitForPage(*web->webView, "document.title == '有框的页'"));
      ASSERT_NO_FATAL_FAILURE(settleFrames(*web->webView, f.action));
      EXPECT_FALSE(web->webView->isLoading());
      EXPECT_EQ(web->webView->request().url, address);
      EXPECT_EQ(web->webView->title(), "有框的页");
      back();
      if (tapped) {
        // The page the link was on, and the next back leaves.
        ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
        EXPECT_TRUE(waitForPage(*web->webView, "document.title == '没有框的页'"));
        EXPECT_EQ(nav->topViewController(), web.get());
        back();
      }
      EXPECT_EQ(nav->topViewController(), under.get());
      while (nav->topViewController() != under.get() && nav->viewControllers().size() > 2) {
        nav->popViewController(false);
        loop.drain();
      }
      // The page was asked for once, and its frames never came back on their own.
      EXPECT_EQ(asked(*stranger, f.action), 1u);
    }
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
  EXPECT_EQ(js(*under->webView, kPicturesShown), "true");
}

TEST_F(PageFrameTest, BackFromALinkFollowedOnAPageWithAnAdvertFrameShowsThePage) {
  shell.setPrintAfterEachCommandForTesting(false);
  const std::string advert = stranger->hostUrl("mob") + "framesame";
  auto nav = stack();
  auto web = push(nav, advert);
  ASSERT_TRUE(web);
  ASSERT_NO_FATAL_FAILURE(settleFrames(*web->webView, "framesame"));
  tapLinkTo(*web->webView, stranger->hostUrl("mob") + "plain");
  ASSERT_TRUE(waitForPage(*web->webView, "document.title == '没有框的页'"));
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
  back();
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
  EXPECT_TRUE(waitForPage(*web->webView, "document.title == '有框的页'"))
      << js(*web->webView, "location.href + ' ' + document.title").value_or("");
  EXPECT_EQ(js(*web->webView, "location.href"), advert);
  EXPECT_EQ(web->webView->request().url, advert);
  ASSERT_NO_FATAL_FAILURE(settleFrames(*web->webView, "framesame"));
  EXPECT_EQ(web->webView->title(), "有框的页");
  // The next back leaves the screen.
  back();
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // One of our own pages, a frame added to it: one back leaves it too.
  auto ours = push(nav, page("activity.html"));
  ASSERT_TRUE(ours);
  ASSERT_TRUE(js(*ours->webView, "var f = document.createElement('iframe'); f.src = " + quoted(page("news.html")) +
                                     "; document.body.appendChild(f); 'framed'"));
  ASSERT_TRUE(waitForPage(*ours->webView,
                          "document.querySelector('iframe').contentDocument && "
                          "document.querySelector('iframe').contentDocument.title == '本台新闻'"));
  ASSERT_TRUE(shell.execute("idle 60"));
  EXPECT_FALSE(ours->webView->isLoading());
  EXPECT_EQ(ours->webView->request().url, page("activity.html"));
  back();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(PageFrameTest, AStepWithinThePageIsAPageOfTheHistoryAndAReplacedAddressIsNone) {
  shell.setPrintAfterEachCommandForTesting(false);
  const std::string plain = stranger->hostUrl("mob") + "plain";
  auto nav = stack();
  auto web = push(nav, plain);
  ASSERT_TRUE(web);
  // The page puts an address of its own in place of its first; then the person taps its buttons,
  // which step to a fragment and to an address of its own: two steps, each a page of the history.
  ASSERT_TRUE(js(*web->webView, "history.replaceState(null, '', 'plain?tidy'); 'ok'"));
  ASSERT_TRUE(waitFor([&] { return web->webView->request().url == plain + "?tidy"; }));
  ASSERT_TRUE(js(*web->webView,
                 "document.body.insertAdjacentHTML('afterbegin', '<button id=\"hash\" style=\"font-size:40px\" "
                 "onclick=\"location.hash=&quot;two&quot;\">二</button><button id=\"push\" style=\"font-size:40px\" "
                 "onclick=\"history.pushState(null,&quot;&quot;,&quot;plain?three&quot;)\">三</button>'); 'ok'"));
  const auto hash = drawnAt(*web->webView, "#hash");
  const auto pushed = drawnAt(*web->webView, "#push");
  ASSERT_TRUE(hash && pushed);
  ASSERT_TRUE(driver.tapAt(*hash));
  ASSERT_TRUE(waitFor([&] { return web->webView->request().url == plain + "?tidy#two"; }));
  ASSERT_TRUE(driver.tapAt(*pushed));
  ASSERT_TRUE(waitFor([&] { return web->webView->request().url == plain + "?three"; }));
  EXPECT_FALSE(web->webView->isLoading());
  for (const std::string& before : {plain + "?tidy#two", plain + "?tidy"}) {
    back();
    ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); })) << before;
    EXPECT_EQ(web->webView->request().url, before);
    EXPECT_TRUE(waitForPage(*web->webView, "location.href == " + quoted(before))) << before;
    EXPECT_EQ(nav->topViewController(), web.get());
  }
  // The steps back were the page's own: the server was asked for the page once, and the buttons
  // the person tapped are still on it.
  EXPECT_EQ(asked(*stranger, "plain"), 1u);
  EXPECT_EQ(js(*web->webView, "!!document.getElementById('push')"), "true");
  back();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

}  // namespace

namespace {

// The history as a browser keeps it: back and forward step within the engine's own steps of the
// main frame's page, never by asking for an address anew.
class PageHistoryTest : public PageFrameTest {
 protected:
  void SetUp() override {
    PageFrameTest::SetUp();
    testing_support::serveHistoryPages(*stranger);
  }

  // How often the pages asked for addresses starting with the action.
  static size_t askedUnder(const station::Station& at, const std::string& action) {
    const auto log = at.requestLog();
    return size_t(std::count_if(log.begin(), log.end(), [&](const station::Request& r) {
      return r.action.rfind(action, 0) == 0 && r.header("User-Agent");
    }));
  }

  // An element put at the top of the page and tapped where the engine drew it.
  void tapNew(ui::WebView& view, const std::string& markup, const std::string& selector) {
    ASSERT_TRUE(
        js(view, "document.body.insertAdjacentHTML('afterbegin', " + quoted(markup) + "); window.scrollTo(0,0); 'ok'"));
    auto at = drawnAt(view, selector);
    ASSERT_TRUE(at);
    ASSERT_TRUE(driver.tapAt(*at));
  }
};

TEST_F(PageHistoryTest, APageSendingItselfOnWhileItLoadsIsLeftWithOneBackAndNotAskedAgain) {
  shell.setPrintAfterEachCommandForTesting(false);
  for (const auto& f : testing_support::forwardingPages())
    for (const bool tapped : {false, true}) {
      SCOPED_TRACE(f.name + (tapped ? ", a tapped link" : ", opened as a push opens it"));
      stranger->clearRequestLog();
      auto nav = stack();
      const std::string forwarder = stranger->hostUrl("mob") + f.action;
      auto web = push(nav, tapped ? page("news.html") : forwarder);
      ASSERT_TRUE(web);
      if (tapped) {
        ASSERT_NO_FATAL_FAILURE(tapLinkTo(*web->webView, forwarder));
      }
      ASSERT_TRUE(waitForPage(*web->webView, "document.title == '没有框的页'"))
          << js(*web->webView, "location.href").value_or("");
      ASSERT_TRUE(shell.execute("idle 60"));
      EXPECT_EQ(web->webView->request().url, stranger->hostUrl("mob") + "plain");
      back();
      if (tapped) {
        // The page the link was on, as it was left; the next back leaves.
        ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
        EXPECT_TRUE(waitForPage(*web->webView, "document.title == '本台新闻'"));
        EXPECT_EQ(web->webView->request().url, page("news.html"));
        EXPECT_EQ(nav->topViewController(), web.get());
        back();
      }
      EXPECT_EQ(nav->viewControllers().size(), 1u);
      EXPECT_EQ(asked(*stranger, f.action), 1u) << "the page that sends itself on was asked for again";
    }
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(PageHistoryTest, BackOverAShopsOwnAddressesAsksTheServerNothingAndKeepsThePlace) {
  shell.setPrintAfterEachCommandForTesting(false);
  const std::string shop = stranger->hostUrl("mob") + "shop";
  auto nav = stack();
  auto web = push(nav, shop);
  ASSERT_TRUE(web);
  ui::WebView& view = *web->webView;
  // The person scrolls down the list to the first item (once the scroller knows the page's
  // height) and opens it, then the next.
  ASSERT_TRUE(waitFor([&] { return view.scrollView().contentSize().height > 2000; }));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(driver.drag(&view, 0, -300));
  ASSERT_TRUE(waitForPage(view, "window.scrollY > 300"));
  const std::string place = js(view, "String(window.scrollY)").value_or("");
  auto one = drawnAt(view, "#one");
  ASSERT_TRUE(one);
  ASSERT_TRUE(driver.tapAt(*one)) << one->x << "," << one->y << " " << place;
  ASSERT_TRUE(waitForPage(view, "document.getElementById('name').textContent == '商品1'"));
  auto next = drawnAt(view, "#next");
  ASSERT_TRUE(next);
  ASSERT_TRUE(driver.tapAt(*next));
  ASSERT_TRUE(waitForPage(view, "document.getElementById('name').textContent == '商品2'"));
  ASSERT_TRUE(waitFor([&] { return view.request().url == shop + "/item/2"; }));
  back();
  ASSERT_TRUE(waitForPage(view, "document.getElementById('name').textContent == '商品1'"));
  EXPECT_EQ(view.request().url, shop + "/item/1");
  back();
  ASSERT_TRUE(waitForPage(view, "document.getElementById('list').style.display == 'block'"));
  EXPECT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(view.request().url, shop);
  // The list where the person left it, from the page the server sent once.
  EXPECT_TRUE(waitForPage(view, "String(window.scrollY) == " + quoted(place)))
      << js(view, "window.scrollY").value_or("") << " " << place;
  EXPECT_EQ(askedUnder(*stranger, "shop"), 1u);
  EXPECT_EQ(js(view, "document.body.innerText.indexOf('404') < 0"), "true");
  EXPECT_EQ(nav->topViewController(), web.get());
  back();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(PageHistoryTest, ANewWindowOpenedInPlaceIsLeftWithOneBackToThePageItWasOn) {
  shell.setPrintAfterEachCommandForTesting(false);
  struct Way {
    const char* name;
    std::string markup;
  };
  const std::vector<Way> ways = {
      {"a link with a target of its own",
       "<a id='opener' target='_blank' style='display:block;font-size:40px' href='plain'>新窗口</a>"},
      {"a button opening a window",
       "<button id='opener' style='font-size:40px' onclick='window.open(&quot;plain&quot;)'>新窗口</button>"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    auto nav = stack();
    auto web = push(nav, stranger->hostUrl("mob") + "framesame");
    ASSERT_TRUE(web);
    ASSERT_NO_FATAL_FAILURE(tapNew(*web->webView, way.markup, "#opener"));
    ASSERT_TRUE(waitForPage(*web->webView, "document.title == '没有框的页'"));
    ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
    back();
    ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
    EXPECT_TRUE(waitForPage(*web->webView, "document.title == '有框的页'"));
    EXPECT_EQ(web->webView->request().url, stranger->hostUrl("mob") + "framesame");
    EXPECT_EQ(nav->topViewController(), web.get());
    back();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(PageHistoryTest, APagesOwnBackAndForwardStepBetweenOurPagesAndOnesFromElsewhere) {
  shell.setPrintAfterEachCommandForTesting(false);
  const std::string plain = stranger->hostUrl("mob") + "plain";
  auto nav = stack();
  auto web = push(nav, page("news.html"));
  ASSERT_TRUE(web);
  ui::WebView& view = *web->webView;
  ASSERT_NO_FATAL_FAILURE(tapLinkTo(view, plain));
  ASSERT_TRUE(waitForPage(view, "document.title == '没有框的页'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  const size_t newsAsked = asked(station, "web/news.html");
  // The stranger's page's own 返回: our page, as it was left, not asked for again.
  ASSERT_NO_FATAL_FAILURE(
      tapNew(view, "<button id='back' style='font-size:40px' onclick='history.back()'>返回</button>", "#back"));
  ASSERT_TRUE(waitForPage(view, "document.title == '本台新闻'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(view.request().url, page("news.html"));
  EXPECT_EQ(asked(station, "web/news.html"), newsAsked);
  // Our page's own forward: the stranger's page again.
  stranger->clearRequestLog();
  ASSERT_NO_FATAL_FAILURE(tapNew(
      view, "<button id='forward' style='font-size:40px' onclick='history.forward()'>前进</button>", "#forward"));
  ASSERT_TRUE(waitForPage(view, "document.title == '没有框的页'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(view.request().url, plain);
  // And the person's back, twice: our page, then the screen goes.
  back();
  ASSERT_TRUE(waitForPage(view, "document.title == '本台新闻'"));
  EXPECT_EQ(nav->topViewController(), web.get());
  back();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(PageHistoryTest, OursThenAStrangersThenTheSameOfOursAgainTakesThreeBacks) {
  shell.setPrintAfterEachCommandForTesting(false);
  const std::string plain = stranger->hostUrl("mob") + "plain";
  auto nav = stack();
  auto web = push(nav, page("news.html"));
  ASSERT_TRUE(web);
  ui::WebView& view = *web->webView;
  ASSERT_NO_FATAL_FAILURE(tapLinkTo(view, plain));
  ASSERT_TRUE(waitForPage(view, "document.title == '没有框的页'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  // The stranger's page links back to the very page of ours its view kept aside still shows.
  ASSERT_NO_FATAL_FAILURE(tapLinkTo(view, page("news.html")));
  ASSERT_TRUE(waitForPage(view, "document.title == '本台新闻'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  ASSERT_TRUE(shell.execute("idle 60"));
  back();
  ASSERT_TRUE(waitForPage(view, "document.title == '没有框的页'")) << js(view, "location.href").value_or("");
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(view.request().url, plain);
  EXPECT_EQ(nav->topViewController(), web.get());
  back();
  ASSERT_TRUE(waitForPage(view, "document.title == '本台新闻'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(view.request().url, page("news.html"));
  EXPECT_EQ(nav->topViewController(), web.get());
  back();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

// A tapped link to a page that at once sends itself on by its own script, through a redirect to a
// page of the other kind: the forwarder, never touched, is skipped by back, both from a page of ours
// through a stranger's and from a stranger's through ours, and is not asked for again.
TEST_F(PageHistoryTest, AScriptedStepThroughARedirectAcrossKindsIsLeftWithOneBack) {
  shell.setPrintAfterEachCommandForTesting(false);
  auto forwarder = [](station::Station& at, const std::string& name, const std::string& to) {
    at.addPrefixAction(
        "mob", name,
        [](const station::Request&) {
          station::Reply reply;
          reply.contentType = "text/html; charset=utf-8";
          reply.raw =
              "<html><head><title>转到</title><script>location.href = 'onward';</script></head>"
              "<body>转到</body></html>";
          return reply;
        },
        station::Signing::None);
    at.addPrefixAction(
        "mob", "onward", [to](const station::Request&) { return testing_support::redirectTo(to); },
        station::Signing::None);
  };
  forwarder(*stranger, "forwardout", page("activity.html"));
  forwarder(station, "forwardin", stranger->hostUrl("mob") + "page");
  struct Way {
    const char* name;
    std::string start, startTitle, link, landed, landedTitle;
    station::Station* forwarderAt;
  };
  const std::vector<Way> ways = {
      {"ours, a stranger's forwarder, ours", page("news.html"), "本台新闻", stranger->hostUrl("mob") + "forwardout",
       page("activity.html"), "互动活动", stranger.get()},
      {"a stranger's, our forwarder, a stranger's", stranger->hostUrl("mob") + "plain", "没有框的页",
       station.hostUrl("mob") + "forwardin", stranger->hostUrl("mob") + "page", "别处", &station},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    way.forwarderAt->clearRequestLog();
    auto nav = stack();
    auto web = push(nav, way.start);
    ASSERT_TRUE(web);
    ui::WebView& view = *web->webView;
    ASSERT_NO_FATAL_FAILURE(tapLinkTo(view, way.link));
    ASSERT_TRUE(waitForPage(view, "document.title == " + quoted(way.landedTitle)))
        << js(view, "location.href").value_or("");
    ASSERT_TRUE(shell.execute("idle 60"));
    EXPECT_EQ(view.request().url, way.landed);
    back();
    ASSERT_TRUE(waitForPage(view, "document.title == " + quoted(way.startTitle)))
        << js(view, "location.href").value_or("");
    ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
    EXPECT_EQ(view.request().url, way.start);
    EXPECT_EQ(nav->topViewController(), web.get());
    back();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(asked(*way.forwarderAt, way.forwarderAt == &station ? "forwardin" : "forwardout"), 1u);
    EXPECT_EQ(asked(*way.forwarderAt, "onward"), 1u);
  }
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(PageHistoryTest, AFormsAnswerSteppedBackToIsSentAgainOnlyWhenThePersonSaysSo) {
  shell.setPrintAfterEachCommandForTesting(false);
  stranger->addPrefixAction(
      "mob", "vote",
      [](const station::Request& r) {
        station::Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.raw = r.method == "POST"
                        ? "<html><head><title>已投票</title></head><body><p style='font-size:30px'>" + r.body +
                              "</p></body></html>"
                        : "<html><head><title>投票页</title></head><body><form method='post' action='voted'>"
                          "<input name='q' value='hello'><button id='send' style='font-size:40px'>投票</button>"
                          "</form></body></html>";
        return reply;
      },
      station::Signing::None);
  auto posts = [&] {
    const auto log = stranger->requestLog();
    return std::count_if(log.begin(), log.end(), [](const station::Request& r) {
      return r.action == "voted" && r.method == "POST" && r.body == "q=hello";
    });
  };
  const std::string plain = stranger->hostUrl("mob") + "plain";
  auto nav = stack();
  auto web = push(nav, stranger->hostUrl("mob") + "vote");
  ASSERT_TRUE(web);
  ui::WebView& view = *web->webView;
  auto send = drawnAt(view, "#send");
  ASSERT_TRUE(send);
  ASSERT_TRUE(driver.tapAt(*send));
  ASSERT_TRUE(waitForPage(view, "document.title == '已投票'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(posts(), 1);
  ASSERT_NO_FATAL_FAILURE(tapLinkTo(view, plain));
  ASSERT_TRUE(waitForPage(view, "document.title == '没有框的页'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));

  // Back to the answer: the person is asked, and 取消 leaves them where they were, nothing sent.
  back();
  ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message(), "此网页需要重新提交表单，重新提交吗？");
  EXPECT_EQ(posts(), 1);
  ASSERT_TRUE(shell.execute("tap 取消"));
  ASSERT_TRUE(shell.execute("idle 60"));
  EXPECT_EQ(out.str().find("idle:"), std::string::npos) << out.str();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  EXPECT_FALSE(view.isLoading());
  EXPECT_EQ(js(view, "document.title"), "没有框的页");
  EXPECT_EQ(view.request().url, plain);
  EXPECT_EQ(view.title(), "没有框的页");
  EXPECT_EQ(posts(), 1);
  // The page stays a page of the history: a page of its own steps on from it as ever.
  ASSERT_NO_FATAL_FAILURE(tapNew(view, "<a id='fragment' style='font-size:40px' href='#on'>往下</a>", "#fragment"));
  ASSERT_TRUE(waitFor([&] { return view.request().url == plain + "#on"; }));

  // Asked again, 重新提交 sends the form once more, and its answer is on show.
  back();
  ASSERT_TRUE(waitFor([&] { return view.request().url == plain; }));
  back();
  ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
  ASSERT_TRUE(shell.execute("tap 重新提交"));
  ASSERT_TRUE(waitForPage(view, "document.title == '已投票'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(posts(), 2);
  EXPECT_EQ(nav->topViewController(), web.get());
  back();
  ASSERT_TRUE(waitForPage(view, "document.title == '投票页'"));
  back();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(posts(), 2);
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

// The question about sending a form again goes with the step it holds: a screen opened over the
// page (as a notification opens one) or the page stepping on by itself answers it as 取消, nothing is
// sent and the history is as the person last saw it. A reload of a form's answer (刷新, or the page's
// own location.reload()) asks the same question, and only 重新提交 sends the form again.
TEST_F(PageHistoryTest, TheQuestionAboutAFormGoesWithItsStepAndAReloadOfTheAnswerAsksIt) {
  shell.setPrintAfterEachCommandForTesting(false);
  stranger->addPrefixAction(
      "mob", "ballot",
      [](const station::Request& r) {
        station::Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.raw = r.method == "POST"
                        ? "<html><head><title>已投票</title></head><body><p style='font-size:30px'>" + r.body +
                              "</p></body></html>"
                        : "<html><head><title>投票页</title></head><body><form method='post' action='balloted'>"
                          "<input name='q' value='hello'><button id='send' style='font-size:40px'>投票</button>"
                          "</form></body></html>";
        return reply;
      },
      station::Signing::None);
  auto posts = [&] {
    const auto log = stranger->requestLog();
    return std::count_if(log.begin(), log.end(), [](const station::Request& r) {
      return r.action == "balloted" && r.method == "POST" && r.body == "q=hello";
    });
  };
  auto gets = [&] {
    const auto log = stranger->requestLog();
    return std::count_if(log.begin(), log.end(),
                         [](const station::Request& r) { return r.action == "balloted" && r.method != "POST"; });
  };
  auto asking = [this] {
    return waitFor([] {
      const auto alerts = ui::AlertView::visibleAlerts();
      return !alerts.empty() && alerts.back()->message() == "此网页需要重新提交表单，重新提交吗？";
    });
  };
  const std::string plain = stranger->hostUrl("mob") + "plain";
  auto nav = stack();
  auto web = push(nav, stranger->hostUrl("mob") + "ballot");
  ASSERT_TRUE(web);
  ui::WebView& view = *web->webView;
  auto send = drawnAt(view, "#send");
  ASSERT_TRUE(send);
  ASSERT_TRUE(driver.tapAt(*send));
  ASSERT_TRUE(waitForPage(view, "document.title == '已投票'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  ASSERT_EQ(posts(), 1);

  // 刷新 on the answer asks, and so does the page's own location.reload(); 取消 keeps the answer as it
  // is, nothing sent, nothing asked by GET.
  for (const bool byPage : {false, true}) {
    SCOPED_TRACE(byPage ? "the page's own location.reload()" : "刷新");
    if (byPage) {
      view.evaluateJavaScript("location.reload()");
    } else {
      ASSERT_TRUE(driver.tap(web->menuBtn().get()));
      ASSERT_TRUE(shell.execute("tap 刷新"));
    }
    ASSERT_TRUE(asking()) << out.str();
    EXPECT_EQ(posts(), 1);
    ASSERT_TRUE(shell.execute("tap 取消"));
    ASSERT_TRUE(shell.execute("idle 60"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(js(view, "document.title + ' ' + document.body.innerText.trim()"), "已投票 q=hello");
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(gets(), 0);
  }
  // 重新提交 sends it once more.
  ASSERT_TRUE(driver.tap(web->menuBtn().get()));
  ASSERT_TRUE(shell.execute("tap 刷新"));
  ASSERT_TRUE(asking());
  ASSERT_TRUE(shell.execute("tap 重新提交"));
  ASSERT_TRUE(waitFor([&] { return posts() == 2; }));
  ASSERT_TRUE(waitForPage(view, "document.title == '已投票'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(gets(), 0);

  // On to a page the person touches, then back to the answer: the question is up.
  ASSERT_NO_FATAL_FAILURE(tapLinkTo(view, plain));
  ASSERT_TRUE(waitForPage(view, "document.title == '没有框的页'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  ASSERT_NO_FATAL_FAILURE(tapNew(view, "<p id='here' style='font-size:40px'>这里</p>", "#here"));

  // A screen opened over the page while it asks: the question goes, unanswered.
  back();
  ASSERT_TRUE(asking());
  auto over = std::make_shared<ui::ViewController>();
  nav->pushViewController(over, false);
  ASSERT_TRUE(waitFor([] { return ui::AlertView::visibleAlerts().empty(); }));
  ASSERT_TRUE(shell.execute("idle 60"));
  EXPECT_EQ(posts(), 2);
  nav->popViewController(false);
  // The step the question held is ended in the page's process, which a busy machine answers late.
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.request().url == plain; })) << view.request().url;
  EXPECT_EQ(js(view, "document.title"), "没有框的页");

  // The page stepping on by itself while it asks: the question goes, and the page the person was on
  // is the one before the page it went to.
  back();
  ASSERT_TRUE(asking());
  view.evaluateJavaScript("location.href = 'page'");
  ASSERT_TRUE(waitForPage(view, "document.title == '别处'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && ui::AlertView::visibleAlerts().empty(); }));
  ASSERT_TRUE(shell.execute("idle 60"));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  EXPECT_EQ(posts(), 2);
  back();
  ASSERT_TRUE(waitForPage(view, "document.title == '没有框的页'"));
  ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
  EXPECT_EQ(view.request().url, plain);
  // And the answer is still the one before it, asked about as ever.
  back();
  ASSERT_TRUE(asking());
  ASSERT_TRUE(shell.execute("tap 取消"));
  ASSERT_TRUE(shell.execute("idle 60"));
  EXPECT_EQ(view.request().url, plain);
  EXPECT_EQ(posts(), 2);
  EXPECT_EQ(gets(), 0);
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(PageHistoryTest, APagesOwnBackAfterItsOwnPushStateStepsOneEntry) {
  shell.setPrintAfterEachCommandForTesting(false);
  stranger->addPrefixAction(
      "mob", "steps",
      [](const station::Request&) {
        station::Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.raw =
            "<html><head><title>自走页</title></head><body style='margin:0'>"
            "<button id='back' style='font-size:40px' onclick='history.back()'>返回</button><script>"
            "var b=location.pathname;history.pushState({n:1},'',b+'/1');history.pushState({n:2},'',b+'/2');"
            "</script></body></html>";
        return reply;
      },
      station::Signing::None);
  const std::string steps = stranger->hostUrl("mob") + "steps";
  auto nav = stack();
  auto web = push(nav, steps);
  ASSERT_TRUE(web);
  ui::WebView& view = *web->webView;
  ASSERT_TRUE(waitFor([&] { return view.request().url == steps + "/2"; }));
  auto button = drawnAt(view, "#back");
  ASSERT_TRUE(button);
  ASSERT_TRUE(driver.tapAt(*button));
  ASSERT_TRUE(waitFor([&] { return view.request().url == steps + "/1"; })) << view.request().url;
  EXPECT_EQ(js(view, "location.pathname"), "/mob/steps/1");
  // Our back skips the steps the page made with no tap of the person's: the screen goes.
  back();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

}  // namespace
