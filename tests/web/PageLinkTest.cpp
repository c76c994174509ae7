// Links inside a page on the web engine, tapped where the engine drew them: a telephone is asked
// about, then goes to the platform's phone, and the page stays; a local file, a data address or a
// script opens or runs nothing, is refused in so many words, and the page stays; the page's own
// script cannot step to a local file.
#include "EngineSupport.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "platform/foundation/Paths.h"
#include "platform/html/PageFetch.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/webengine/WebEngineLibrary.h"
#include "support/AlertTaps.h"

#include <sys/stat.h>

#include <cstdio>

using namespace web_test;

namespace {

class PageLinkTest : public EngineStartedWorld {
 protected:
  // Puts what `adds` adds (add(tag, id, handler): an element 60 points high, its id its text) at the
  // top of the page on show, in sight, and waits until the engine has drawn it.
  void addElements(ui::WebView& view, const std::string& adds) {
    ASSERT_TRUE(changeDrawn(view,
                            "(function(){function add(tag,id,handler){var b=document.createElement(tag);b.id=id;"
                            "b.textContent=id;b.style.cssText='display:block;width:300px;height:60px;font-size:28px';"
                            "if(handler)b.onclick=handler;document.body.insertBefore(b,document.body.firstChild);}" +
                                adds + "window.scrollTo(0,0);return 'ok'})()"));
  }
  // A tap where the engine drew the element.
  void tapElement(ui::WebView& view, const std::string& id) {
    auto at = drawnAt(view, "#" + id);
    ASSERT_TRUE(at);
    ASSERT_TRUE(driver.tapAt(*at));
  }
};

TEST_F(PageLinkTest, TappedLinksToFilesScriptsAndDataOpenNothingATelephoneDialsAndThePageStays) {
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  const std::string shown = web->webView->request().url;
  // The page's links, large at its top (as a page's hotline and partner links would be).
  ASSERT_TRUE(changeDrawn(*web->webView,
                          "document.body.insertAdjacentHTML('afterbegin',"
                          "'<div style=\"font-size:28px;line-height:60px\">"
                          "<a id=\"file\" href=\"file:///etc/passwd\">本地文件</a><br>"
                          "<a id=\"data\" href=\"data:text/html,<h1>data</h1>\">数据</a><br>"
                          "<a id=\"script\" href=\"javascript:alert(&quot;script ran&quot;)\">脚本</a><br>"
                          "<a id=\"tel\" href=\"tel:96110\">热线电话</a></div>'); window.scrollTo(0,0); 'ok'"));
  // The hotline first: it dials, and the page stays.
  for (const char* id : {"tel", "file", "data", "script"}) {
    SCOPED_TRACE(id);
    testing_support::closeAlerts();
    auto at = drawnAt(*web->webView, std::string("#") + id);
    ASSERT_TRUE(at);
    ASSERT_TRUE(driver.tapAt(*at));
    if (std::string(id) == "tel") {
      // Asked first, as the hotline is; dialled on "确定".
      ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
      EXPECT_EQ(driver.alert()->title(), "是否拨打96110？");
      EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
      ASSERT_TRUE(driver.tapAlertButton("确定"));
      EXPECT_EQ(ui::Application::sharedApplication().openedURLs(), std::vector<std::string>{"tel://96110"});
    }
    // The engine has taken the tap (and asked what it leads to) by the time it answers a script.
    ASSERT_TRUE(js(*web->webView, "'the tap is taken'"));
    loop.drain();
    // Refused in so many words: a local file and a script, which the engine would stop or run
    // without asking, too. The script never runs.
    if (std::string(id) != "tel") {
      ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
      EXPECT_EQ(driver.alert()->message(), LinkPolicy::kRefusedText);
      EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    }
    // The page on show is the one before, drawn and whole.
    EXPECT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
    EXPECT_EQ(js(*web->webView, "location.href"), shown);
    EXPECT_EQ(js(*web->webView, "document.getElementById('tel') ? 'here' : 'gone'"), "here");
    EXPECT_TRUE(web->webView->failureShownForTesting().empty()) << web->webView->failureShownForTesting();
    EXPECT_EQ(web->navigationController()->topViewController(), web.get());
  }
  EXPECT_EQ(ui::Application::sharedApplication().openedURLs(), std::vector<std::string>{"tel://96110"});
  // The page's own script cannot step to a local file either.
  ASSERT_TRUE(js(*web->webView, "location.href = 'file:///etc/passwd'; 'asked'"));
  ASSERT_TRUE(js(*web->webView, "'a turn later'"));
  EXPECT_EQ(js(*web->webView, "location.href"), shown);
}

// A button whose handler the person's tap runs does what its link would: a new window opens in
// place, as a target=_blank link does, and a step to a telephone asks to dial. One tap makes one
// step of the person's: a handler that steps twice is asked about once. On yes, the number goes to
// the system's dialer; where the system has none, the person is given the number to dial by hand.
TEST_F(PageLinkTest, TappedButtonsThatOpenAWindowOrStepToATelephoneDoWhatTheirLinksWould) {
  std::vector<std::string> dialled;
  ui::Application::sharedApplication().setDialer(
      [&](const std::string& address, std::function<void(ui::OpenResult)> done) {
        dialled.push_back(address);
        loop.post([done] { done(ui::OpenResult::NoProgram); });
      });
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  ASSERT_NO_FATAL_FAILURE(addElements(*web->webView, "add('button','open',function(){window.open('" +
                                                         page("news.html") +
                                                         "')});"
                                                         "add('button','twice',function(){window.open('tel:96111');"
                                                         "location.href='tel:96112'});"
                                                         "add('button','tel',function(){location.href='tel:96110'});"));
  const std::string shown = web->webView->request().url;
  auto tap = [&](const char* id) {
    testing_support::closeAlerts();
    ASSERT_NO_FATAL_FAILURE(tapElement(*web->webView, id));
  };

  tap("tel");
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
  EXPECT_EQ(driver.alert()->title(), "是否拨打96110？");
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  EXPECT_EQ(ui::Application::sharedApplication().openedURLs(), std::vector<std::string>{"tel://96110"});
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
  EXPECT_EQ(dialled, std::vector<std::string>{"tel://96110"});
  EXPECT_EQ(driver.alert()->message(), "本机没有拨打电话的程序，请用电话拨打96110");

  tap("twice");
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
  // The handler's second step has been judged by the time a later timer of the page has run.
  ASSERT_TRUE(js(*web->webView, "setTimeout(function(){window.__later=true},300);'set'"));
  ASSERT_TRUE(waitForPage(*web->webView, "window.__later"));
  loop.drain();
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(driver.alert()->title(), "是否拨打96111？");
  EXPECT_EQ(js(*web->webView, "location.href"), shown);

  tap("open");
  ASSERT_TRUE(waitFor([&] { return web->webView->request().url == page("news.html") && !web->webView->isLoading(); }));
  EXPECT_TRUE(waitFor([&] { return js(*web->webView, "location.href") == page("news.html"); }));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  ui::Application::sharedApplication().setDialer({});
}

// One input of the person's allows one step, and a newer input takes the place of one left unspent:
// taps on a page's text leave nothing for a later handler to spend, so a button whose handler steps
// to a telephone three times (each a window of its own, which the engine never folds into one) asks
// once, and of three windows one tap opens only the first opens.
TEST_F(PageLinkTest, OneTapAllowsOneStepHoweverManyTapsCameBeforeIt) {
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  ASSERT_NO_FATAL_FAILURE(
      addElements(*web->webView,
                  "add('button','thrice',function(){window.open('tel:96131');window.open('tel:96132');"
                  "window.open('tel:96133')});"
                  "add('button','windows',function(){window.open('" +
                      page("news.html") +
                      "');window.open('tel:96141');window.open('tel:96142')});"
                      "add('p','text3');add('p','text2');add('p','text1');"));
  auto tap = [&](const char* id) { ASSERT_NO_FATAL_FAILURE(tapElement(*web->webView, id)); };
  // Every step the handler made has been judged once a later timer of the page has run.
  auto settled = [&] {
    ASSERT_TRUE(js(*web->webView, "window.__later=false;setTimeout(function(){window.__later=true},300);'set'"));
    ASSERT_TRUE(waitForPage(*web->webView, "window.__later"));
    loop.drain();
  };

  // Three paragraphs apart, so that the taps are three clicks, not a triple click selecting text.
  for (const char* text : {"text1", "text2", "text3"}) tap(text);
  ASSERT_TRUE(js(*web->webView, "'the taps are taken'"));
  tap("thrice");
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
  settled();
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << ui::AlertView::visibleAlerts().back()->title();
  EXPECT_EQ(driver.alert()->title(), "是否拨打96131？");
  testing_support::closeAlerts();

  tap("text1");
  tap("windows");
  ASSERT_TRUE(waitFor([&] { return web->webView->request().url == page("news.html") && !web->webView->isLoading(); }));
  EXPECT_TRUE(waitFor([&] { return js(*web->webView, "location.href") == page("news.html"); }));
  settled();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << driver.alert()->title();
}

// The engine's cookie store holds the pages' sessions: its file (and the journals SQLite keeps
// beside it) and its folder are the owner's alone.
TEST_F(PageLinkTest, ThePagesCookieStoreIsPrivate) {
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  ASSERT_EQ(js(*web->webView, "document.cookie = 'sid=kept; max-age=3600'; document.cookie"), "sid=kept");
  const std::string folder = foundation::paths::caches() + "/WebKit";
  const std::string file = folder + "/cookies.sqlite";
  // The engine writes the cookie a moment later.
  ASSERT_TRUE(waitFor([&] {
    std::string bytes, journal;
    foundation::paths::readFile(file, bytes);
    foundation::paths::readFile(file + "-wal", journal);
    return (bytes + journal).find("sid") != std::string::npos;
  }));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (::stat((file + suffix).c_str(), &st) != 0) continue;
    EXPECT_EQ(st.st_mode & 0777, 0600) << file << suffix;
  }
}

}  // namespace
