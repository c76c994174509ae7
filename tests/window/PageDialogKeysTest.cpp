// A page's dialogs in the desktop window: Return answers each as it answers the first (好的 for an
// alert, 确定 for a confirm), however many come in a row; the stop the later ones offer is never
// what Return presses. The desktop's dialer takes only a number written in digits, from the
// programs that name and open the desktop's handler, never through a shell.
#include "web/EngineSupport.h"

#include "platform/window/DesktopDialer.h"
#include "platform/window/WindowInput.h"
#include "support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace page_dialog_keys_test {

using window::WindowInput;

using PageDialogKeysTest = web_test::EngineStartedWorld;

TEST_F(PageDialogKeysTest, ReturnAnswersEveryDialogOfAPageAsItAnswersTheFirst) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><body><script>"
      "var answers = [confirm('first?'), confirm('second?')];"
      "alert('one'); alert('two'); alert('three');"
      "document.title = 'after ' + answers.join(',');"
      "</script></body></html>",
      "http://127.0.0.1/outside");
  WindowInput input;
  struct Asked {
    const char* message;
    const char* pressed;
  };
  for (const Asked& asked : {Asked{"first?", "确定"}, Asked{"second?", "确定"}, Asked{"one", "好的"},
                             Asked{"two", "好的"}, Asked{"three", "好的"}}) {
    SCOPED_TRACE(asked.message);
    ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == asked.message; }));
    auto alert = driver.alert();
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->defaultButtonIndex()), asked.pressed) << "the button drawn bold";
    ASSERT_TRUE(input.key(WindowInput::Key::Return));
    EXPECT_FALSE(alert->isVisible());
  }
  ASSERT_TRUE(waitFor([&] { return view->title() == "after true,true"; })) << view->title();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// Escape over a page's confirm or alert answers that dialog alone, as its 取消 or 好的 would: the page,
// with what the person typed into its form, stays on show. Alt+Left (the one way back) still leaves
// the page with its dialogs.
TEST_F(PageDialogKeysTest, EscapeAnswersAPagesDialogAndThePageAndWhatWasTypedStay) {
  auto root = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<PzNavigationController>(root);
  navs.push_back(nav);
  show(nav);
  auto web = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
  ASSERT_TRUE(web);
  web->setUrl(page("activity.html"));
  nav->pushViewController(web, false);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  ASSERT_EQ(js(*web->webView, R"(document.body.insertAdjacentHTML('afterbegin',
                 '<input id="name" style="width:300px;height:40px"><br>' +
                 '<button id="ask" style="width:300px;height:50px">ask</button><br>' +
                 '<button id="tell" style="width:300px;height:50px">tell</button>');
               document.getElementById('ask').onclick = function() {
                 document.title = 'confirm ' + confirm('提交吗？'); };
               document.getElementById('tell').onclick = function() {
                 alert('已保存'); document.title = 'told'; };
               window.scrollTo(0, 0); 'ok')"),
            "ok");
  const std::string shown = web->webView->request().url;
  WindowInput input;
  auto click = [&](const char* selector) {
    auto at = drawnAt(*web->webView, selector);
    ASSERT_TRUE(at);
    input.press(*at);
    input.release(*at);
  };
  click("#name");
  ASSERT_TRUE(waitForPage(*web->webView, "document.activeElement == document.getElementById('name')"));
  EXPECT_TRUE(input.text("张三 13800000000"));
  ASSERT_TRUE(waitForPage(*web->webView, "document.getElementById('name').value == '张三 13800000000'"));

  struct Dialog {
    const char* button;
    const char* message;
    const char* answered;  // the page's title once the dialog is answered
  };
  for (const Dialog& d : {Dialog{"#ask", "提交吗？", "confirm false"}, Dialog{"#tell", "已保存", "told"}}) {
    SCOPED_TRACE(d.button);
    click(d.button);
    ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == d.message; }));
    auto alert = driver.alert();
    ASSERT_TRUE(input.key(WindowInput::Key::Escape));
    EXPECT_FALSE(alert->isVisible());
    ASSERT_TRUE(waitFor([&] { return js(*web->webView, "document.title") == d.answered; }))
        << js(*web->webView, "document.title").value_or("");
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(nav->topViewController(), web.get());
    EXPECT_EQ(js(*web->webView, "location.href"), shown);
    EXPECT_EQ(js(*web->webView, "document.getElementById('name').value"), "张三 13800000000");
  }

  // Alt+Left over a dialog leaves the page, the dialog with it.
  click("#ask");
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->message() == "提交吗？"; }));
  ASSERT_TRUE(input.key(WindowInput::Key::Back));
  ASSERT_TRUE(waitFor([&] {
    driver.wait(0.5);  // the screen slides away
    return nav->topViewController() == root.get();
  }));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

class DesktopDialerTest : public ::testing::Test {
 protected:
  // A program of the test's own that writes its arguments, one a line, to a file, and prints
  // `output`.
  // `output`, then runs `then` (a line of the shell's).
  std::string program(const std::string& name, const std::string& output, const std::string& then = "") {
    const std::string path = folder.file(name);
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> "
                        << folder.file(name + ".args") << "\nprintf '" << output << "'\n"
                        << then << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::string argumentsOf(const std::string& name) {
    std::ifstream in(folder.file(name + ".args"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  foundation::ManualClock clock;
  foundation::RunLoop loop{clock};
  testing_support::TempDir folder;
};

TEST_F(DesktopDialerTest, OnlyDigitsReachTheDesktopsHandlerAndOnlyWhereItHasOne) {
  struct Case {
    const char* address;
    const char* handler;  // what the query answers
    ui::OpenResult result;
    const char* handed;           // what the opener is given ("" : it is not run)
    const char* openerEnds = "";  // the opener's last line
  };
  for (const Case& c : std::initializer_list<Case>{
           {"tel://96110", "dialer.desktop\\n", ui::OpenResult::Opened, "tel:96110\n"},
           {"tel:+86-571-8888(1234)", "dialer.desktop\\n", ui::OpenResult::Opened, "tel:+8657188881234\n"},
           {"tel://96110", "dialer.desktop\\n", ui::OpenResult::Failed, "tel:96110\n", "exit 3"},
           {"tel://96110", "", ui::OpenResult::NoProgram, ""},
           {"tel://96110", "\\n  \\n", ui::OpenResult::NoProgram, ""},
           {"tel://--help", "dialer.desktop\\n", ui::OpenResult::Failed, ""},
           {"tel://96110;x=$(touch /tmp/no)", "dialer.desktop\\n", ui::OpenResult::Failed, ""},
           {"tel://961 10", "dialer.desktop\\n", ui::OpenResult::Opened, "tel:96110\n"},
           {"tel://96110abc", "dialer.desktop\\n", ui::OpenResult::Failed, ""},
           {"tel://", "dialer.desktop\\n", ui::OpenResult::Failed, ""},
           {"http://96110", "dialer.desktop\\n", ui::OpenResult::Failed, ""},
       }) {
    SCOPED_TRACE(std::string(c.address) + " with \"" + c.handler + "\"");
    ::unlink(folder.file("open.args").c_str());
    ::unlink(folder.file("query.args").c_str());
    window::DesktopDialer::Programs programs{program("query", c.handler), program("open", "", c.openerEnds)};
    std::optional<ui::OpenResult> result;
    {
      window::DesktopDialer dialer(programs);
      dialer.dial(c.address, [&](ui::OpenResult r) { result = r; });
      EXPECT_FALSE(result) << "answered inside the call";
      ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }, 20 * testing_support::kSlowdown));
    }
    EXPECT_EQ(*result, c.result);
    EXPECT_EQ(argumentsOf("open"), c.handed);
    if (*c.handed) {
      EXPECT_EQ(argumentsOf("query"), "query\ndefault\nx-scheme-handler/tel\n");
    }
  }
}

// An opener that runs on past its bound is the handler itself, which took the number: the person is
// answered at once, and the program, once it ends, leaves no finished child of ours behind.
TEST_F(DesktopDialerTest, AnOpenerThatRunsOnIsAnsweredAtOnceAndReapedWhenItEnds) {
  const std::string pidFile = folder.file("opener.pid");
  window::DesktopDialer::Programs programs{
      program("query", "dialer.desktop\\n"),
      program("open", "", "echo $$ > " + pidFile + ".new; mv " + pidFile + ".new " + pidFile + "; sleep 2")};
  programs.openBound = std::chrono::milliseconds(100);
  window::DesktopDialer dialer(programs);
  std::optional<ui::OpenResult> result;
  dialer.dial("tel:96110", [&](ui::OpenResult r) { result = r; });
  ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }, 20 * testing_support::kSlowdown));
  EXPECT_EQ(*result, ui::OpenResult::Opened);
  std::string pid;
  ASSERT_TRUE(loop.runUntil([&] { return bool(std::ifstream(pidFile) >> pid); }, 20 * testing_support::kSlowdown));
  // A child that ended and was not waited for keeps its entry (state Z) until its parent ends.
  const std::string entry = "/proc/" + pid + "/stat";
  EXPECT_TRUE(loop.runUntil([&] { return ::access(entry.c_str(), F_OK) != 0; }, 60 * testing_support::kSlowdown))
      << "the opener stays a finished child";
  EXPECT_EQ(argumentsOf("open"), "tel:96110\n");
}

}  // namespace page_dialog_keys_test
