// A page's dialogs in the desktop window: Return answers each as it answers the first (好的 for an
// alert, 确定 for a confirm), however many come in a row; the stop the later ones offer is never
// what Return presses. The desktop's dialer takes only a number written in digits, from the
// programs that name and open the desktop's handler, never through a shell.
#include "web/EngineSupport.h"

#include "platform/window/DesktopDialer.h"
#include "platform/window/WindowInput.h"
#include "support/TempDir.h"

#include <sys/stat.h>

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

class DesktopDialerTest : public ::testing::Test {
 protected:
  // A program of the test's own that writes its arguments, one a line, to a file, and prints
  // `output`.
  std::string program(const std::string& name, const std::string& output) {
    const std::string path = folder.file(name);
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> "
                        << folder.file(name + ".args") << "\nprintf '" << output << "'\n";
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
    bool taken;
    const char* handed;  // what the opener is given ("" : it is not run)
  };
  for (const Case& c : std::initializer_list<Case>{
           {"tel://96110", "dialer.desktop\\n", true, "tel:96110\n"},
           {"tel:+86-571-8888(1234)", "dialer.desktop\\n", true, "tel:+8657188881234\n"},
           {"tel://96110", "", false, ""},
           {"tel://96110", "\\n  \\n", false, ""},
           {"tel://--help", "dialer.desktop\\n", false, ""},
           {"tel://96110;x=$(touch /tmp/no)", "dialer.desktop\\n", false, ""},
           {"tel://9 6110", "dialer.desktop\\n", false, ""},
           {"tel://", "dialer.desktop\\n", false, ""},
           {"http://96110", "dialer.desktop\\n", false, ""},
       }) {
    SCOPED_TRACE(std::string(c.address) + " with \"" + c.handler + "\"");
    ::unlink(folder.file("open.args").c_str());
    ::unlink(folder.file("query.args").c_str());
    window::DesktopDialer::Programs programs{program("query", c.handler), program("open", "")};
    std::optional<bool> taken;
    {
      window::DesktopDialer dialer(programs);
      dialer.dial(c.address, [&](bool t) { taken = t; });
      EXPECT_FALSE(taken) << "answered inside the call";
      ASSERT_TRUE(loop.runUntil([&] { return taken.has_value(); }, 20 * testing_support::kSlowdown));
    }
    EXPECT_EQ(*taken, c.taken);
    EXPECT_EQ(argumentsOf("open"), c.handed);
    if (*c.handed) {
      EXPECT_EQ(argumentsOf("query"), "query\ndefault\nx-scheme-handler/tel\n");
    }
  }
}

}  // namespace page_dialog_keys_test
