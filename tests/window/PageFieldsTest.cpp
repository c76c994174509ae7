// A web page's form in the desktop window: every click lands in the page, so the mouse moves from
// field to field and sends the form; the editing keys (Tab, Ctrl+A, Ctrl+X, Ctrl+V) are the page's.
#include "web/EngineSupport.h"

#include "platform/ui/Pasteboard.h"
#include "platform/window/WindowInput.h"

namespace page_fields_test {

using window::WindowInput;
using Edit = WindowInput::EditKey;

class PageFieldsTest : public web_test::EngineStartedWorld {
 protected:
  // A click of the mouse where the page draws the element.
  bool click(ui::WebView& view, const std::string& selector) {
    auto at = drawnAt(view, selector);
    if (!at) return false;
    input.press(*at);
    input.release(*at);
    driver.wait(0.5);
    return view.isFirstResponder();
  }
  // Waits until the script's answer is the text (compared here: the page's answer comes back as
  // the page holds it).
  bool answers(ui::WebView& view, const std::string& script, const std::string& text) {
    return waitFor([&] { return js(view, script) == text; }, 20);
  }
  WindowInput input;
};

TEST_F(PageFieldsTest, ClicksMoveBetweenThePagesFieldsAndSendItsFormAndItsKeysAreThePages) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><body style='margin:20px'><form onsubmit=\"document.title='sent:'+content.value+'|'+contact.value;"
      "return false\"><textarea id=content style='width:300px;height:80px'></textarea><br>"
      "<input id=contact style='width:300px;height:30px'><br>"
      "<button id=send style='width:120px;height:40px'>提交</button></form></body></html>",
      "http://127.0.0.1/feedback");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  window->layoutIfNeeded();

  ASSERT_TRUE(click(*view, "#content"));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement == content"));
  EXPECT_TRUE(input.text("界面很好"));
  ASSERT_TRUE(answers(*view, "content.value", "界面很好"));
  ASSERT_TRUE(click(*view, "#contact"));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement == contact"));
  EXPECT_TRUE(input.text("qq 12345"));
  ASSERT_TRUE(waitForPage(*view, "contact.value == 'qq 12345'"));
  EXPECT_EQ(js(*view, "content.value"), "界面很好") << "what is typed after the click goes to the field clicked";

  // Ctrl+A and Ctrl+X take the field's text to the pasteboard; Ctrl+V brings it back.
  EXPECT_TRUE(input.editKey(Edit::SelectAll, false));
  EXPECT_TRUE(input.editKey(Edit::Cut, false));
  ASSERT_TRUE(waitForPage(*view, "contact.value == ''"));
  ASSERT_TRUE(waitFor([] { return ui::Pasteboard::generalPasteboard().string() == "qq 12345"; }));
  EXPECT_TRUE(input.editKey(Edit::Paste, false));
  ASSERT_TRUE(waitForPage(*view, "contact.value == 'qq 12345'"));
  // Tab goes on to the page's next control, Shift+Tab back.
  EXPECT_TRUE(input.editKey(Edit::Tab, false));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement == send"));
  EXPECT_TRUE(input.editKey(Edit::Tab, true));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement == contact"));

  // The send button takes the click.
  ASSERT_TRUE(click(*view, "#send"));
  ASSERT_TRUE(answers(*view, "document.title", "sent:界面很好|qq 12345"));
}

}  // namespace page_fields_test
