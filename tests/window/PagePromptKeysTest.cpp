// A page's prompt in the desktop window: the keyboard types into its field (the page's own answer,
// selected as the panel comes, gives way to the first key), Tab keeps the caret there, and Return
// sends what was typed to the page.
#include "web/EngineSupport.h"

#include "platform/window/WindowInput.h"

namespace page_prompt_keys_test {

using window::WindowInput;

using PagePromptKeysTest = web_test::EngineStartedWorld;

TEST_F(PagePromptKeysTest, TheKeyboardTypesThePromptsAnswerAndReturnSendsIt) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><body><script>document.title = 'answer ' + prompt('您的名字？', '访客');</script></body></html>",
      "http://127.0.0.1/outside");
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->textField(); }));
  auto alert = driver.alert();
  WindowInput input;
  // The window takes typed text for it, placing the input method's candidates at the field.
  ASSERT_TRUE(input.editedField());
  ASSERT_TRUE(input.text("李"));
  EXPECT_EQ(alert->textField()->text(), "李");
  ASSERT_TRUE(input.key(WindowInput::Key::Backspace));
  ASSERT_TRUE(input.text("小明"));
  ASSERT_TRUE(input.editKey(ui::EditKey::Tab, false));
  ASSERT_TRUE(input.text("!"));
  EXPECT_EQ(alert->textField()->text(), "小明!");
  ASSERT_TRUE(input.key(WindowInput::Key::Return));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(waitFor([&] { return js(*view, "document.title") == "answer 小明!"; }))
      << js(*view, "document.title").value_or("");
}

}  // namespace page_prompt_keys_test
