// A web page's form in the desktop window: every click lands in the page, so the mouse moves from
// field to field and sends the form; the editing keys (Tab, Ctrl+A, Ctrl+X, Ctrl+V, the word keys,
// undo and redo) are the page's; what is typed right after a click goes where the click put the
// focus, however busy the page's process is.
#include "web/EngineSupport.h"

#include "platform/render/TextEditing.h"
#include "platform/render/ViewRenderer.h"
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

TEST_F(PageFieldsTest, TheWordKeysUndoAndRedoAreThePagesOwnEditing) {
  auto view = plainView();
  view->loadHTMLString("<html><body style='margin:20px'><input id=f style='width:300px;height:30px'></body></html>",
                       "http://127.0.0.1/words");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  window->layoutIfNeeded();
  ASSERT_TRUE(click(*view, "#f"));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement == f"));
  EXPECT_TRUE(input.text("hello big world"));
  ASSERT_TRUE(answers(*view, "f.value", "hello big world"));

  // Each key, and what the field holds after it: its text, and its caret (or selection).
  const std::string state = "f.value + '|' + f.selectionStart + '-' + f.selectionEnd";
  struct Step {
    const char* key;
    Edit edit;
    bool shift;
    const char* after;
  };
  for (const Step& step : {
           Step{"Ctrl+Backspace", Edit::DeleteWordBackward, false, "hello big |10-10"},
           Step{"Ctrl+Z", Edit::Undo, false, "hello big world|10-15"},
           Step{"Ctrl+Shift+Z", Edit::Redo, false, "hello big |10-10"},
           Step{"Ctrl+Left", Edit::WordLeft, false, "hello big |6-6"},
           Step{"Ctrl+Shift+Right", Edit::WordRight, true, "hello big |6-9"},
           Step{"Ctrl+Left", Edit::WordLeft, false, "hello big |6-6"},
           Step{"Ctrl+Delete", Edit::DeleteWordForward, false, "hello  |6-6"},
           Step{"Ctrl+Z", Edit::Undo, false, "hello big |6-9"},
           Step{"Ctrl+Y", Edit::Redo, false, "hello  |6-6"},
           Step{"Ctrl+Right", Edit::WordRight, false, "hello  |7-7"},
       }) {
    EXPECT_TRUE(input.editKey(step.edit, step.shift)) << step.key;
    EXPECT_TRUE(answers(*view, state, step.after)) << step.key << ": " << js(*view, state).value_or("");
  }
}

TEST_F(PageFieldsTest, AClickAndTheKeysRightAfterItReachTheFieldWhileThePageIsBusy) {
  web_test::StationHold hold(station, "hold");
  auto view = plainView();
  view->loadHTMLString("<html><body style='margin:20px'><input id=field style='width:300px;height:30px'></body></html>",
                       station.hostUrl("mob") + "form");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  window->layoutIfNeeded();
  auto at = drawnAt(*view, "#field");
  ASSERT_TRUE(at);
  // The page's process waits for the station: the click and the keys reach the engine while it
  // takes nothing.
  ASSERT_EQ(js(*view, web_test::StationHold::busyScript(station.hostUrl("mob") + "hold")), "busy");
  ASSERT_TRUE(waitFor([&] { return hold.asked() > 0; }));
  input.press(*at);
  input.release(*at);
  EXPECT_TRUE(input.text("abcd"));
  EXPECT_TRUE(input.key(WindowInput::Key::Backspace));
  EXPECT_TRUE(input.text("e"));
  hold.release();
  EXPECT_TRUE(answers(*view, "document.activeElement.id + ':' + field.value", "field:abce"))
      << js(*view, "document.activeElement.tagName + ':' + field.value").value_or("");
}

// A page's field looks like a field being edited: clicked, it shows its caret (the page knows it
// has the focus); a double-clicked word is drawn chosen. An input method's composition shows in the
// field as the page's own (the page hears it composing) and its candidates come under the page's
// caret; the chosen words take its place, and a composition given up leaves nothing.
TEST_F(PageFieldsTest, APagesFieldShowsItsCaretSelectionAndAnInputMethodsComposition) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><body style='margin:20px;background:#ffffff'>"
      "<textarea id=content style='width:300px;height:80px;font-size:20px;border:0;outline:none;background:#ffffff;"
      "color:#000000;caret-color:#000000;resize:none'></textarea>"
      "<p id=words style='font-size:24px;margin-top:40px'>欢迎 收看 节目</p><script>"
      "window.heard='';['compositionstart','compositionend'].forEach(function(t){"
      "content.addEventListener(t,function(e){window.heard+=t+':'+e.data+'|'})});</script></body></html>",
      "http://127.0.0.1/compose");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  window->layoutIfNeeded();
  // The field's inside, in the view's points: white until something is drawn there.
  const ui::Rect inside(22, 22, 296, 76);
  ASSERT_TRUE(waitFor([&] { return shareOfColour(*view, inside, 0xffffff) > 0.99; }));

  ASSERT_TRUE(click(*view, "#content"));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement == content && document.hasFocus()"));
  EXPECT_TRUE(waitFor([&] { return shareOfColour(*view, inside, 0xffffff) < 1; })) << "the caret is drawn";

  // The composition, shown in the field as the page's, and the candidates under the caret.
  EXPECT_TRUE(input.compose("zhong", 5));
  ASSERT_TRUE(answers(*view, "content.value", "zhong"));
  const auto field = input.editedField();
  ASSERT_TRUE(field);
  const auto page = view->convertRectToView(view->bounds(), nullptr);
  EXPECT_LT(field->height(), 60) << "the caret's place, not the whole page";
  EXPECT_TRUE(page.contains(ui::Point{field->x(), field->y()}));
  EXPECT_TRUE(input.compose("中国", 2));
  ASSERT_TRUE(answers(*view, "content.value", "中国"));
  EXPECT_TRUE(input.text("中国"));
  ASSERT_TRUE(answers(*view, "content.value + '/' + heard", "中国/compositionstart:|compositionend:中国|"));
  // One given up leaves the field as it was.
  EXPECT_TRUE(input.compose("hao", 3));
  ASSERT_TRUE(answers(*view, "content.value", "中国hao"));
  EXPECT_TRUE(input.compose("", 0));
  EXPECT_TRUE(answers(*view, "content.value", "中国"));

  // A double-clicked word is drawn chosen, in the selection's colour.
  auto words = drawnAt(*view, "#words");
  ASSERT_TRUE(words);
  const auto wordsRect = js(*view,
                            "(function(){var r=words.getBoundingClientRect();return [r.left,r.top,r.width,"
                            "r.height].join(',')})()");
  ASSERT_TRUE(wordsRect);
  double x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(wordsRect->c_str(), "%lf,%lf,%lf,%lf", &x, &y, &w, &h), 4);
  const ui::Rect line(x, y, w, h);
  const double before = shareOfColour(*view, line, 0xffffff);
  const ui::Point first = view->convertPointToView(ui::Point{x + 12, y + h / 2}, nullptr);
  input.press(first, 1);
  input.release(first);
  input.press(first, 2);
  input.release(first);
  ASSERT_TRUE(answers(*view, "String(getSelection())", "欢迎"));
  EXPECT_TRUE(waitFor([&] { return shareOfColour(*view, line, 0xffffff) < before - 0.05; }))
      << "the chosen word is drawn on the selection's colour";
}

// A page's caret blinks in the window as the window's own carets do: its hidden half differs from
// its shown half at the caret alone, and it is shown again at once where typing moved it. Every
// other picture (the shell's, a test's) shows it steady, whatever the blink's phase.
TEST_F(PageFieldsTest, APagesCaretBlinksInTheWindowAndStandsStillInOtherPictures) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><body style='margin:20px;background:#ffffff'>"
      "<input id=f style='width:300px;height:40px;font-size:20px;border:0;outline:none;background:#ffffff;"
      "color:#000000;caret-color:#000000'></body></html>",
      "http://127.0.0.1/blink");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  window->layoutIfNeeded();
  ASSERT_TRUE(click(*view, "#f"));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement == f && document.hasFocus()"));
  ASSERT_TRUE(waitFor([&] { return view->caretHidden() != nullptr; })) << "the caret's hidden half came";

  render::RenderOptions options;
  options.scale = 2;
  const render::ViewRenderer renderer(options);
  // The view drawn as the window draws it (`editing`) or as any other picture is, in a phase.
  auto picture = [&](bool editing, bool shown) {
    render::setShowsTextEditing(editing);
    render::setCaretShown(shown);
    auto pixels = renderer.snapshot(*view).rgba();
    render::setShowsTextEditing(false);
    render::setCaretShown(true);
    return pixels;
  };
  const auto shown = picture(true, true), hidden = picture(true, false);
  EXPECT_EQ(picture(false, false), shown) << "a picture outside the window shows the caret steady";
  EXPECT_EQ(picture(false, true), shown);
  ASSERT_NE(shown, hidden) << "the caret's two halves differ";
  // They differ about the caret's place alone, and the hidden half is the field's white there.
  ASSERT_TRUE(view->pageCaret());
  const ui::Rect caret = view->pageCaret()->insetBy(-3, -3);
  const int width = int(view->bounds().width() * 2);
  int differing = 0;
  for (size_t at = 0; at + 3 < shown.size(); at += 4) {
    if (shown[at] == hidden[at] && shown[at + 1] == hidden[at + 1] && shown[at + 2] == hidden[at + 2]) continue;
    ++differing;
    const ui::Point point{double(at / 4 % size_t(width)) / 2, double(at / 4 / size_t(width)) / 2};
    EXPECT_TRUE(caret.contains(point)) << point.x << "," << point.y;
    EXPECT_GT(hidden[at] + hidden[at + 1] + hidden[at + 2], 3 * 230) << point.x << "," << point.y;
    if (HasFailure()) break;
  }
  EXPECT_GT(differing, 0);

  // Typing moves the caret: it blinks again from its new place, where it is shown at once.
  const ui::Rect before = view->caretHiddenAt();
  const uint64_t changes = view->editingChanges();
  EXPECT_TRUE(input.text("ab"));
  ASSERT_TRUE(answers(*view, "f.value", "ab"));
  EXPECT_TRUE(waitFor([&] { return view->caretHidden() && view->caretHiddenAt().x() > before.x(); }));
  EXPECT_GT(view->editingChanges(), changes) << "the window's blink starts again from the shown half";
}

}  // namespace page_fields_test
