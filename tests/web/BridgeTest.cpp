/*
 * Drives the bridge between web pages and the program: a page navigates to a jump link, the
 * navigation is refused as a load, and the command inside it is answered by a script run in the
 * page, a login screen or a share sheet. The cases open a page in a WebController, send it links
 * as a script or as a person's tap, let the loop run, then compare the scripts the web view was
 * given. The session, the nib registry and the share client are shared by the whole program, so
 * each case sets up the state it relies on. The last two cases cover the JavaScript alert and
 * confirm panels and the escaping of text placed in scripts.
 */
#include "WebSupport.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "support/AlertTaps.h"
#include "view/common/JavaScriptAlert.h"
#include "view/common/LoginSuccessTarget.h"

using namespace web_test;

namespace {

class BridgeTest : public WebWorld {};

// A stand-in login screen: signing in stores the session, then the opener's completion runs.
class FakeLogin : public BaseViewController, public LoginSuccessTarget {
 public:
  // Keeps the completion without running it. A test plays the login by storing a session and then
  // calling block_ itself, so it decides when the opener hears of it.
  void setLoginSuccessBlock(std::function<void()> block) override { block_ = std::move(block); }
  std::function<void()> block_;
};

// The scripts come in the order they were run and accumulate over a test, which is why later
// checks look at the count, an index or the last one. webView must exist already.
std::vector<std::string> scripts(const std::shared_ptr<WebController>& web) { return web->webView->evaluatedScripts(); }

TEST_F(BridgeTest, LoginFromAStationPageWhileSignedInAnswersTheSessionAtOnce) {
  request_test::signIn("tok\"en</script>");
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web && web->webView);
  EXPECT_EQ(web->webView->request().headers.at("X-Site"), ConfigService::sharedInstance().site())
      << "the first load carries the site";

  // False means the web view was told not to load the address: the link was taken as a command,
  // and the page stays where it was.
  EXPECT_FALSE(web->webView->navigate(jumpLink(page("activity.html"), "t=login&callback=page.onLogin")));
  loop.drain();
  // One command gives one script. In the token, the quote becomes \" and the angle brackets become
  // \x3C and \x3E, so the value can end neither the string nor an enclosing script element.
  ASSERT_EQ(scripts(web).size(), 1u);
  // Every value stays inside its string, whatever the token holds.
  EXPECT_EQ(scripts(web)[0], "page.onLogin({\"auth\":\"tok\\\"en\\x3C/script\\x3E\",\"ua\":\"" + kUserAgent + "\"})");
}

// Runs signed in, so a missing session cannot be the reason for the silence: either the page's
// host or the callback's text must be what stops the answer.
TEST_F(BridgeTest, PagesElsewhereAndUnusableCallbacksGetNothing) {
  request_test::signIn("tok123");
  struct Case {
    const char* why;
    std::string pageAddress;
    std::string parameters;
  };
  // An empty address stands for the station's own activity page, which leaves the callback as the
  // only thing wrong. The look-alike host begins with the station's address but goes on into
  // another domain, so comparing prefixes would accept it. The last callback, cb%22, holds a
  // percent-escaped double quote.
  for (const Case& c :
       {Case{"another host", "http://example.com/a.html", "t=login&callback=cb"},
        Case{"another host asking for a share", "http://example.com/a.html", "t=share&v=a;;b;;c;;d;;e&callback=cb"},
        Case{"a host that only looks like the station", "http://127.0.0.1.example.com/a.html", "t=regist&callback=cb"},
        Case{"a callback that is a script", "", "t=login&callback=alert(document.cookie);cb"},
        Case{"a callback with a quote", "", "t=login&callback=cb%22"}}) {
    SCOPED_TRACE(c.why);
    std::string shown = c.pageAddress.empty() ? page("activity.html") : c.pageAddress;
    auto web = open(shown);
    ASSERT_TRUE(web);
    EXPECT_FALSE(web->webView->navigate(jumpLink(shown, c.parameters)));
    loop.drain();
    EXPECT_TRUE(scripts(web).empty());
    EXPECT_FALSE(static_cast<bool>(web->shareSuccessBlock())) << "no share answer is installed either";
  }
}

// A command is judged by the document that sent it, whatever page is on show: a frame inside our
// page (an advert), or a page elsewhere that stepped back to ours as it sent the command, gets
// nothing; our page's own script gets the session answer but opens no screen or sheet, which only
// the person's tap in it opens.
TEST_F(BridgeTest, ACommandIsJudgedByTheDocumentThatSentItNotByThePageOnShow) {
  std::shared_ptr<FakeLogin> login;
  // The factory keeps a reference to the local login and fills it when the screen is created, so a
  // non-null login is the proof that the bridge opened one.
  ui::Nib::registerController(WebController::kLoginInterfaceFile, [&login] {
    login = std::make_shared<FakeLogin>();
    return login;
  });
  const std::string ours = page("activity.html");
  // The share's v is one string of five fields parted by ;; and the callback is a separate
  // parameter after it.
  const std::string share =
      "t=share&v=0;;中奖通知 点此领取;;" + page("none.png") + ";;3;;http://example.com/x&callback=cb";
  struct Case {
    const char* why;
    bool signedIn;
    std::string parameters;
    ui::WebNavigationSender sender;
    // answered means a script ran in the page, shared that a share answer was installed, and
    // loginShown that the factory made a screen. A tapped share has shared without answered, since
    // its callback waits for the share's result.
    bool answered, shared, loginShown;
  };
  for (const Case& c : {
           Case{"a frame's login, signed in", true, "t=login&callback=alert", {"", false}, false, false, false},
           Case{"a frame's login the person tapped", true, "t=login&callback=alert", {"", true}, false, false, false},
           Case{"a frame's share", true, share, {"", true}, false, false, false},
           Case{"a frame's login, signed out", false, "t=login&callback=cb", {"", true}, false, false, false},
           Case{"a page elsewhere stepped back from",
                true,
                "t=login&callback=cb",
                {"http://example.com/a.html", false},
                false,
                false,
                false},
           Case{"a tap on a page elsewhere",
                false,
                "t=regist&callback=cb",
                {"http://example.com/a.html", true},
                false,
                false,
                false},
           Case{"our page's script: the session", true, "t=login&callback=cb", {ours, false}, true, false, false},
           Case{"our page's script: no sheet", true, share, {ours, false}, false, false, false},
           Case{"our page's script: no login screen", false, "t=login&callback=cb", {ours, false}, false, false, false},
           Case{"our page's tapped share", true, share, {ours, true}, false, true, false},
           Case{"our page's tapped login", false, "t=login&callback=cb", {ours, true}, false, false, true},
       }) {
    SCOPED_TRACE(c.why);
    // Forgets the screen of the round before, which would otherwise count as one opened in this
    // round.
    login.reset();
    // The session outlives a round, so both branches set it explicitly: a signed-out case may
    // follow a signed-in one.
    if (c.signedIn)
      request_test::signIn("tok123");
    else
      UserService::sharedInstance().removeUserInfo();
    auto web = open(ours);
    ASSERT_TRUE(web && web->webView);
    // The navigation type is derived from the sender's tapped flag, so that the two never
    // contradict each other within a case.
    const auto type = c.sender.tapped ? ui::WebViewNavigationType::LinkClicked : ui::WebViewNavigationType::Other;
    EXPECT_FALSE(web->webView->navigate(jumpLink(ours, c.parameters), type, c.sender));
    driver.wait(1);
    EXPECT_EQ(!scripts(web).empty(), c.answered);
    EXPECT_EQ(static_cast<bool>(web->shareSuccessBlock()), c.shared);
    EXPECT_EQ(static_cast<bool>(login), c.loginShown);
    // The cast gives both arms of the conditional one pointer type. When no login is due, the web
    // page itself must still be on top.
    EXPECT_EQ(web->navigationController()->topViewController(),
              c.loginShown ? static_cast<ui::ViewController*>(login.get()) : web.get());
  }
  // Replaces the factory with an empty one, because it refers to a local that ends with this test.
  ui::Nib::registerController(WebController::kLoginInterfaceFile, {});
}

TEST_F(BridgeTest, AJumpLinkThatDoesNotDecodeRunsNothingAndATappedOneSaysSo) {
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web && web->webView);
  // The page's address followed by the marker of a jump link makes it look like a command, while
  // the text after the marker cannot be decoded.
  const std::string broken =
      page("activity.html") + ConfigService::sharedInstance().getUrlJumpMatchString().value_or("") + "not-sealed";
  // Clears alerts left from before, so that the null check below speaks of this link alone.
  testing_support::closeAlerts();
  EXPECT_FALSE(web->webView->navigate(broken));
  loop.drain();
  EXPECT_EQ(driver.alert(), nullptr) << "the page's own script is not answered with a word";
  EXPECT_FALSE(web->webView->clickLink(broken));
  loop.drain();
  ASSERT_NE(driver.alert(), nullptr);
  EXPECT_EQ(driver.alert()->message(), LinkPolicy::kRefusedText);
  EXPECT_TRUE(scripts(web).empty());
  EXPECT_EQ(web->webView->request().url.find(page("activity.html")), 0u);
}

TEST_F(BridgeTest, LoginWhileSignedOutAnswersAfterTheLoginThenLoadsTheSignedAddress) {
  std::shared_ptr<FakeLogin> login;
  ui::Nib::registerController(WebController::kLoginInterfaceFile, [&login] {
    login = std::make_shared<FakeLogin>();
    return login;
  });
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  // The page's script alone opens no screen.
  web->webView->navigate(jumpLink(page("activity.html"), "t=login&callback=onLogin"));
  driver.wait(1);
  EXPECT_FALSE(login);
  web->webView->clickLink(jumpLink(page("activity.html"), "t=login&callback=onLogin"));
  driver.wait(1);
  ASSERT_TRUE(login);
  EXPECT_EQ(web->navigationController()->topViewController(), login.get());
  EXPECT_TRUE(scripts(web).empty());

  // The session is stored before the completion runs, because the answer is built from the session
  // at that moment: the script below must carry "fresh".
  request_test::signIn("fresh");
  size_t loadsBefore = web->webView->loadedRequestsForTesting().size();
  // The completion does its work before it returns: the script and the new load are checked
  // without running the loop.
  login->block_();
  ASSERT_EQ(scripts(web).size(), 1u);
  EXPECT_EQ(scripts(web)[0], "onLogin({\"auth\":\"fresh\",\"ua\":\"" + kUserAgent + "\"})");
  ASSERT_EQ(web->webView->loadedRequestsForTesting().size(), loadsBefore + 1);
  const std::string reloaded = web->webView->loadedRequestsForTesting().back().url;
  // rfind with position 0 tests for a prefix. The comparison stops at time= because the value
  // after it changes from run to run.
  EXPECT_EQ(reloaded.rfind(page("activity.html") + "?auth=fresh&authcode=fresh&system=0&userid=1001&time=", 0), 0u)
      << reloaded;
  ui::Nib::registerController(WebController::kLoginInterfaceFile, {});
}

TEST_F(BridgeTest, ShareResultsReachEveryOpenContainer) {
  auto first = open(page("activity.html"));
  auto firstNav = navs.back();
  auto second = open(page("news.html"));
  ASSERT_TRUE(first && second);
  // The first page asked for a share; its answer runs before the result.
  request_test::signIn("tok123");
  // The tap installs the page's share answer but runs nothing yet. The share itself is then
  // started through ShareService, in place of a choice on the sheet.
  first->webView->clickLink(jumpLink(
      page("activity.html"), "t=share&v=0;;标题;;" + page("none.png") + ";;3;;http://127.0.0.1/x&callback=afterShare"));
  ASSERT_TRUE(static_cast<bool>(first->shareSuccessBlock()));

  ShareService::sharedInstance().shareWeixiSession("标题", "文字", "http://127.0.0.1/x",
                                                   ui::Image::filled(4, 4, 0xffffffff));
  ASSERT_EQ(services::ShareClient::shared().pendingSharesForTesting().size(), 1u);
  ASSERT_TRUE(services::ShareClient::shared().deliverResult(services::ShareClient::State::Success));
  loop.drain();

  auto firstScripts = scripts(first);
  // The asking page gets two scripts, its own callback first and then the result sent to every
  // container; the second page gets only the latter.
  ASSERT_EQ(firstScripts.size(), 2u);
  EXPECT_EQ(firstScripts[0], "afterShare({\"auth\":\"tok123\",\"ua\":\"" + kUserAgent + "\"})");
  EXPECT_EQ(firstScripts[1], "_shareCallback(\"success\",\"weixi\")");
  EXPECT_EQ(scripts(second), std::vector<std::string>{"_shareCallback(\"success\",\"weixi\")"});

  ShareService::sharedInstance().shareWeibo("标题", "文字", "http://127.0.0.1/x", ui::Image::filled(4, 4, 0xffffffff));
  services::ShareClient::shared().deliverResult(services::ShareClient::State::Fail);
  loop.drain();
  EXPECT_EQ(scripts(second).back(), "_shareCallback(\"error\",\"sinaWeibo\")");
  // Posted directly, with no share behind it, so the platform in the script is empty. The pages
  // are reached during the post itself, with no turn of the loop.
  foundation::NotificationCenter::defaultCenter().post(ShareService::kShareStatusCancel);
  EXPECT_EQ(scripts(second).back(), "_shareCallback(\"cancel\",\"\")");
}

TEST_F(BridgeTest, DeviceUploadAddressOpensThePictureSheetAndTappedLinksBecomeTheUrl) {
  auto web = open(page("news.html"));
  ASSERT_TRUE(web);
  // The upload word is recognised even inside a query, and the address is not loaded.
  EXPECT_FALSE(web->webView->clickLink(page("x.html?next=deviceupfile")));
  auto sheets = ui::ActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->buttonTitles(), (std::vector<std::string>{"拍照", "从相册中选择", "取消"}));
  sheets[0]->dismissWithClickedButtonIndex(sheets[0]->cancelButtonIndex(), false);

  // The sheet is the bridge's too: only the person's tap in our page's own document opens it.
  struct Case {
    const char* why;
    ui::WebNavigationSender sender;
    bool opens;
  };
  for (const Case& c : {Case{"a frame's, tapped", {"", true}, false},
                        Case{"a page elsewhere, tapped", {"http://example.com/a.html", true}, false},
                        Case{"our page's script", {page("news.html"), false}, false},
                        Case{"our page's, tapped", {page("news.html"), true}, true}}) {
    SCOPED_TRACE(c.why);
    const auto type = c.sender.tapped ? ui::WebViewNavigationType::LinkClicked : ui::WebViewNavigationType::Other;
    EXPECT_FALSE(web->webView->navigate(page("deviceupfile"), type, c.sender));
    auto shown = ui::ActionSheet::visibleSheets();
    EXPECT_EQ(shown.size(), c.opens ? 1u : 0u);
    // Closes the sheet before the next round, whose count of visible sheets would otherwise
    // include it.
    for (const auto& sheet : shown) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  }

  // An ordinary address is allowed to load either way, but only a tapped link replaces the
  // controller's url.
  EXPECT_TRUE(web->webView->navigate(page("activity.html")));
  EXPECT_EQ(web->url(), page("news.html")) << "a load by script keeps url";
  EXPECT_TRUE(web->webView->clickLink(page("activity.html")));
  EXPECT_EQ(web->url(), page("activity.html"));
}

TEST_F(BridgeTest, EachConfirmPanelKeepsItsOwnAnswer) {
  foundation::HookRegistrations panels;
  installJavaScriptAlert(panels);
  auto page = std::make_shared<ui::WebView>();
  ui::WebView& view = *page;
  bool inner = false;
  // While the first panel waits, the page opens a second one; the person answers the second with
  // "确定" and then the first with "取消".
  loop.post([&] {
    // A confirm returns only once it is answered, so the tap is queued beforehand and runs while
    // the second panel waits. The tap for the first panel is queued after that, and runs once
    // control is back in the first panel's wait. Hence inner is true and outer false.
    loop.post([&] { driver.tapAlertButton("确定"); });
    inner = view.runJavaScriptConfirm("第二个");
    loop.post([&] { driver.tapAlertButton("取消"); });
  });
  bool outer = view.runJavaScriptConfirm("第一个");
  EXPECT_TRUE(inner);
  EXPECT_FALSE(outer);

  // Unlike a confirm, this returns while its alert is still showing, so the alert can be examined
  // afterwards.
  view.runJavaScriptAlert("提示一下");
  auto alert = ui::AlertView::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), "提示一下");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"好的"});
}

TEST(JavaScriptText, IdentifiersAndStrings) {
  for (const char* good : {"cb", "page.onLogin", "$a._b1", "window.app.cb"})
    EXPECT_TRUE(WebController::isJavaScriptIdentifier(good)) << good;
  // A callback is names joined by single dots. Refused are an empty name, as in "a..b" or "a.", a
  // leading digit, call brackets, spaces, quotes and letters outside ASCII.
  for (const char* bad : {"", "1cb", "cb()", "a..b", "a.", ".a", "cb;x", "a b", "cb\"", "名字"})
    EXPECT_FALSE(WebController::isJavaScriptIdentifier(bad)) << bad;
  // U+2028 counts as a line end in JavaScript and could break a string literal in older engines,
  // so it is escaped like the newline.
  EXPECT_EQ(WebController::javaScriptStringContent("a'b\"c\\d\ne\u2028"), "a\\'b\\\"c\\\\d\\ne\\u2028");
  EXPECT_EQ(WebController::forumAddImage("http://h/t'.jpg", "http://h/b\\.jpg"),
            "forum_add_img('http://h/t\\'.jpg','http://h/b\\\\.jpg');");
}

}  // namespace
