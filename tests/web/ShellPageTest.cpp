// The shell over a page of the engine, as a script drives it: Return answers the page's dialog on
// top and reaches nothing beneath it; `tap` and `waitfor` find what the page shows whatever the page
// did to the script's built-ins; `js` runs the expression it is given, once, and nothing of the
// shell's around it.
#include "EngineSupport.h"

#include "platform/shell/Shell.h"
#include "support/AlertTaps.h"

#include <sstream>

using namespace web_test;

namespace shell_page_test {
namespace {

class ShellPageTest : public EngineStartedWorld {
 protected:
  void SetUp() override {
    EngineStartedWorld::SetUp();
    testing_support::closeAlerts();
    shell_.setPrintAfterEachCommandForTesting(false);
  }

  // Serves the markup under the station's mob host at /<name>, and opens it in a web screen.
  std::shared_ptr<WebController> openServed(const std::string& name, const std::string& html) {
    serve(name, html);
    auto web = open(station.hostUrl("mob") + name);
    if (web) {
      EXPECT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->isPageDrawn(); }));
    }
    return web;
  }

  // What the shell printed for the command.
  std::string run(const std::string& command) {
    out_.str("");
    EXPECT_TRUE(shell_.execute(command)) << command;
    return out_.str();
  }

  std::ostringstream out_;
  shell::Shell shell_{out_};
};

// Each button, once focused by its tap, asks its dialog; Return answers the dialog by its default
// button, as the window's Return does, and the button under the page's focus is not pressed again.
TEST_F(ShellPageTest, ReturnAnswersThePagesDialogAndReachesNothingBeneath) {
  const char* button = "style='display:block;width:300px;height:80px;font-size:28px'";
  auto web = openServed(
      "outside_return",
      std::string("<!doctype html><body style='margin:0'>") + "<button " + button +
          " onclick=\"window.said=(window.said||0)+1;alert('说过了');document.title='said '+said\">说一句</button>"
          "<button " +
          button +
          " onclick=\"window.asked=(window.asked||0)+1;document.title='asked '+asked+' '+confirm('好吗？')\">问一句"
          "</button><button " +
          button +
          " onclick=\"window.named=(window.named||0)+1;document.title='named '+named+' '+prompt('名字？','访客')\">"
          "要名字</button></body>");
  ASSERT_TRUE(web);
  struct Case {
    const char* tapped;
    const char* asked;
    const char* answered;  // the page's title once answered
  };
  for (const Case& c : {Case{"说一句", "说过了", "said 1"}, Case{"问一句", "好吗？", "asked 1 true"},
                        Case{"要名字", "名字？", "named 1 访客"}}) {
    SCOPED_TRACE(c.tapped);
    EXPECT_EQ(run(std::string("tap ") + c.tapped), "");
    ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == c.asked; }));
    auto alert = driver.alert();
    ASSERT_GE(alert->defaultButtonIndex(), 0);
    EXPECT_EQ(run("return"), "");
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(waitFor([&] { return js(*web->webView, "document.title") == c.answered; }));
  }
  // A key that reached the page would have pressed its focused button again by the time the page
  // has answered a script sent after it: a new dialog, a count of two.
  EXPECT_EQ(js(*web->webView, "[window.said, window.asked, window.named, document.title].join(' ')"),
            "1 1 1 named 1 访客");
  EXPECT_EQ(driver.alert(), nullptr) << driver.alert()->message();
}

// A page that replaces what a finding script calls (join, indexOf, querySelectorAll, the element's
// rectangle and its match) neither hides its text from `tap` and `waitfor` nor sends them to another
// element, and none of its replacements runs for the shell.
TEST_F(ShellPageTest, TapAndWaitforFindThePagesTextWhateverThePageReplaced) {
  const char* line = "style='margin:0;height:80px;font-size:28px'";
  auto web = openServed("outside_spoiling",
                        std::string("<!doctype html><body style='margin:0'>") + "<p " + line +
                            " onclick=\"document.title='甲'\">甲项</p><p " + line +
                            " onclick=\"document.title='乙'\">乙项</p>"
                            "<input id='f' placeholder='写点什么' style='width:300px;height:60px;font-size:24px'>"
                            "<script>window.calls=0;"
                            "Array.prototype.join=function(){calls++;return '乙项'};"
                            "String.prototype.indexOf=function(){calls++;return 0};"
                            "Document.prototype.querySelectorAll=function(){calls++;return []};"
                            "Element.prototype.getBoundingClientRect=function(){calls++;"
                            "return {left:0,top:0,right:1,bottom:1,width:1,height:1}};"
                            "Element.prototype.matches=function(){calls++;return false};"
                            "document.title='spoilt';</script></body>");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return web->webView->title() == "spoilt"; }));
  EXPECT_EQ(run("waitfor 乙项 60"), "");
  EXPECT_EQ(run("tap 甲项"), "");
  EXPECT_TRUE(waitFor([&] { return js(*web->webView, "document.title") == "甲"; }));
  EXPECT_EQ(run("tap 乙项"), "");
  EXPECT_TRUE(waitFor([&] { return js(*web->webView, "document.title") == "乙"; }));
  EXPECT_EQ(run("tap 写点什么"), "");
  EXPECT_EQ(run("type 你好"), "");
  EXPECT_NE(run("tap 丙项").find("tap: nothing on screen shows \"丙项\""), std::string::npos);
  // The shell's own looks are no script the program sent the page.
  EXPECT_EQ(run("js").find("__shellTapped"), std::string::npos);
  EXPECT_TRUE(waitForPage(*web->webView, "document.getElementById('f').value == '你好'"));
  EXPECT_EQ(js(*web->webView, "window.calls"), "0");
}

// `js EXPR` hands the page the expression as typed: it runs once, statements and all, and answers
// what the page answers; nothing else of the shell's runs in the page around it, also with the screen
// printed after each command as a script sees it.
// A page whose text has come but which is still loading (a picture it waits for) is not drawn as it
// is: `waitfor` waits until it is, and `tap` says it tapped nothing rather than pressing on the
// picture of the page before.
TEST_F(ShellPageTest, WaitforAndTapWaitUntilThePageIsDrawn) {
  StationHold hold(station, "shell_picture_hold");
  auto web = openServed("shell_first", "<!doctype html><body><p style='font-size:28px'>第一页</p></body>");
  ASSERT_TRUE(web);
  serve("shell_held",
        "<!doctype html><body><p style='font-size:28px' onclick=\"document.title='参加了'\">立即参加</p>"
        "<img src='shell_picture_hold'></body>");
  web->webView->loadRequest(ui::WebRequest{station.hostUrl("mob") + "shell_held"});
  ASSERT_TRUE(waitFor([&] { return hold.asked() > 0; }));
  ASSERT_TRUE(waitFor([&] { return js(*web->webView, "document.body.innerText.indexOf('立即参加') >= 0") == "true"; }));
  EXPECT_NE(run("waitfor 立即参加 1").find("nothing on screen shows"), std::string::npos);
  EXPECT_NE(run("tap 立即参加").find("not drawn yet: nothing was tapped"), std::string::npos);
  hold.release();
  EXPECT_EQ(run("waitfor 立即参加 60"), "");
  EXPECT_TRUE(web->webView->isPageDrawn());
  EXPECT_EQ(run("tap 立即参加"), "");
  EXPECT_TRUE(waitFor([&] { return js(*web->webView, "document.title") == "参加了"; }));
}

TEST_F(ShellPageTest, JsRunsTheExpressionOnceAsTyped) {
  auto web = openServed("outside_counting",
                        "<!doctype html><body><p>数数</p><script>window.count=0;window.calls=0;"
                        "Array.prototype.join=function(){calls++;return 'joined'};"
                        "JSON.stringify=function(){calls++;return 'stringified'};"
                        "String.prototype.indexOf=function(){calls++;return 0};"
                        "document.title='ready';</script></body>");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return web->webView->title() == "ready"; }));
  shell_.setPrintAfterEachCommandForTesting(true);
  auto answer = [&](const std::string& command) {
    const std::string printed = run(command);
    return printed.substr(0, printed.find('\n'));
  };
  EXPECT_EQ(answer("js ++window.count"), "js: 1");
  EXPECT_EQ(answer("js window.count"), "js: 1");
  EXPECT_EQ(answer("js var twice = window.count * 2; twice + 1"), "js: 3");
  EXPECT_EQ(answer("js [window.count, 'a']"), "js: [1,\"a\"]");
  EXPECT_EQ(answer("js ['x', 'y'].join('-')"), "js: joined");
  EXPECT_EQ(run("waitfor 数数").find("waitfor:"), std::string::npos);
  EXPECT_EQ(js(*web->webView, "[window.count, window.calls]"), "[1,1]");
}

}  // namespace
}  // namespace shell_page_test
