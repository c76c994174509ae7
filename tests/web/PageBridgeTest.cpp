// The bridge on the web engine: a command is taken only from the main frame's own document of a
// station host, as the engine tells who sent it; a screen or sheet opens only on the person's tap
// there. A frame inside our page (an advert) and a page elsewhere get nothing, whatever is on show.
#include "EngineSupport.h"

#include "support/AlertTaps.h"
#include "support/TempDir.h"
#include "view/common/LoginSuccessTarget.h"

using namespace web_test;

namespace page_bridge_test {
namespace {

// Records every question the view asks, with who sent the step; refuses addresses that say so, so
// that the page stays.
class Recorder : public ui::WebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& r, ui::WebViewNavigationType t) override {
    asked.push_back({r.url, t, r.sender});
    return r.url.find("refuse") == std::string::npos;
  }
  struct Asked {
    std::string url;
    ui::WebViewNavigationType type;
    ui::WebNavigationSender sender;
  };
  const Asked* find(const std::string& part) const {
    for (const auto& a : asked)
      if (a.url.find(part) != std::string::npos) return &a;
    return nullptr;
  }
  std::vector<Asked> asked;
};

class PageBridgeTest : public EngineStartedWorld {
 protected:
  void SetUp() override {
    EngineStartedWorld::SetUp();
    // The pages under /outside play a host we do not trust: they run in a process apart.
    ui::WebView::setOwnPageTest([](const std::string& url) { return url.find("/outside") == std::string::npos; });
  }

  // The station's pages under another origin (another host name for the same server): an advert's.
  std::string elsewhere(const std::string& name) const {
    std::string address = station.hostUrl("mob") + name;
    address.replace(address.find("127.0.0.1"), 9, "localhost");
    return address;
  }

  // An advert frame of another origin: it sends its own document to the address posted to it, or
  // ("link:" first) makes it its link's, which tells our page once it has been tapped and followed.
  void serveAdvert(const std::string& name, const std::string& head = "") {
    serve(name, "<!doctype html><head>" + head +
                    "</head><body style='margin:0'><a id='link' href='#' "
                    "style='display:block;height:90px;font-size:40px' onclick=\"setTimeout(function(){"
                    "parent.postMessage('tapped','*')},0)\">点此领取</a><script>"
                    "addEventListener('message',function(e){if(e.data.indexOf('link:')==0)"
                    "document.getElementById('link').href=e.data.slice(5);else location.href=e.data});"
                    "</script></body>");
  }

  // Our page holding the advert frame at its top, with what `body` adds under it; `record` receives
  // what the program calls it with.
  std::string ourPage(const std::string& advert, const std::string& body) {
    return "<!doctype html><head><title>我们的页</title><script>function record(s){window.__got=JSON.stringify(s)}"
           "</script></head><body style='margin:0'><iframe id='ad' src='" +
           elsewhere(advert) +
           "' width='360' height='100' style='display:block;border:0' "
           "onload='window.__adLoads=(window.__adLoads||0)+1'></iframe>" +
           body +
           "<script>addEventListener('message',function(e){if(e.data==='tapped')"
           "window.__adTaps=(window.__adTaps||0)+1})</script></body>";
  }

  // Waits until the page's frame has loaded `loads` times.
  bool adLoaded(ui::WebView& view, int loads) {
    return waitForPage(view, "window.__adLoads>=" + std::to_string(loads));
  }

  // A tap where the engine drew the element.
  void tapElement(ui::WebView& view, const std::string& selector) {
    auto at = drawnAt(view, selector);
    ASSERT_TRUE(at);
    ASSERT_TRUE(driver.tapAt(*at));
  }

  // Where the frame's link is drawn, in the window.
  std::optional<ui::Point> adLinkAt(ui::WebView& view) { return drawnAt(view, "#ad"); }

  // Everything the page of the view asked and the program judged has been judged: the page's own
  // later timer has run and the program's loop is drained.
  void settle(ui::WebView& view) {
    ASSERT_TRUE(js(view, "setTimeout(function(){window.__later=(window.__later||0)+1},300);'set'"));
    ASSERT_TRUE(waitForPage(view, "window.__later>0"));
    loop.drain();
    ASSERT_TRUE(js(view, "window.__later=0;'reset'"));
  }

  // Whether the program has called the page's `record` (the test's own scripts aside).
  static bool answered(const ui::WebView& view) {
    for (const auto& script : view.evaluatedScripts())
      if (script.rfind("record(", 0) == 0) return true;
    return false;
  }

  // Outlives the views the cases make.
  Recorder recorder;
};

// The engine names the main frame's own document as the sender of the steps it sent (by its
// script, a tapped button, a tapped noreferrer link) and says whether the person's tap in it stands
// behind them; a frame of another origin (by its script, the person's tap in it, a tap on our page
// whose gesture our page handed it, with or without a Referer of its own) is no main document.
TEST_F(PageBridgeTest, TheEngineNamesTheDocumentThatSentAStep) {
  const std::string ours = station.hostUrl("mob");
  for (const char* head : {"", "<meta name='referrer' content='no-referrer'>"}) {
    SCOPED_TRACE(head);
    recorder.asked.clear();
    const std::string advert = std::string("advert_sender") + (*head ? "_hidden" : "");
    serveAdvert(advert, head);
    serve("sender_" + advert,
          ourPage(advert,
                  "<button id='tap' onclick=\"location.href='" + ours +
                      "step?refuse-button'\" style='display:block;width:300px;height:60px'>按钮</button>"
                      "<a id='nr' rel='noreferrer' href='" +
                      ours +
                      "step?refuse-noreferrer' style='display:block;height:60px;font-size:28px'>链接</a>"
                      "<button id='tell' onclick=\"frames[0].postMessage('" +
                      ours + "step?refuse-handed','*')\" style='display:block;width:300px;height:60px'>告诉</button>"));
    auto view = plainView();
    view->setDelegate(&recorder);
    const std::string shown = ours + "sender_" + advert;
    view->loadRequest(shown);
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
    ASSERT_TRUE(adLoaded(*view, 1));
    // The program's scripts run as a gesture of the engine's: a script's step still on its way when
    // the tap below comes would spend the tap's input, so each is asked before anything is tapped.
    ASSERT_TRUE(js(*view, "frames[0].postMessage('" + ours + "step?refuse-framescript','*');'sent'"));
    ASSERT_TRUE(waitFor([&] { return recorder.find("refuse-framescript") != nullptr; }));
    ASSERT_TRUE(js(*view, "location.href='" + ours + "step?refuse-script';'sent'"));
    ASSERT_TRUE(waitFor([&] { return recorder.find("refuse-script") != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(tapElement(*view, "#tap"));
    ASSERT_TRUE(waitFor([&] { return recorder.find("refuse-button") != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(tapElement(*view, "#nr"));
    ASSERT_TRUE(waitFor([&] { return recorder.find("refuse-noreferrer") != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(tapElement(*view, "#tell"));
    ASSERT_TRUE(waitFor([&] { return recorder.find("refuse-handed") != nullptr; }));

    struct Row {
      const char* step;
      bool main, tapped;
    };
    for (const Row& row :
         {Row{"refuse-script", true, false}, Row{"refuse-button", true, true}, Row{"refuse-noreferrer", true, true},
          Row{"refuse-framescript", false, false}, Row{"refuse-handed", false, false}}) {
      SCOPED_TRACE(row.step);
      const auto* asked = recorder.find(row.step);
      ASSERT_TRUE(asked);
      EXPECT_EQ(asked->sender.mainDocument, row.main ? shown : "");
      // A frame's step is no step of our page's however it came.
      if (row.main) {
        EXPECT_EQ(asked->sender.tapped, row.tapped);
      }
    }
    EXPECT_EQ(view->request().url, shown);
    view->setDelegate(nullptr);
  }
}

// A person's tap on a link inside the advert frame: the frame's step, with no tap in our page's own
// document behind it.
TEST_F(PageBridgeTest, ATapInAFrameIsNoTapOfThePage) {
  const std::string ours = station.hostUrl("mob");
  serve("advert_tapped", "<!doctype html><body style='margin:0'><a id='link' href='" + ours +
                             "step?refuse-frametap' style='display:block;height:90px;font-size:40px'>点此领取</a>"
                             "</body>");
  serve("tapped_frame", ourPage("advert_tapped", ""));
  auto view = plainView();
  view->setDelegate(&recorder);
  view->loadRequest(ours + "tapped_frame");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  ASSERT_TRUE(adLoaded(*view, 1));
  auto at = adLinkAt(*view);
  ASSERT_TRUE(at);
  ASSERT_TRUE(driver.tapAt(*at));
  ASSERT_TRUE(waitFor([&] { return recorder.find("refuse-frametap") != nullptr; }));
  const auto* asked = recorder.find("refuse-frametap");
  EXPECT_EQ(asked->type, ui::WebViewNavigationType::LinkClicked) << "the person's tap stands behind it";
  EXPECT_EQ(asked->sender.mainDocument, "");
  EXPECT_FALSE(asked->sender.tapped);
  view->setDelegate(nullptr);
}

// A stand-in login screen.
class FakeLogin : public BaseViewController, public LoginSuccessTarget {
 public:
  void setLoginSuccessBlock(std::function<void()> block) override { block_ = std::move(block); }
  std::function<void()> block_;
};

// The advert frame of another origin in our page sends the bridge a login (signed out and signed
// in, its callback naming a function of our page) and a share, by its own script and by the
// person's tap on its link, with its Referer and without: no screen or sheet opens and no function
// of our page is called. Our page's own script gets the session answer alone; its share and login
// buttons, tapped, open the sheet and the login screen.
TEST_F(PageBridgeTest, AFramesCommandsGetNothingAndOurPagesTappedButtonsOpenTheirScreens) {
  std::shared_ptr<FakeLogin> login;
  ui::Nib::registerController(WebController::kLoginInterfaceFile, [&login] {
    login = std::make_shared<FakeLogin>();
    return login;
  });
  const std::string ours = station.hostUrl("mob") + "bridge_page";
  const std::string loginJump = jumpLink(ours, "t=login&callback=record");
  const std::string shareJump = jumpLink(
      ours, "t=share&v=0;;中奖通知 点此领取;;" + page("none.png") + ";;3;;http://example.com/x&callback=record");
  serveAdvert("advert_bridge", "<meta name='referrer' content='no-referrer'>");
  serve("bridge_page",
        ourPage("advert_bridge", "<button id='share' onclick=\"location.href='" + shareJump +
                                     "'\" style='display:block;width:300px;height:60px'>分享</button>"
                                     "<button id='login' onclick=\"location.href='" +
                                     loginJump + "'\" style='display:block;width:300px;height:60px'>登录</button>"));
  for (bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn ? "signed in" : "signed out");
    login.reset();
    if (signedIn)
      request_test::signIn("tok123");
    else
      UserService::sharedInstance().removeUserInfo();
    auto web = open(ours);
    ASSERT_TRUE(web && web->webView);
    ui::WebView& view = *web->webView;
    ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.engineFrame(); }));
    ASSERT_TRUE(adLoaded(view, 1));
    int loads = 1, taps = 0;
    // The frame's script sends each command; then the person taps its link to each. The frame then
    // loads a page of its own, which the program is asked about after the command.
    auto frameMovesOn = [&] {
      ASSERT_TRUE(js(view, "frames[0].postMessage(" + quoted(elsewhere("advert_bridge")) + "+'?" +
                               std::to_string(loads) + "','*');'sent'"));
      ASSERT_TRUE(adLoaded(view, ++loads));
    };
    for (const std::string& jump : {loginJump, shareJump}) {
      ASSERT_TRUE(js(view, "frames[0].postMessage(" + quoted(jump) + ",'*');'sent'"));
      ASSERT_NO_FATAL_FAILURE(frameMovesOn());
      ASSERT_TRUE(changeDrawn(view, "frames[0].postMessage(" + quoted("link:" + jump) +
                                        ",'*');document.body.style.background='#fffff" + std::to_string(loads) +
                                        "';'set'"));
      auto at = adLinkAt(view);
      ASSERT_TRUE(at);
      ASSERT_TRUE(driver.tapAt(*at));
      ASSERT_TRUE(waitForPage(view, "window.__adTaps>=" + std::to_string(++taps)));
      ASSERT_NO_FATAL_FAILURE(frameMovesOn());
    }
    loop.drain();
    EXPECT_FALSE(answered(view));
    EXPECT_EQ(js(view, "String(window.__got)"), "undefined");
    EXPECT_FALSE(login);
    EXPECT_FALSE(static_cast<bool>(web->shareSuccessBlock()));
    EXPECT_EQ(web->navigationController()->topViewController(), web.get());

    // Our page's own script: the session, signed in, and nothing else.
    ASSERT_TRUE(js(view, "location.href=" + quoted(loginJump) + ";'sent'"));
    ASSERT_TRUE(js(view, "setTimeout(function(){location.href=" + quoted(shareJump) + "},0);'sent'"));
    ASSERT_NO_FATAL_FAILURE(settle(view));
    EXPECT_FALSE(login);
    EXPECT_FALSE(static_cast<bool>(web->shareSuccessBlock()));
    if (signedIn) {
      ASSERT_TRUE(waitForPage(view, "window.__got"));
      EXPECT_EQ(js(view, "window.__got"), "{\"auth\":\"tok123\",\"ua\":\"" + kUserAgent + "\"}");
    } else {
      EXPECT_FALSE(answered(view));
    }

    // The person's taps on our page's buttons.
    ASSERT_NO_FATAL_FAILURE(tapElement(view, "#share"));
    ASSERT_TRUE(waitFor([&] { return static_cast<bool>(web->shareSuccessBlock()); }));
    if (!signedIn) {
      ASSERT_NO_FATAL_FAILURE(tapElement(view, "#login"));
      ASSERT_TRUE(waitFor([&] { return login != nullptr; }));
      EXPECT_EQ(web->navigationController()->topViewController(), login.get());
    }
  }
  ui::Nib::registerController(WebController::kLoginInterfaceFile, {});
}

// A stranger's page, reached by the person's tap on our page, steps back to ours as it sends the
// bridge a login: the command is its own, judged as its own (another host, which the edition does
// not trust), and the session goes to no function of our page, whichever comes first.
TEST_F(PageBridgeTest, ACommandFromAPageElsewhereSteppedBackFromIsRefused) {
  request_test::signIn("tok123");
  station::Station::Options elsewhere;
  elsewhere.host = "127.0.0.2";
  station::Station stranger(elsewhere);
  stranger.setLogSink([](const std::string&) {});
  const std::string ours = station.hostUrl("mob") + "stepped_page";
  const std::string jump = jumpLink(ours, "t=login&callback=record");
  stranger.addPrefixAction(
      "mob", "outside_back",
      [jump](const station::Request&) {
        station::Reply reply;
        reply.raw =
            "<!doctype html><body>别处<script>history.back();location.href=" + quoted(jump) + ";</script></body>";
        reply.contentType = "text/html; charset=utf-8";
        return reply;
      },
      station::Signing::None);
  ASSERT_TRUE(stranger.start(0));
  const std::string outside = stranger.hostUrl("mob") + "outside_back";
  ASSERT_EQ(outside.rfind("http://127.0.0.2:", 0), 0u);
  serve("stepped_page",
        "<!doctype html><head><title>我们的页</title><script>function record(s){window.__got="
        "JSON.stringify(s)}</script></head><body style='margin:0'><a id='away' href='" +
            outside + "' style='display:block;height:80px;font-size:40px'>别处</a></body>");
  auto web = open(ours);
  ASSERT_TRUE(web && web->webView);
  ui::WebView& view = *web->webView;
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.engineFrame(); }));
  auto away = drawnAt(view, "#away");
  ASSERT_TRUE(away);
  ASSERT_TRUE(driver.tapAt(*away));
  ASSERT_TRUE(waitFor([&] { return view.request().url == outside; }));
  ASSERT_TRUE(waitFor([&] { return view.request().url == ours && !view.isLoading() && view.isPageDrawn(); }));
  ASSERT_TRUE(waitForPage(view, "document.title=='我们的页'"));
  ASSERT_NO_FATAL_FAILURE(settle(view));
  EXPECT_FALSE(answered(view));
  EXPECT_EQ(js(view, "String(window.__got)"), "undefined");
  stranger.stop();
}

// A link that opens a window (target=_blank), tapped in the main frame's own document beside a
// frame of another origin (a video, an advert), opens in place: in an article body, which sends no
// Referer, and on our page by a noreferrer link. The same kind of link tapped inside the frame opens
// nothing, and the person is told.
TEST_F(PageBridgeTest, ATappedBlankLinkOpensBesideAnOutsideFrameAndOneInTheFrameIsRefusedAloud) {
  const std::string news = page("news.html");
  serveAdvert("advert_beside");
  serve("advert_blanklink", "<!doctype html><body style='margin:0'><a id='link' target='_blank' href='" + news +
                                "' style='display:block;height:90px;font-size:40px'>点此领取</a></body>");
  const std::string link = "style='display:block;height:80px;font-size:40px' target='_blank' href='" + news + "'";
  serve("beside_page", ourPage("advert_beside", "<a id='open' rel='noreferrer' " + link + ">新闻</a>"));
  serve("framelink_page", ourPage("advert_blanklink", ""));
  testing_support::TempDir folder;
  struct Case {
    const char* why;
    std::string address, body;
  };
  for (const Case& c : {
           Case{"an article body", "", ourPage("advert_beside", "<a id='open' " + link + ">新闻</a>")},
           Case{"our page's noreferrer link", station.hostUrl("mob") + "beside_page", ""},
       }) {
    SCOPED_TRACE(c.why);
    testing_support::closeAlerts();
    auto view = plainView();
    if (c.address.empty())
      view->loadHTMLStringServingFolder(c.body, folder.path());
    else
      view->loadRequest(c.address);
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
    ASSERT_TRUE(adLoaded(*view, 1));
    ASSERT_NO_FATAL_FAILURE(tapElement(*view, "#open"));
    EXPECT_TRUE(waitFor([&] { return view->request().url == news && !view->isLoading(); }));
    EXPECT_EQ(driver.alert(), nullptr);
  }

  auto view = plainView();
  const std::string shown = station.hostUrl("mob") + "framelink_page";
  view->loadRequest(shown);
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  ASSERT_TRUE(adLoaded(*view, 1));
  auto at = adLinkAt(*view);
  ASSERT_TRUE(at);
  ASSERT_TRUE(driver.tapAt(*at));
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
  EXPECT_EQ(driver.alert()->message(), "无法打开此链接");
  ASSERT_NO_FATAL_FAILURE(settle(*view));
  EXPECT_EQ(view->request().url, shown);
  testing_support::closeAlerts();
}

// A station page that asks the bridge for the session as it loads, by each form (the bare jump,
// the page-address one, one whose callback is the page's alert), shown inside our page by a frame
// of our own origin and by an outside frame that sends itself there: signed in or out, nothing opens,
// no function of our page or of the frame is called and no alert comes. Our page's own script asks
// by both forms and gets the session.
TEST_F(PageBridgeTest, AStationPageAskingAsItLoadsInsideAFrameGetsNothing) {
  std::shared_ptr<FakeLogin> login;
  ui::Nib::registerController(WebController::kLoginInterfaceFile, [&login] {
    login = std::make_shared<FakeLogin>();
    return login;
  });
  const std::string ours = station.hostUrl("mob");
  auto asker = [&](const std::string& jump) {
    return "<!doctype html><head><script>function record(s){window.__got=JSON.stringify(s)}</script></head>"
           "<body>问<script>location.href=" +
           quoted(jump) + ";window.__asked=1</script></body>";
  };
  serve("asker_bare", asker(jumpLink("", "t=login&callback=record")));
  serve("asker_page", asker(jumpLink(ours + "asker_page", "t=login&callback=record")));
  serve("asker_alert", asker(jumpLink("", "t=login&callback=alert")));
  serveAdvert("advert_onload");
  const std::string bare = jumpLink("", "t=login&callback=record");
  const std::string addressed = jumpLink(ours + "plain_asker", "t=login&callback=record");
  serve("plain_asker",
        "<!doctype html><head><script>function record(s){window.__got=JSON.stringify(s)}</script></head><body>我们的页"
        "</body>");
  for (bool signedIn : {false, true}) {
    for (const char* asking : {"asker_bare", "asker_page", "asker_alert"}) {
      SCOPED_TRACE(std::string(signedIn ? "signed in, " : "signed out, ") + asking);
      testing_support::closeAlerts();
      login.reset();
      if (signedIn)
        request_test::signIn("tok123");
      else
        UserService::sharedInstance().removeUserInfo();
      const std::string framed = std::string("framed_") + asking;
      serve(framed, ourPage("advert_onload", "<iframe id='same' src='" + ours + asking + "'></iframe>"));
      auto web = open(ours + framed);
      ASSERT_TRUE(web && web->webView);
      ui::WebView& view = *web->webView;
      ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.engineFrame(); }));
      ASSERT_TRUE(adLoaded(view, 1));
      // The outside frame sends itself to the station page, which then is of our origin (its
      // element hears no second load: the jump the page asks for as it loads is refused, and the
      // engine leaves that document loading).
      ASSERT_TRUE(js(view, "frames[0].postMessage(" + quoted(ours + asking) + ",'*');'sent'"));
      ASSERT_TRUE(waitForPage(view, "frames[0].__asked && frames[1].__asked"));
      ASSERT_NO_FATAL_FAILURE(settle(view));
      EXPECT_FALSE(answered(view));
      EXPECT_EQ(js(view, "String(window.__got)+String(frames[0].__got)+String(frames[1].__got)"),
                "undefinedundefinedundefined");
      EXPECT_EQ(driver.alert(), nullptr);
      EXPECT_FALSE(login);
      EXPECT_EQ(web->navigationController()->topViewController(), web.get());
    }
    // Our page's own script, in a page that holds no frame, by both forms.
    auto web = open(ours + "plain_asker");
    ASSERT_TRUE(web && web->webView);
    ui::WebView& view = *web->webView;
    ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.engineFrame(); }));
    for (const std::string& jump : {bare, addressed}) {
      SCOPED_TRACE(jump);
      ASSERT_TRUE(js(view, "window.__got=undefined;location.href=" + quoted(jump) + ";'sent'"));
      ASSERT_NO_FATAL_FAILURE(settle(view));
      EXPECT_FALSE(login);
      if (signedIn) {
        ASSERT_TRUE(waitForPage(view, "window.__got"));
        EXPECT_EQ(js(view, "window.__got"), "{\"auth\":\"tok123\",\"ua\":\"" + kUserAgent + "\"}");
      } else {
        EXPECT_EQ(js(view, "String(window.__got)"), "undefined");
      }
    }
  }
  ui::Nib::registerController(WebController::kLoginInterfaceFile, {});
}

// A link tapped inside a frame (an advert's, or one of our origin) is the frame's step: the page's
// address, which the share sheet shares and a login reloads signed, stays the page's own.
TEST_F(PageBridgeTest, ALinkTappedInAFrameLeavesThePagesAddress) {
  const std::string ours = station.hostUrl("mob");
  serve("frame_next", "<!doctype html><body>下一页</body>");
  serve("advert_next", "<!doctype html><body style='margin:0'><a id='link' href='" + ours +
                           "frame_next' style='display:block;height:90px;font-size:40px'>点此领取</a></body>");
  serve("address_page", ourPage("advert_next", ""));
  const std::string shown = ours + "address_page";
  auto web = open(shown);
  ASSERT_TRUE(web && web->webView);
  ui::WebView& view = *web->webView;
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.engineFrame(); }));
  ASSERT_TRUE(adLoaded(view, 1));
  auto at = adLinkAt(view);
  ASSERT_TRUE(at);
  ASSERT_TRUE(driver.tapAt(*at));
  ASSERT_TRUE(adLoaded(view, 2));
  ASSERT_NO_FATAL_FAILURE(settle(view));
  EXPECT_EQ(web->url(), shown);
  EXPECT_EQ(view.request().url, shown);
}

}  // namespace
}  // namespace page_bridge_test
