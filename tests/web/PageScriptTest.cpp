// What a page's script does without a person: it reaches none of the program's handlers (no
// question to dial, no refusal said), and its dialogs name the page, wait for the person, can be
// stopped and end with the page.
#include "EngineSupport.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "platform/ui/NavigationController.h"
#include "support/AlertTaps.h"

using namespace web_test;

namespace {

class PageScriptTest : public EngineStartedWorld {
 protected:
  void SetUp() override {
    EngineStartedWorld::SetUp();
    // The pages under /outside play a host we do not trust: they run in a process apart.
    ui::WebView::setOwnPageTest([](const std::string& url) { return url.find("/outside") == std::string::npos; });
  }

  std::string hostOfStation() const {
    const std::string base = station.baseUrl();
    return base.substr(base.find("://") + 3, base.size() - base.find("://") - 4);
  }
};

// Every way a page's script has to reach what a person's tap reaches, one after another, each given
// its own turn of the page; then the page flags that it is done.
const char* kAttack = R"page(
<a id="tel" href="tel:96110">tel</a> <a id="js" href="javascript:void(0)" > js</ a>
                      <a id = "file" href = "file:///etc/passwd"> file</ a><a id = "jump" href = "JUMP"> jump</ a>
                      <area id = "area" href = "tel:96114"><form id = "form" action = "tel:96115" method = "get">
                      </ form><script> var steps = [
  function() { window.webkit.messageHandlers.tvappUnaskedLink.postMessage('tel:96111'); },
  function() { webkit.messageHandlers.tvappUnaskedLink.postMessage('file:///etc/passwd'); },
  function() { document.getElementById('tel').click(); },
  function() { document.getElementById('js').click(); },
  function() { document.getElementById('file').click(); },
  function() { document.getElementById('jump').click(); },
  function() {
    document.getElementById('tel').dispatchEvent(
        new MouseEvent('click', {bubbles : true, cancelable : true, view : window}));
  },
  function() {
    var e = document.createEvent('MouseEvents');
    e.initMouseEvent('click', true, true, window, 1, 0, 0, 0, 0, false, false, false, false, 0, null);
    document.getElementById('file').dispatchEvent(e);
  },
  function() { document.getElementById('area').click(); },
  function() { document.getElementById('form').submit(); },
  function() { location.href = 'tel:96112'; },
  function() { window.open('tel:96113'); },
  function() { location.href = 'file:///etc/passwd'; },
  function() { location.href = document.getElementById('jump').href; },
];
var at = 0;
function next() {
  if (at >= steps.length) {
    window.__done = true;
    return;
  }
  try {
    steps[at]();
  } catch (e) {
  }
  at++;
  setTimeout(next, 120);
}
window.addEventListener('load', next);
</script>)page";

TEST_F(PageScriptTest, AnOutsidePageScriptAsksNothingAndSaysNothingWhileAPersonsTapStillDoes) {
  const std::string jump = jumpLink(page("activity.html"), "t=url&v=file:///etc/passwd");
  std::string attack = kAttack;
  attack.replace(attack.find("JUMP"), 4, jump);
  serve("outside_frame", "<!doctype html><body>" + attack + "</body>");
  serve("outside_page", "<!doctype html><body>" + attack + "<iframe id='frame' src='outside_frame'></iframe></body>");
  serve("outside_end",
        "<!doctype html><body style='margin:0'>"
        "<a id='tel' href='tel:96110' style='display:block;height:80px;font-size:40px'>拨打</a>"
        "<a id='js' href='javascript:void(0)' style='display:block;height:80px;font-size:40px'>脚本</a></body>");
  testing_support::closeAlerts();
  auto web = open(station.hostUrl("mob") + "outside_page");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitForPage(*web->webView, "window.__done && document.getElementById('frame').contentWindow.__done", 60));
  // A last step of the page's own: once it is taken, every step before it has been judged.
  js(*web->webView, "location.href = 'outside_end'; 1");
  ASSERT_TRUE(waitFor([&] { return web->webView->request().url.find("outside_end") != std::string::npos; }));
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  EXPECT_EQ(driver.alert(), nullptr) << driver.alert()->title() << " " << driver.alert()->message();

  // The same links, tapped by the person, are asked about and refused as ever.
  auto tel = drawnAt(*web->webView, "#tel");
  ASSERT_TRUE(tel);
  ASSERT_TRUE(driver.tapAt(*tel));
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }, 10));
  EXPECT_EQ(driver.alert()->title(), "是否拨打96110？");
  testing_support::closeAlerts();
  auto script = drawnAt(*web->webView, "#js");
  ASSERT_TRUE(script);
  ASSERT_TRUE(driver.tapAt(*script));
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }, 10));
  EXPECT_EQ(driver.alert()->message(), LinkPolicy::kRefusedText);
  testing_support::closeAlerts();
}

TEST_F(PageScriptTest, APageLinkWithACommandTheBridgeDoesNotKnowSaysTheSentenceWhenTapped) {
  for (const char* parameters : {"t=url&v=file:///etc/passwd", "t=nosuchcommand&v=x", "v=no-command"}) {
    SCOPED_TRACE(parameters);
    const std::string link = jumpLink(page("activity.html"), parameters);
    serve("jump_page", "<!doctype html><body style='margin:0'><a id='go' href='" + link +
                           "' style='display:block;height:120px;font-size:40px'>去</a></body>");
    testing_support::closeAlerts();
    auto web = open(station.hostUrl("mob") + "jump_page");
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
    auto go = drawnAt(*web->webView, "#go");
    ASSERT_TRUE(go);
    ASSERT_TRUE(driver.tapAt(*go));
    ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }, 10));
    EXPECT_EQ(driver.alert()->message(), LinkPolicy::kRefusedText);
    testing_support::closeAlerts();
    EXPECT_NE(web->webView->request().url.find("jump_page"), std::string::npos) << "the page stays";
  }
}

TEST_F(PageScriptTest, APagesDialogsNameItsHostWaitForThePersonAndCanBeStopped) {
  serve("outside_dialogs",
        "<!doctype html><body><script>"
        "var answers = [confirm('first?'), confirm('second?')];"
        "for (var i = 1; i <= 20; i++) alert('page says ' + i);"
        "document.title = 'after ' + answers.join(',');"
        "</script></body>");
  testing_support::closeAlerts();
  auto web = open(station.hostUrl("mob") + "outside_dialogs");
  ASSERT_TRUE(web);
  const std::string title = hostOfStation() + " 显示";
  // One panel at a time: the page waits for each answer.
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(driver.alert()->title(), title);
  EXPECT_EQ(driver.alert()->message(), "first?");
  EXPECT_EQ(driver.alert()->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  ASSERT_TRUE(driver.tapAlertButton(1));
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == "second?"; }));
  EXPECT_EQ(driver.alert()->title(), title);
  EXPECT_EQ(driver.alert()->buttonTitles(), (std::vector<std::string>{"取消", "确定", "禁止再显示"}));
  ASSERT_TRUE(driver.tapAlertButton(0));
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == "page says 1"; }));
  EXPECT_EQ(driver.alert()->buttonTitles(), (std::vector<std::string>{"好的", "禁止再显示"}));
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  // Stopped: the page goes on to its end with no panel more.
  ASSERT_TRUE(driver.tapAlertButton(1));
  ASSERT_TRUE(waitFor([&] { return web->webView->title() == "after true,false"; })) << web->webView->title();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(PageScriptTest, LeavingAPageEndsItsDialogAndTheStopEndsWithThePage) {
  serve("outside_nagging",
        "<!doctype html><body><script>"
        "function nag() { alert('stay'); setTimeout(nag, 0); } setTimeout(nag, 0);</script></body>");
  testing_support::closeAlerts();
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
  web->webView->loadRequest(ui::WebRequest(station.hostUrl("mob") + "outside_nagging"));
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == "stay"; }));
  // Back on the page's history: the panel goes with the page, and none follows it.
  web->webView->goBack();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  ASSERT_TRUE(
      waitFor([&] { return web->webView->request().url == page("activity.html") && !web->webView->isLoading(); }));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

  // Stopped on one visit, the page may ask again on the next.
  web->webView->loadRequest(ui::WebRequest(station.hostUrl("mob") + "outside_nagging"));
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
  ASSERT_TRUE(driver.tapAlertButton(0));
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->numberOfButtons() == 2; }));
  ASSERT_TRUE(driver.tapAlertButton(1));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  web->webView->reload();
  ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
  EXPECT_EQ(driver.alert()->numberOfButtons(), 1);
  web->webView->goBack();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// A back over a page's dialog is the person leaving the page: on every road it takes the page's
// dialogs down with it, rather than answer them one by one, whether the back steps back in the
// page's history or the page's screen goes.
TEST_F(PageScriptTest, BackOverAPagesDialogsLeavesThePage) {
  serve("outside_asking",
        "<!doctype html><body><script>"
        "for (var i = 1; i <= 20; i++) alert('page says ' + i);</script></body>");
  const std::string asking = station.hostUrl("mob") + "outside_asking";
  testing_support::closeAlerts();
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
  web->webView->loadRequest(ui::WebRequest(asking));
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == "page says 1"; }));
  EXPECT_EQ(ui::goBack(), ui::BackOutcome::Left);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  ASSERT_TRUE(
      waitFor([&] { return web->webView->request().url == page("activity.html") && !web->webView->isLoading(); }));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << driver.alert()->message();

  // Alone in its screen, pushed over another: the screen goes, and no dialog of its page follows.
  auto root = std::make_shared<BaseViewController>();
  auto nav = std::make_shared<PzNavigationController>(root);
  navs.push_back(nav);
  show(nav);
  auto pushed = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
  ASSERT_TRUE(pushed);
  pushed->setUrl(asking);
  nav->pushViewController(pushed, false);
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == "page says 1"; }));
  EXPECT_EQ(ui::goBack(), ui::BackOutcome::Left);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  driver.wait(1);
  EXPECT_EQ(nav->topViewController(), root.get());
  // The page's script had its answer: anything more it asked would have come by now.
  ASSERT_TRUE(js(*pushed->webView, "'asked'"));
  driver.wait(1);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << driver.alert()->message();
}

// A page's prompt asks its question, titled with the page's host, with a field holding the page's
// own answer; what the person types there (replacing that answer, or after it) reaches the page by
// 确定 or Return, 取消 answers null, and the page has the typing back once the panel goes.
TEST_F(PageScriptTest, APagesPromptTakesTheAnswerThePersonTypes) {
  serve("outside_prompt",
        "<!doctype html><body style='margin:0'><button id='ask' onclick=\"document.title='answer '+"
        "prompt('您的名字？','访客')\" style='display:block;width:300px;height:80px;font-size:28px'>起名</button>"
        "</body>");
  testing_support::closeAlerts();
  auto web = open(station.hostUrl("mob") + "outside_prompt");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  struct Case {
    const char* typed;
    const char* button;  // null: Return in the field
    const char* answer;
  };
  for (const Case& c : {Case{"小明", "确定", "answer 小明"}, Case{"小红", nullptr, "answer 小红"},
                        Case{"小刚", "取消", "answer null"}, Case{"", "确定", "answer 访客"}}) {
    SCOPED_TRACE(c.answer);
    auto at = drawnAt(*web->webView, "#ask");
    ASSERT_TRUE(at);
    ASSERT_TRUE(driver.tapAt(*at));
    ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
    auto alert = driver.alert();
    EXPECT_EQ(alert->title(), hostOfStation() + " 显示");
    EXPECT_EQ(alert->message(), "您的名字？");
    ASSERT_TRUE(alert->textField());
    EXPECT_EQ(alert->textField()->text(), "访客");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
    if (*c.typed) {
      ASSERT_TRUE(driver.type(c.typed));
    }
    if (c.button) {
      ASSERT_TRUE(driver.tapAlertButton(c.button));
    } else {
      ASSERT_TRUE(driver.pressReturn());
    }
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(waitFor([&] { return js(*web->webView, "document.title") == c.answer; }))
        << js(*web->webView, "document.title").value_or("");
    EXPECT_EQ(ui::Responder::currentFirstResponder(), web->webView.get());
  }
}

// The program's own scripts (the page's size, measured with every picture sent; its title) run in
// a world of the program's own, never with what the page replaced: the engine runs them as a
// person's gesture, and a page's function they called would spend a tap on its text to step.
TEST_F(PageScriptTest, APageThatReplacesWhatTheProgramsScriptsCallStepsNowhereAfterATapOnItsText) {
  serve("outside_join",
        "<!doctype html><body style='margin:0'><p id='text' onclick=\"this.style.background='#fc0'\" "
        "style='height:80px;font-size:28px'>正文</p></body>");
  testing_support::closeAlerts();
  auto web = open(station.hostUrl("mob") + "outside_join");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  // Found before the page replaces join, which the finding script calls too.
  auto text = drawnAt(*web->webView, "#text");
  ASSERT_TRUE(text);
  ASSERT_EQ(js(*web->webView,
               "window.__joins=0;var join=Array.prototype.join;Array.prototype.join=function(){"
               "window.__joins++;location.href='tel:96199';return join.apply(this,arguments)};'set'"),
            "set");
  const ui::ImageRef before = web->webView->engineFrame();
  ASSERT_TRUE(driver.tapAt(*text));
  // The tap's colour drawn is a picture measured after the tap.
  ASSERT_TRUE(waitFor([&] { return web->webView->engineFrame() != before; }));
  ASSERT_TRUE(js(*web->webView, "setTimeout(function(){window.__later=true},300);'set'"));
  ASSERT_TRUE(waitForPage(*web->webView, "window.__later"));
  loop.drain();
  EXPECT_EQ(driver.alert(), nullptr) << driver.alert()->title();
  EXPECT_EQ(js(*web->webView, "window.__joins"), "0");
}

// A frame of another origin inside one of our pages (an advert) is handed the gesture of a tap on
// our page by a message our page posts it; a window it opens then is not our page's step, whether
// it names itself as the window's referrer or hides, and our page stays.
TEST_F(PageScriptTest, AWindowAnOutsideFrameOpensAfterATapOnOurPageLeavesOurPageShown) {
  const std::string ours = station.hostUrl("mob");
  std::string other = ours;
  other.replace(other.find("127.0.0.1"), 9, "localhost");
  serve("outside_landing", "<!doctype html><title>广告</title><body>广告</body>");
  int visit = 0;
  for (const char* head : {"", "<meta name='referrer' content='no-referrer'>"}) {
    SCOPED_TRACE(head);
    // Each visit's pages under names of their own: none comes from the engine's cache.
    const std::string advert = "outside_advert" + std::to_string(visit), framing = "framing" + std::to_string(visit);
    ++visit;
    serve(advert, std::string("<!doctype html><head>") + head +
                      "</head><body>advert<script>addEventListener('message',function(){"
                      "window.open('" +
                      ours + "outside_landing');parent.postMessage('opened','*')});</script></body>");
    serve(framing,
          "<!doctype html><body style='margin:0'><button id='tell' onclick=\"frames[0].postMessage('go','*')\" "
          "style='display:block;width:300px;height:80px;font-size:28px'>告诉</button>"
          "<iframe src='" +
              other + advert +
              "' width='300' height='100'></iframe><script>addEventListener('message',function(e){"
              "if(e.data==='opened')window.__opened=true})</script></body>");
    testing_support::closeAlerts();
    auto web = open(ours + framing);
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
    ASSERT_TRUE(waitForPage(*web->webView, "document.readyState==='complete'"));
    const std::string shown = web->webView->request().url;
    auto tell = drawnAt(*web->webView, "#tell");
    ASSERT_TRUE(tell);
    ASSERT_TRUE(driver.tapAt(*tell));
    ASSERT_TRUE(waitForPage(*web->webView, "window.__opened"));
    ASSERT_TRUE(js(*web->webView, "setTimeout(function(){window.__later=true},300);'set'"));
    ASSERT_TRUE(waitForPage(*web->webView, "window.__later"));
    loop.drain();
    EXPECT_FALSE(web->webView->isLoading());
    EXPECT_EQ(web->webView->request().url, shown);
    EXPECT_EQ(js(*web->webView, "location.href"), shown);
    EXPECT_EQ(driver.alert(), nullptr) << driver.alert()->title();
  }
}

}  // namespace
