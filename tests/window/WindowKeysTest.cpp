// The window's keys where a person types and reads: Tab goes round the fields of the front pop-up or
// screen that a finger can reach, Home and End scroll outside a field, and the desktop's primary
// selection is what a field has selected and what a middle click pastes.
#include "platform/render/Canvas.h"
#include "platform/render/TextEditing.h"
#include "platform/render/ViewRenderer.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/window/WindowInput.h"
#include "support/UiWorld.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace window_keys_test {

using window::WindowInput;
using Edit = WindowInput::EditKey;

class WindowKeysTest : public UiWorld {
 protected:
  std::shared_ptr<ui::TextField> field(ui::View& parent, double y) {
    auto made = std::make_shared<ui::TextField>(ui::Rect(20, y, 280, 30));
    parent.addSubview(made);
    return made;
  }
  // Which of the fields is being edited ("" for none).
  static std::string edited(const std::vector<std::pair<std::string, ui::TextField*>>& fields) {
    for (const auto& [name, f] : fields)
      if (f->isEditing()) return name;
    return "";
  }
  WindowInput input;
};

struct PopUp : ui::View, ui::ClosesOnBack {
  bool closeOnBack() override {
    removeFromSuperview();
    return true;
  }
};

TEST_F(WindowKeysTest, TabGoesRoundTheFrontPopUpOrScreenAndSkipsFieldsNoTouchReaches) {
  auto screen = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(screen);
  show(nav);
  ui::View& page = *screen->view();
  auto a = field(page, 100);
  auto off = field(page, 150);
  off->setUserInteractionEnabled(false);  // filled from a list, as the editor's category
  auto box = std::make_shared<ui::View>(ui::Rect(0, 190, 320, 50));
  box->setUserInteractionEnabled(false);
  page.addSubview(box);
  auto inOff = field(*box, 5);
  auto d = field(page, 250);
  window->layoutIfNeeded();
  const std::vector<std::pair<std::string, ui::TextField*>> all = {
      {"a", a.get()}, {"off", off.get()}, {"inOff", inOff.get()}, {"d", d.get()}};

  ASSERT_TRUE(a->becomeFirstResponder());
  EXPECT_TRUE(input.editKey(Edit::Tab, false));
  EXPECT_EQ(edited(all), "d") << "fields no touch reaches are passed";
  EXPECT_TRUE(input.editKey(Edit::Tab, false));
  EXPECT_EQ(edited(all), "a");
  EXPECT_TRUE(input.editKey(Edit::Tab, true));
  EXPECT_EQ(edited(all), "d");

  // A pop-up over the screen: Tab goes round its fields only.
  auto popUp = std::make_shared<PopUp>();
  popUp->setFrame(ui::Rect(0, 300, 320, 200));
  window->addSubview(popUp);
  auto p1 = field(*popUp, 20);
  auto p2 = field(*popUp, 60);
  window->layoutIfNeeded();
  const std::vector<std::pair<std::string, ui::TextField*>> withPopUp = {
      {"a", a.get()}, {"d", d.get()}, {"p1", p1.get()}, {"p2", p2.get()}};
  EXPECT_TRUE(input.editKey(Edit::Tab, false));
  EXPECT_EQ(edited(withPopUp), "p1") << "from a field behind, Tab goes into the pop-up";
  for (const char* expected : {"p2", "p1", "p2"}) {
    EXPECT_TRUE(input.editKey(Edit::Tab, false));
    EXPECT_EQ(edited(withPopUp), expected);
  }
  EXPECT_TRUE(input.editKey(Edit::Tab, true));
  EXPECT_EQ(edited(withPopUp), "p1");
  // Its only field keeps the caret, and what is typed after Tab goes on into it.
  p2->removeFromSuperview();
  EXPECT_TRUE(input.text("abc"));
  input.editKey(Edit::Tab, false);
  input.editKey(Edit::Tab, true);
  EXPECT_TRUE(input.text("def"));
  EXPECT_EQ(p1->text(), "abcdef");
  EXPECT_EQ(a->text(), "");
  EXPECT_EQ(d->text(), "");
}

TEST_F(WindowKeysTest, HomeAndEndScrollOutsideAFieldAndMoveTheCaretInOne) {
  auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 300, 320, 300));
  list->setContentSize({320, 2000});
  window->addSubview(list);
  auto text = field(*window, 100);
  window->layoutIfNeeded();
  using Scroll = WindowInput::ScrollKey;
  EXPECT_TRUE(input.scrollKey(Scroll::Bottom, {160, 400}));
  EXPECT_EQ(list->contentOffset().y, 2000 - 300);
  EXPECT_FALSE(input.scrollKey(Scroll::Bottom, {160, 400})) << "already at the end";
  EXPECT_TRUE(input.scrollKey(Scroll::Top, {160, 400}));
  EXPECT_EQ(list->contentOffset().y, 0);
  EXPECT_FALSE(input.editKey(Edit::End, false)) << "no field is edited: the window scrolls instead";

  ASSERT_TRUE(text->becomeFirstResponder());
  input.text("abc");
  EXPECT_TRUE(input.editKey(Edit::Home, false));
  EXPECT_EQ(text->selectedRange().location, 0u);
}

TEST_F(WindowKeysTest, TheSelectionIsThePrimarySelectionAndAMiddleClickPastesAtThePointer) {
  auto first = field(*window, 100);
  auto second = field(*window, 200);
  auto secret = field(*window, 300);
  secret->setSecureTextEntry(true);
  window->layoutIfNeeded();

  EXPECT_FALSE(input.selectionForPrimary()) << "nothing is edited";
  ASSERT_TRUE(first->becomeFirstResponder());
  input.text("hello world");
  EXPECT_FALSE(input.selectionForPrimary()) << "a caret selects nothing";
  input.editKey(Edit::Left, true);
  input.editKey(Edit::Left, true);
  EXPECT_EQ(input.selectionForPrimary(), "ld");
  ASSERT_TRUE(secret->becomeFirstResponder());
  input.text("pass");
  input.editKey(Edit::SelectAll, false);
  EXPECT_FALSE(input.selectionForPrimary()) << "a password is never given away";

  // A middle click on another field begins editing it and puts the text at the pointer (its start
  // here), as X11 programs paste.
  EXPECT_TRUE(input.pasteAt({second->frame().x() + 1, second->frame().midY()}, "ld"));
  EXPECT_TRUE(second->isEditing());
  EXPECT_EQ(second->text(), "ld");
  EXPECT_TRUE(input.pasteAt({second->frame().x() + 1, second->frame().midY()}, "wor"));
  EXPECT_EQ(second->text(), "world");
  EXPECT_FALSE(input.pasteAt({160, 600}, "x")) << "no field under the pointer";
  EXPECT_EQ(second->text(), "world");
}

// An alert that only tells (好的) closes by the shell's back, Alt+Left, Escape and Return. A question
// with a cancel and a confirming button (取消 / 确定) is cancelled by back and Escape and confirmed by
// Return, the button drawn bold, as a desktop's default button; a choice with no cancel button
// waits for a button. Return never reaches the field behind an alert.
TEST_F(WindowKeysTest, BackAndEscapeCancelAnAlertAndReturnPressesItsDefaultButton) {
  struct Told : ui::AlertViewDelegate {
    std::vector<int64_t> clicked;
    void alertViewClickedButtonAtIndex(ui::AlertView&, int64_t index) override { clicked.push_back(index); }
  };
  auto screen = std::make_shared<ui::ViewController>();
  show(std::make_shared<ui::NavigationController>(screen));
  auto behind = field(*screen->view(), 100);
  struct Returns : ui::TextFieldDelegate {
    bool returned = false;
    bool textFieldShouldReturn(ui::TextField&) override { return returned = true; }
  };
  auto returns = std::make_shared<Returns>();
  behind->setDelegate(returns);
  ASSERT_TRUE(behind->becomeFirstResponder());
  std::ostringstream out;
  shell::Shell shell{out};
  shell.setPrintAfterEachCommandForTesting(false);
  struct Alert {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
  };
  const Alert told{std::nullopt, {"好的"}}, question{"取消", {"确定"}}, choice{std::nullopt, {"拍照", "相册"}},
      stacked{"取消", {"拍照", "相册"}};
  struct Road {
    const char* name;
    std::function<void()> press;
    // The button each alert's road presses; -1 where the alert stays up.
    int64_t onTold, onQuestion, onChoice, onStacked;
  };
  const std::vector<Road> roads = {{"the shell's back", [&] { shell.execute("back"); }, 0, 0, -1, 0},
                                   {"Escape", [&] { input.key(WindowInput::Key::Escape); }, 0, 0, -1, 0},
                                   {"Alt+Left", [&] { input.key(WindowInput::Key::Back); }, 0, 0, -1, 0},
                                   {"Return", [&] { input.key(WindowInput::Key::Return); }, 0, 1, -1, 0}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    for (const auto& [alertOf, expected] : std::vector<std::pair<Alert, int64_t>>{
             {told, road.onTold}, {question, road.onQuestion}, {choice, road.onChoice}, {stacked, road.onStacked}}) {
      SCOPED_TRACE(alertOf.others.front() + " of " + std::to_string(alertOf.others.size()));
      auto delegate = std::make_shared<Told>();
      auto alert = ui::AlertView::make("是否拨打96110文明热线？", "", delegate, alertOf.cancel, alertOf.others);
      alert->show();
      driver.wait(1);
      road.press();
      driver.wait(1);
      if (expected < 0) {
        EXPECT_TRUE(alert->isVisible());
        EXPECT_TRUE(delegate->clicked.empty());
        alert->dismissWithClickedButtonIndex(0, false);
        driver.wait(1);
      } else {
        EXPECT_FALSE(alert->isVisible());
        EXPECT_EQ(delegate->clicked, std::vector<int64_t>{expected});
      }
    }
  }
  EXPECT_FALSE(returns->returned) << "Return goes to the alert, not to the field behind it";
  // A sheet of choices goes by its cancel button on Escape as on Alt+Left.
  struct Chose : ui::ActionSheetDelegate {
    std::vector<int64_t> clicked;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int64_t index) override { clicked.push_back(index); }
  };
  for (auto key : {WindowInput::Key::Escape, WindowInput::Key::Back}) {
    auto chose = std::make_shared<Chose>();
    auto sheet =
        std::make_shared<ui::ActionSheet>("", chose, "取消", std::nullopt, std::vector<std::string>{"拍照", "相册"});
    sheet->showInView(screen->view());
    driver.wait(1);
    EXPECT_TRUE(input.key(key));
    driver.wait(1);
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    EXPECT_EQ(chose->clicked, std::vector<int64_t>{sheet->cancelButtonIndex()});
  }
}

// A selection grown leftwards (Shift+Left, Shift+Home, a drag from right to left) is drawn as one
// grown rightwards is: the window's picture shows its highlight behind the selected letters alone.
TEST_F(WindowKeysTest, ASelectionGrownLeftwardsIsDrawnBehindTheSelectedLetters) {
  // Drawn as the desktop window draws the screen: with the selection of the field being edited,
  // here in the blinking caret's hidden phase (its edges would blend into the selection's tint).
  struct AsTheWindowDraws {
    AsTheWindowDraws() {
      render::setShowsTextEditing(true);
      render::setCaretShown(false);
    }
    ~AsTheWindowDraws() {
      render::setShowsTextEditing(false);
      render::setCaretShown(true);
    }
  } asTheWindowDraws;
  auto text = field(*window, 100);
  text->setBackgroundColor(ui::Color::white());
  window->layoutIfNeeded();
  ASSERT_TRUE(text->becomeFirstResponder());
  input.text("hello world");
  const ui::Rect box = text->frame();
  // The columns of the field (in points) where the picture shows the selection's tint: blue laid
  // thinly over white, neither the caret's solid blue nor the letters' grey.
  struct Drawn {
    int pixels = 0;
    double left = 1e9, right = -1;
  };
  auto drawn = [&] {
    window->layoutIfNeeded();
    const render::Canvas picture = render::ViewRenderer().renderApplication();
    Drawn found;
    const double step = 1 / picture.scale();
    for (double y = box.y(); y < box.maxY(); y += step)
      for (double x = box.x(); x < box.maxX(); x += step) {
        const render::Color c = picture.pixelAtPointForTesting(x, y);
        if (c.red8() > 150 && c.red8() < 225 && c.blue8() > 235 && c.blue8() - c.red8() > 30) {
          ++found.pixels;
          found.left = std::min(found.left, x);
          found.right = std::max(found.right, x);
        }
      }
    return found;
  };
  ASSERT_EQ(drawn().pixels, 0) << "nothing selected, nothing drawn";
  // Rightwards first: what every way must draw.
  input.editKey(Edit::Home, false);
  input.editKey(Edit::End, true);
  ASSERT_EQ(text->selectedText(), "hello world");
  const Drawn all = drawn();
  ASSERT_GT(all.pixels, 100);

  struct Way {
    const char* name;
    std::function<void()> select;
    std::string selected;
    bool wholeLine;
  };
  const std::vector<Way> ways = {
      {"Shift+Home", [&] { input.editKey(Edit::Home, true); }, "hello world", true},
      {"Shift+Left",
       [&] {
         for (int i = 0; i < 5; ++i) input.editKey(Edit::Left, true);
       },
       "world", false},
      {"a drag from right to left",
       [&] {
         const double y = box.midY();
         input.press({all.right + 20, y});
         for (int i = 1; i <= 8; ++i) {
           loop.advance(0.03);
           input.move({all.right + 20 - (all.right + 20 - box.x() - 1) * i / 8, y});
         }
         input.release({box.x() + 1, y});
       },
       "hello world", true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    input.editKey(Edit::End, false);
    ASSERT_EQ(drawn().pixels, 0) << "the caret alone";
    way.select();
    ASSERT_EQ(text->selectedText(), way.selected);
    EXPECT_EQ(text->selectedRange().location + text->selectedRange().length, 11u);
    const Drawn seen = drawn();
    EXPECT_GT(seen.pixels, 40) << "the selection is drawn";
    EXPECT_NEAR(seen.right, all.right, 1) << "up to its end";
    if (way.wholeLine)
      EXPECT_NEAR(seen.left, all.left, 1);
    else
      EXPECT_GT(seen.left, all.left + 20) << "behind the selected letters alone";
  }
}

// The keys and clicks of a Linux text field: words by Ctrl+arrows and Ctrl+Backspace/Delete, undo
// and redo of what was typed, a double click for a word and a triple click for the line.
TEST_F(WindowKeysTest, WordsUndoAndClicksWorkAsInADesktopField) {
  auto text = field(*window, 100);
  window->layoutIfNeeded();
  ASSERT_TRUE(text->becomeFirstResponder());
  input.text("hello world, foo");
  EXPECT_TRUE(input.editKey(Edit::DeleteWordBackward, false));
  EXPECT_EQ(text->text(), "hello world, ");
  EXPECT_TRUE(input.editKey(Edit::Undo, false));
  EXPECT_EQ(text->text(), "hello world, foo");
  EXPECT_TRUE(input.editKey(Edit::Redo, false));
  EXPECT_EQ(text->text(), "hello world, ");
  // Typing is undone a word at a time, and no further than the text set from outside.
  input.text("bar baz");
  EXPECT_TRUE(input.editKey(Edit::Undo, false));
  EXPECT_EQ(text->text(), "hello world, bar");
  EXPECT_TRUE(input.editKey(Edit::Undo, false));
  EXPECT_EQ(text->text(), "hello world, ");
  EXPECT_TRUE(input.editKey(Edit::Redo, false));
  EXPECT_TRUE(input.editKey(Edit::Redo, false));
  EXPECT_EQ(text->text(), "hello world, bar baz");
  EXPECT_FALSE(input.editKey(Edit::Redo, false));

  // Ctrl+Left to the start of the word before, Ctrl+Right to the end of the word after; marks and
  // spaces lie between words.
  input.editKey(Edit::WordLeft, false);
  input.editKey(Edit::WordLeft, false);
  input.text("big ");
  EXPECT_EQ(text->text(), "hello world, big bar baz");
  input.editKey(Edit::WordLeft, false);
  input.editKey(Edit::WordLeft, false);
  EXPECT_EQ(text->selectedRange().location, 6u);
  input.editKey(Edit::WordRight, true);
  EXPECT_EQ(text->selectedText(), "world");
  input.editKey(Edit::WordRight, false);
  EXPECT_TRUE(input.editKey(Edit::DeleteWordForward, false));
  EXPECT_EQ(text->text(), "hello world, big baz");
  // A run of Han characters is a word, the full-width comma lies between.
  text->setText("今晚在滨江，拍到灯光");
  EXPECT_FALSE(input.editKey(Edit::Undo, false)) << "a text set from outside is where undo stops";
  input.editKey(Edit::WordLeft, false);
  EXPECT_EQ(text->selectedRange().location, 6u);
  input.editKey(Edit::DeleteWordBackward, false);
  EXPECT_EQ(text->text(), "拍到灯光");

  // A double click selects the word under the pointer, a triple click the line.
  text->setText("hello world");
  const ui::Point onHello{text->frame().x() + 8, text->frame().midY()};
  input.press(onHello, 1);
  input.release(onHello);
  input.press(onHello, 2);
  input.release(onHello);
  EXPECT_EQ(text->selectedText(), "hello");
  input.press(onHello, 3);
  input.release(onHello);
  EXPECT_EQ(text->selectedText(), "hello world");
  // A drag after a double click grows the selection from the word.
  input.press(onHello, 2);
  input.move({text->frame().maxX() - 2, text->frame().midY()});
  input.release({text->frame().maxX() - 2, text->frame().midY()});
  EXPECT_EQ(text->selectedText(), "hello world");
}

}  // namespace window_keys_test
