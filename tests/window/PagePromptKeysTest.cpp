// A page's prompt in the desktop window: the keyboard types into its field (the page's own answer,
// selected as the panel comes, gives way to the first key), Tab keeps the caret there, and Return
// sends what was typed to the page. The mouse edits the field as any field: a click places the
// caret, a drag selects, a double click takes a word, a middle click pastes where it is.
#include "web/EngineSupport.h"

#include "platform/render/Chrome.h"
#include "platform/ui/Screen.h"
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

TEST_F(PagePromptKeysTest, TheMouseEditsThePromptsFieldAsAnyField) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><body><script>document.title = 'answer ' + prompt('您的名字？', 'hello world');</script></body></html>",
      "http://127.0.0.1/outside");
  ASSERT_TRUE(waitFor([&] { return driver.alert() && driver.alert()->textField(); }));
  auto alert = driver.alert();
  ui::TextField& field = *alert->textField();
  ASSERT_EQ(field.selectedText(), "hello world") << "the page's answer comes selected";
  const ui::Rect box = render::alertLayout(*alert, ui::Screen::mainBounds().size).field;
  // Before the text's first letter, inside its first word, and past its end.
  const ui::Point start{box.x() + 6, box.midY()}, inWord{box.x() + 6 + 14, box.midY()}, end{box.maxX() - 4, box.midY()};
  WindowInput input;

  // A click in the selected answer places the caret there, and the selection goes.
  input.press(end);
  input.release(end);
  EXPECT_EQ(field.selectedRange().length, 0u);
  EXPECT_EQ(field.caretOffset(), 11u);
  input.press(start);
  input.release(start);
  EXPECT_EQ(field.selectedRange().length, 0u);
  EXPECT_EQ(field.caretOffset(), 0u);
  EXPECT_TRUE(alert->isVisible()) << "a click in the field answers nothing";

  // A drag selects from the press to the pointer; the desktop's primary selection is what it took.
  input.press(start);
  input.move(inWord);
  input.release(inWord);
  const ui::TextRange dragged = field.selectedRange();
  EXPECT_EQ(dragged.location, 0u);
  EXPECT_GT(dragged.length, 0u);
  EXPECT_LT(dragged.length, 5u) << "the drag ended inside the first word";
  EXPECT_EQ(input.selectionForPrimary(), field.selectedText());
  // A double click takes the word.
  input.press(inWord, 2);
  input.release(inWord);
  EXPECT_EQ(field.selectedText(), "hello");

  // A middle click pastes at the pointer, whatever was selected.
  ASSERT_TRUE(input.pasteAt(end, "!"));
  EXPECT_EQ(field.text(), "hello world!");
  ASSERT_TRUE(input.key(WindowInput::Key::Return));
  EXPECT_TRUE(waitFor([&] { return js(*view, "document.title") == "answer hello world!"; }))
      << js(*view, "document.title").value_or("");
}

}  // namespace page_prompt_keys_test
