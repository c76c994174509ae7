// The engine after its private display has ended and a new one has taken its place: a page that
// selects text (which the engine offers as the display's primary selection) leaves the engine
// answering, for the page itself and for every page after it.
#include "EngineSupport.h"

#include "support/WebProcesses.h"

#include <signal.h>
#include <unistd.h>

using namespace web_test;

namespace display_end_test {
namespace {

using DisplayEndTest = EngineStartedWorld;

TEST_F(DisplayEndTest, TextSelectedOnANewDisplayLeavesTheEngineAnswering) {
  const auto displays = testing_support::displayServersOf(getpid());
  if (displays.empty()) GTEST_SKIP() << "the engine draws on a display of the tests' own";
  auto before = plainView(300);
  before->loadHTMLString("<html><body><p>之前</p></body></html>", "");
  ASSERT_TRUE(waitFor([&] { return !before->isLoading() && before->engineFrame(); }));
  // Text selected on the first display too: the engine holds the selection there when it ends.
  ASSERT_EQ(js(*before, "getSelection().selectAllChildren(document.body);getSelection().toString()"), "之前");
  for (pid_t pid : displays) kill(pid, SIGKILL);
  ASSERT_TRUE(waitFor([&] { return before->failureShownForTesting() == "网页已停止运行"; }));

  // A "copy link" field that selects itself when focused, on the display that replaced the first.
  auto view = plainView(400);
  view->loadHTMLString(
      "<html><body style='margin:0;background:#0000ff'>"
      "<input id='link' style='width:300px;height:40px;font-size:20px' readonly "
      "value='https://example.invalid/share/123' "
      "onfocus='this.select();window.picked=this.value.substring(this.selectionStart,this.selectionEnd)'>"
      "<p id='text'>复制链接</p>"
      "<button id='copy' style='width:200px;height:40px' "
      "onclick='document.getElementById(\"link\").select();window.copied=document.execCommand(\"copy\")'>复制"
      "</button></body></html>",
      "");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  const auto now = testing_support::displayServersOf(getpid());
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now.front(), displays.front());
  const auto field = drawnAt(*view, "#link");
  ASSERT_TRUE(field);
  ASSERT_TRUE(driver.tapAt(*field));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement.id == 'link'"));
  // Selected as it took the focus (the tap's release may then place the caret, as in a browser).
  EXPECT_EQ(js(*view, "window.picked"), "https://example.invalid/share/123");
  // A script's selection, then a change the engine must draw.
  EXPECT_EQ(js(*view, "getSelection().selectAllChildren(document.getElementById('text'));getSelection().toString()"),
            "复制链接");
  // The page's copy, on a tap as a page may.
  const auto copy = drawnAt(*view, "#copy");
  ASSERT_TRUE(copy);
  ASSERT_TRUE(driver.tapAt(*copy));
  EXPECT_TRUE(waitForPage(*view, "window.copied === true"));
  EXPECT_TRUE(changeDrawn(*view, "document.body.style.background='#00ff00';'drawn'"));
  EXPECT_TRUE(waitFor([&] { return shareOfColour(*view, ui::Rect(0, 200, 375, 150), 0x00ff00) > 0.9; }));

  // A page opened after it is drawn and runs its scripts as well.
  auto after = plainView(300);
  after->loadHTMLString("<html><body style='margin:0;background:#ff0000'><p>之后</p></body></html>", "");
  ASSERT_TRUE(waitFor([&] { return !after->isLoading() && after->engineFrame(); }));
  EXPECT_TRUE(waitFor([&] { return shareOfColour(*after, ui::Rect(0, 100, 375, 150), 0xff0000) > 0.9; }));
  EXPECT_EQ(js(*after, "document.body.innerText"), "之后");
}

// The display ends in the very turn a page that starts a web process of its own is asked for (a
// push opening a page elsewhere): the process waits for the next display, and the program lives
// on; the page comes, or says it failed and comes on 重新加载.
TEST_F(DisplayEndTest, ADisplayEndingAsAPageOpensLeavesTheProgramRunning) {
  if (testing_support::displayServersOf(getpid()).empty())
    GTEST_SKIP() << "the engine draws on a display of the tests' own";
  ui::WebView::setOwnPageTest([](const std::string& url) { return url.find("/outside") == std::string::npos; });
  serve("outside_display", "<!doctype html><body>别处的页</body>");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto view = plainView(300);
    const auto displays = testing_support::displayServersOf(getpid());
    ASSERT_FALSE(displays.empty());
    for (pid_t pid : displays) kill(pid, SIGKILL);
    view->loadRequest(station.hostUrl("mob") + "outside_display?" + std::to_string(round));
    ASSERT_TRUE(waitFor(
        [&] { return (!view->isLoading() && view->engineFrame()) || !view->failureShownForTesting().empty(); }));
    if (!view->failureShownForTesting().empty()) {
      EXPECT_EQ(view->failureShownForTesting(), "网页已停止运行");
      ASSERT_TRUE(driver.tap("重新加载"));
      ASSERT_TRUE(waitFor([&] { return view->failureShownForTesting().empty() && !view->isLoading(); }));
    }
    EXPECT_TRUE(waitForPage(*view, "document.body.textContent == '别处的页'"));
  }
}

}  // namespace
}  // namespace display_end_test
