/*
 * Exercises controls, gesture recognisers, text entry, the keyboard and the application object by
 * feeding them synthetic input and comparing what they report with an expected sequence. A test
 * builds a UiSandbox, puts views in its window, acts through sandbox.driver or straight on the
 * object, and collects results in local recorders hung on as targets, delegates or observers.
 * Waits go through sandbox.advance, so delayed results appear at known moments. The notification
 * centre, pasteboard, keyboard and application are shared objects that outlive a test's locals, so
 * the tests that hand the first two lambdas over local variables detach them at the end.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextInput.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace ui;
using testing_support::UiSandbox;

namespace {
// Keeps short event names in order of arrival. The handlers hold a pointer to this object, so it
// must stay alive and in place while a watched control can still send events.
struct Events {
  std::vector<std::string> seen;
  // Registers one target per event, because a handler gets the control and the event but not the
  // mask that fired it; the captured name tells them apart. The name points at a string literal,
  // so it outlives the temporary table.
  void watch(Control& c) {
    struct E {
      unsigned mask;
      const char* name;
    };
    for (auto e : std::vector<E>{{ControlEventTouchDown, "down"},
                                 {ControlEventTouchUpInside, "up-inside"},
                                 {ControlEventTouchUpOutside, "up-outside"},
                                 {ControlEventTouchCancel, "cancel"},
                                 {ControlEventValueChanged, "changed"}})
      c.addTarget(
          this, [this, name = e.name](Control*, const Event*) { seen.push_back(name); }, e.mask);
  }
};
}  // namespace

// Covers four outcomes of a touch on one button: a plain tap, a lift outside, a disabled control
// and a covered one. The list is emptied between parts so that an earlier part cannot satisfy a
// later check.
TEST(Driver, TappedButtonRunsItsActionAndCoveredOneDoesNot) {
  UiSandbox sandbox;
  auto button = std::make_shared<Button>(Rect(20, 100, 100, 44));
  button->setTitle("确定", ControlStateNormal);
  Events events;
  events.watch(*button);
  sandbox.window->addSubview(button);

  // The driver finds the button by its title, and the result says whether the tap reached it.
  EXPECT_TRUE(sandbox.driver.tap("确定"));
  EXPECT_EQ(events.seen, (std::vector<std::string>{"down", "up-inside"}));
  EXPECT_FALSE(button->isHighlighted());

  // A finger that strays more than 70 pt before lifting ends outside.
  events.seen.clear();
  // The centre of the button: 20 + 100 / 2 = 70 and 100 + 44 / 2 = 122.
  sandbox.driver.touchDown({70, 122});
  // The button ends at y = 144, so 300 is 156 points below it, well past the 70 allowed.
  sandbox.driver.touchMove({70, 300});
  sandbox.driver.touchUp({70, 300});
  EXPECT_EQ(events.seen, (std::vector<std::string>{"down", "up-outside"}));

  events.seen.clear();
  // The result of the next tap is left unchecked; what counts is that a disabled control sends no
  // events, not even "down".
  button->setEnabled(false);
  sandbox.driver.tap(button.get());
  EXPECT_TRUE(events.seen.empty());
  // Enabled again so that the silence in the next part can come from the overlay alone.
  button->setEnabled(true);

  // An overlay above the button takes the finger.
  auto cover = std::make_shared<View>(sandbox.window->bounds());
  // Added after the button and as large as the window, so it lies in front at the button's centre.
  sandbox.window->addSubview(cover);
  EXPECT_FALSE(sandbox.driver.tap(button.get()));
  EXPECT_TRUE(events.seen.empty());
  EXPECT_FALSE(sandbox.driver.tap("没有这个"));
}

// An alert reports the click first and the dismissal second, with the same index, and shown alerts
// form a stack that hides the window from taps.
TEST(Driver, AlertChoiceReachesTheDelegateWithItsIndex) {
  UiSandbox sandbox;
  // Both callbacks write to one list, so their relative order is checked as well as their
  // arguments.
  struct Recorder : AlertViewDelegate {
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(AlertView& a, int64_t i) override {
      calls.push_back("clicked " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& a, int64_t i) override {
      // The suffix appears only if the alert is still up when the dismissal is reported. The
      // expected "dismissed 1 tag 7" has none, so the alert must already count as hidden by then.
      calls.push_back("dismissed " + std::to_string(i) + " tag " + std::to_string(a.tag()) +
                      (a.isVisible() ? " visible" : ""));
    }
  };
  auto recorder = std::make_shared<Recorder>();
  // The cancel title takes index 0, which moves the other button to index 1.
  auto alert = AlertView::make("温馨提示", "你的账号已在其他设备上登录", recorder, "退出", {"重新登录"});
  alert->setTag(7);
  alert->show();
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_TRUE(sandbox.driver.isShowing("你的账号已在其他设备上登录"));
  EXPECT_TRUE(sandbox.driver.tapAlertButton(1));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked 1", "dismissed 1 tag 7"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(sandbox.driver.alert(), nullptr);

  // Stacked alerts: the latest is in front; tapping a title finds it there.
  auto first = AlertView::make("A", "", nullptr, std::nullopt, {"一"});
  // With no cancel title the other titles count from 0, so the second of them is index 1.
  auto second = AlertView::make("B", "", recorder, std::nullopt, {"二", "三"});
  first->show();
  second->show();
  // Compares the shared pointers, so it must be the very same alert and not one with equal text.
  EXPECT_EQ(sandbox.driver.alert(), second);
  auto beneath = std::make_shared<Button>(Rect(0, 100, 100, 40));
  beneath->setTitle("下面", ControlStateNormal);
  int beneathTaps = 0;
  beneath->addTarget(
      nullptr, [&](Control*, const Event*) { ++beneathTaps; }, ControlEventTouchUpInside);
  // Joins the window after both alerts are shown, yet still lies beneath them: modality does not
  // depend on the order of adding.
  sandbox.window->addSubview(beneath);
  EXPECT_FALSE(sandbox.driver.tap("下面"));  // alerts are modal
  EXPECT_EQ(beneathTaps, 0);
  EXPECT_TRUE(sandbox.driver.tap("三"));
  // Only the last entry is compared because the recorder still holds the calls of the first alert.
  // The tag is 0 since none was set on this one.
  EXPECT_EQ(recorder->calls.back(), "dismissed 1 tag 0");
  // Dismissing the front alert takes just that one off the stack and uncovers the one shown before
  // it.
  EXPECT_EQ(sandbox.driver.alert(), first);
}

// A sheet numbers its buttons the other way round from an alert: the two plain titles get 0 and 1
// and the cancel button follows at 2, although its title is passed earlier.
TEST(Driver, ActionSheetPutsCancelLast) {
  UiSandbox sandbox;
  struct Recorder : ActionSheetDelegate {
    // Starts at -1, which is no button's index, so a callback that never came cannot pass for a
    // choice of button 0.
    int64_t chosen = -1;
    void actionSheetClickedButtonAtIndex(ActionSheet&, int64_t i) override { chosen = i; }
  };
  auto recorder = std::make_shared<Recorder>();
  auto sheet = std::make_shared<ActionSheet>("", recorder, "取消", std::nullopt,
                                             std::vector<std::string>{"拍照", "从相册中选择"});
  sheet->showInView(sandbox.window.get());
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  EXPECT_TRUE(sandbox.driver.tapSheetButton("从相册中选择"));
  EXPECT_EQ(recorder->chosen, 1);
}

// The recogniser sits on the backdrop, so a touch on the box inside it would count too; the
// delegate is what keeps such a touch out.
TEST(Gestures, TapRecogniserAsksWhetherToReceiveTheTouch) {
  UiSandbox sandbox;
  auto backdrop = std::make_shared<View>(sandbox.window->bounds());
  auto box = std::make_shared<View>(Rect(50, 200, 200, 200));
  backdrop->addSubview(box);
  sandbox.window->addSubview(backdrop);
  struct OnlyBackdrop : GestureRecognizerDelegate {
    View* backdrop = nullptr;
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& t) override {
      // The touch remembers the view that was hit, not the one carrying the recogniser. In the box
      // that is the box, so the comparison fails; on bare backdrop it holds. A view that has gone
      // locks to null and is refused as well.
      return t.view.lock().get() == backdrop;
    }
  };
  auto filter = std::make_shared<OnlyBackdrop>();
  // A raw pointer used only for comparison; it must be set before the first touch, or no touch on
  // the backdrop would match.
  filter->backdrop = backdrop.get();
  int closes = 0;
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addTarget(nullptr, [&](GestureRecognizer& g) {
    ++closes;
    // A tap has no drawn-out course: its action runs with the state already at Ended.
    EXPECT_EQ(g.state(), GestureState::Ended);
  });
  tap->setDelegate(filter);
  backdrop->addGestureRecognizer(tap);
  sandbox.driver.tap(box.get());
  EXPECT_EQ(closes, 0);  // a tap inside the box does not close
  // The box spans x 50 to 250 and y 200 to 400, so (10, 10) hits the backdrop itself.
  sandbox.driver.tapAt({10, 10});
  EXPECT_EQ(closes, 1);
}

// A recogniser on an ancestor must not take a tap meant for a button within it, while a tap
// elsewhere on that ancestor still counts.
TEST(Gestures, ButtonKeepsItsTapFromTheScreensTapRecogniser) {
  UiSandbox sandbox;
  auto screen = std::make_shared<View>(sandbox.window->bounds());
  auto button = std::make_shared<Button>(Rect(10, 100, 80, 40));
  Events events;
  events.watch(*button);
  screen->addSubview(button);
  sandbox.window->addSubview(screen);
  int screenTaps = 0;
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addTarget(nullptr, [&](GestureRecognizer&) { ++screenTaps; });
  screen->addGestureRecognizer(tap);
  sandbox.driver.tap(button.get());
  EXPECT_EQ(screenTaps, 0);
  // The button must finish its own tap too; without this check, a touch lost to both sides would
  // pass.
  EXPECT_EQ(events.seen.back(), "up-inside");
  // Well clear of the button, which ends at (90, 140), so the screen itself is hit and the
  // recogniser is shown to work.
  sandbox.driver.tapAt({300, 500});
  EXPECT_EQ(screenTaps, 1);
}

// Follows one drag from Began to Ended, then checks a touch that never moves and one that is taken
// away.
TEST(Gestures, PanStatesLocationsAndTranslation) {
  UiSandbox sandbox;
  auto surface = std::make_shared<View>(sandbox.window->bounds());
  sandbox.window->addSubview(surface);
  auto pan = std::make_shared<PanGestureRecognizer>();
  std::vector<std::pair<GestureState, double>> seen;
  pan->addTarget(nullptr, [&](GestureRecognizer& g) {
    // The cast holds because this handler is attached to the pan recogniser alone.
    seen.emplace_back(g.state(), static_cast<PanGestureRecognizer&>(g).translationInView(nullptr).x);
  });
  surface->addGestureRecognizer(pan);
  // 120 points in 4 steps makes 30 a step, whole numbers that doubles hold exactly, so the pairs
  // below can be compared with plain equality.
  ASSERT_TRUE(sandbox.driver.pan(Point{50, 300}, 120, 0, 4));
  // Stops the test here if too few reports came, because the lines below read the front, the
  // second and the last entry.
  ASSERT_GE(seen.size(), 3u);
  // The drag begins with a translation of 0 and the next report is one full step of 30, so the
  // first step is not lost from the total.
  EXPECT_EQ(seen.front(), std::make_pair(GestureState::Began, 0.0));
  EXPECT_EQ(seen[1], std::make_pair(GestureState::Changed, 30.0));
  EXPECT_EQ(seen.back(), std::make_pair(GestureState::Ended, 120.0));
  // The finger ends at 50 + 120 = 170 with y unchanged.
  EXPECT_EQ(pan->locationInView(nullptr), (Point{170, 300}));
  // A tap is no pan.
  seen.clear();
  sandbox.driver.tapAt({50, 300});
  EXPECT_TRUE(seen.empty());
  // A finger taken away cancels.
  sandbox.driver.touchDown({10, 10});
  // Ten points are enough for the pan to have begun; a pan that had not begun would have nothing
  // to cancel and the list would stay empty.
  sandbox.driver.touchMove({20, 10});
  sandbox.driver.touchCancel();
  EXPECT_EQ(seen.back().first, GestureState::Cancelled);
}

// Puts four recognisers on one view and checks that an input fires just the one it fits. The
// handlers share a list, so an extra recogniser firing shows up as an extra entry.
TEST(Gestures, LongPressSwipeAndDoubleTap) {
  UiSandbox sandbox;
  auto surface = std::make_shared<View>(sandbox.window->bounds());
  sandbox.window->addSubview(surface);
  std::vector<std::string> seen;
  auto press = std::make_shared<LongPressGestureRecognizer>();
  press->addTarget(
      nullptr, [&](GestureRecognizer& g) { seen.push_back("press " + std::to_string(static_cast<int>(g.state()))); });
  auto swipe = std::make_shared<SwipeGestureRecognizer>();
  swipe->setDirection(SwipeLeft);
  swipe->addTarget(nullptr, [&](GestureRecognizer&) { seen.push_back("swipe"); });
  auto single = std::make_shared<TapGestureRecognizer>();
  single->addTarget(nullptr, [&](GestureRecognizer&) { seen.push_back("single"); });
  auto twice = std::make_shared<TapGestureRecognizer>();
  twice->setNumberOfTapsRequired(2);
  twice->addTarget(nullptr, [&](GestureRecognizer&) { seen.push_back("double"); });
  // Makes the single tap wait for the double tap to fail. Without it the first tap of a pair would
  // fire "single" before the second arrived.
  single->requireGestureRecognizerToFail(twice);
  for (auto& g : std::vector<std::shared_ptr<GestureRecognizer>>{press, swipe, single, twice})
    surface->addGestureRecognizer(g);

  // The press reports twice, with the state numbers 1 and 3, and lifting the finger afterwards
  // adds no "single".
  sandbox.driver.longPress(surface.get(), 0.6);
  EXPECT_EQ(seen, (std::vector<std::string>{"press 1", "press 3"}));
  seen.clear();
  sandbox.driver.swipe(surface.get(), SwipeLeft);
  EXPECT_EQ(seen, (std::vector<std::string>{"swipe"}));
  seen.clear();
  sandbox.driver.tap(surface.get(), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"double"}));
  // Lets a second pass to show that the held-back single tap was dropped by the double tap and
  // does not arrive late.
  sandbox.advance(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"double"}));
  // A single tap waits until the double tap has given up.
  seen.clear();
  sandbox.driver.tap(surface.get());
  EXPECT_TRUE(seen.empty());
  // Moves the clock by just the waiting time between taps, after which the double tap fails and
  // the single tap is let through.
  sandbox.advance(TapGestureRecognizer::kMultiTapInterval);
  EXPECT_EQ(seen, (std::vector<std::string>{"single"}));
}

// Typed text is offered to the delegate one character at a time, and a refused character leaves
// both text and caret as they were.
TEST(TextInput, TypingGoesThroughTheDelegate) {
  UiSandbox sandbox;
  auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  field->setPlaceholder("手机号");
  struct DigitsOnly : TextFieldDelegate {
    std::vector<size_t> locations;
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange r, const std::string& s) override {
      // Noted before the verdict, so refused characters are in the list too.
      locations.push_back(r.location);
      // An empty replacement is a deletion and must pass, or nothing could be erased. It is tested
      // first, which also keeps s[0] off an empty string.
      return s.empty() || (s[0] >= '0' && s[0] <= '9');
    }
  };
  auto digits = std::make_shared<DigitsOnly>();
  field->setDelegate(digits);
  sandbox.window->addSubview(field);
  EXPECT_FALSE(sandbox.driver.type("1"));  // nothing is first responder yet
  // The field is found by its placeholder and gains focus on the way, since plain typing had just
  // failed for want of it. "1" goes in at 0, "a" is refused at 1, and "3" is then offered at 1
  // again, hence the locations 0, 1, 1.
  EXPECT_TRUE(sandbox.driver.typeInto(sandbox.driver.find("手机号"), "1a3"));
  EXPECT_EQ(field->text(), "13");
  EXPECT_EQ(digits->locations, (std::vector<size_t>{0, 1, 1}));
  // Comes after the check of the locations, as a deletion would also ask the delegate.
  field->deleteBackward();
  EXPECT_EQ(field->text(), "1");
  sandbox.window->endEditing(true);
  EXPECT_FALSE(field->isFirstResponder());
}

// The caret and the selection as a person moves them: text goes where the caret is, a character
// outside the basic plane is one step, and the delegate sees the range the change replaces.
TEST(TextInput, TheCaretAndTheSelectionDecideWhereTextGoes) {
  UiSandbox sandbox;
  auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  // Accepts everything and keeps location and length, so the list shows exactly which changes were
  // put to the delegate.
  struct Ranges : TextFieldDelegate {
    std::vector<std::pair<size_t, size_t>> seen;
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange r, const std::string&) override {
      seen.emplace_back(r.location, r.length);
      return true;
    }
  };
  auto ranges = std::make_shared<Ranges>();
  field->setDelegate(ranges);
  sandbox.window->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  using Move = TextInput::CaretMove;
  // One action and the state expected after it. Steps run in order on the same field, so a step
  // inserted or removed in the middle changes what the later ones start from.
  struct Step {
    std::function<void()> act;
    const char* text;
    // Counted in UTF-16 units, not bytes or characters: in "a😀中b" the emoji takes two and the
    // others one each, which puts the end at 5.
    size_t location, length;  // the selection after
  };
  // Extending moves one end while the other stays put. From the caret at 4, Left gives 3 to 4 and
  // the next Left jumps the emoji to give 1 to 4, a length of 3; Right then goes back to 3 to 4.
  // Typing X replaces that one unit and leaves the caret behind it at 4.
  const std::vector<Step> steps = {
      {[&] { field->insertText("a😀中b"); }, "a😀中b", 5, 0},
      {[&] { field->moveCaret(Move::Left, false); }, "a😀中b", 4, 0},
      {[&] { field->moveCaret(Move::Left, true); }, "a😀中b", 3, 1},
      {[&] { field->moveCaret(Move::Left, true); }, "a😀中b", 1, 3},  // the pair is one step
      {[&] { field->moveCaret(Move::Right, true); }, "a😀中b", 3, 1},
      {[&] { field->insertText("X"); }, "a😀Xb", 4, 0},  // typing replaces the selection
      {[&] { field->moveCaret(Move::LineStart, false); }, "a😀Xb", 0, 0},
      {[&] { field->deleteBackward(); }, "a😀Xb", 0, 0},
      {[&] { field->deleteForward(); }, "😀Xb", 0, 0},
      {[&] { field->moveCaret(Move::LineEnd, true); }, "😀Xb", 0, 4},
      {[&] { field->moveCaret(Move::Right, false); }, "😀Xb", 4, 0},  // a selection collapses to its end
      {[&] { field->placeCaret(2); }, "😀Xb", 2, 0},
      {[&] { field->placeCaret(3, true); }, "😀Xb", 2, 1},
      {[&] { field->deleteBackward(); }, "😀b", 2, 0},
      {[&] { field->setText("new"); }, "new", 3, 0},  // a text set from outside: the caret at its end
      {[&] {
         // Both ends of 9 to 13 lie beyond the three units of "new", so the range shrinks to an
         // empty one at 3.
         field->setSelectedRange({9, 4});
       },
       "new", 3, 0},  // never past the text
  };
  // The step number goes into the message because the checks are shared; one failing step often
  // makes the following ones fail, so look at the first.
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].act();
    EXPECT_EQ(field->text(), steps[i].text) << "step " << i;
    EXPECT_EQ(field->selectedRange().location, steps[i].location) << "step " << i;
    EXPECT_EQ(field->selectedRange().length, steps[i].length) << "step " << i;
  }
  // Typed characters, the replaced selection, the deleted pair's two units, the forward delete.
  EXPECT_EQ(ranges->seen,
            (std::vector<std::pair<size_t, size_t>>{{0, 0}, {1, 0}, {3, 0}, {4, 0}, {3, 1}, {0, 1}, {2, 1}}));
}

// Copy, cut and paste go through the general pasteboard (the system's clipboard in the window);
// lines of a text view are walked by Up and Down; a password gives nothing away.
TEST(TextInput, ClipboardAndLinesAndComposition) {
  UiSandbox sandbox;
  auto view = std::make_shared<TextView>(Rect(10, 100, 200, 80));
  sandbox.window->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  // Stands for the system clipboard. The lambdas below refer to it, so the pasteboard must let go
  // of them before this string is destroyed.
  std::string clipboard;
  Pasteboard::generalPasteboard().setSystem(
      {[&]() -> std::optional<std::string> { return clipboard; }, [&](const std::string& text) { clipboard = text; }});
  // The caret ends behind "second", at column 6, and that column is what Up carries to the first
  // line.
  view->insertText("first line\nsecond");
  using Move = TextInput::CaretMove;
  view->moveCaret(Move::Up, false);  // column 6 of the first line
  EXPECT_EQ(view->selectedRange().location, 6u);
  // Extends from 6 to the end of the line at 10 and stops before the line break, which leaves
  // "line" selected.
  view->moveCaret(Move::LineEnd, true);
  EXPECT_EQ(view->selectedText(), "line");
  EXPECT_TRUE(view->cut());
  EXPECT_EQ(clipboard, "line");
  EXPECT_EQ(view->text(), "first \nsecond");
  // The cut left the caret at column 6 of "first ", so Down lands at column 6 of "second", already
  // its end; LineEnd then makes that sure.
  view->moveCaret(Move::Down, false);
  view->moveCaret(Move::LineEnd, false);
  clipboard = "剪贴板";  // copied by another program
  // The new value was put straight into the string, so paste must read the system clipboard at
  // that moment and not reuse what was cut earlier.
  EXPECT_TRUE(view->paste());
  EXPECT_EQ(view->text(), "first \nsecond剪贴板");
  view->selectAll();
  EXPECT_TRUE(view->copy());
  EXPECT_EQ(clipboard, "first \nsecond剪贴板");

  // The composition shows at the caret and is not text until committed.
  view->moveCaret(Move::Right, false);
  // The selection made by selectAll was collapsed to its end just before, so the composition
  // starts behind the text instead of on top of a selection.
  view->setMarkedText("zhong", 5);
  EXPECT_EQ(view->markedText(), "zhong");
  EXPECT_EQ(view->text(), "first \nsecond剪贴板");
  // Committing replaces the composition: the marked letters vanish and just the inserted character
  // joins the text.
  view->insertText("中");
  EXPECT_TRUE(view->markedText().empty());
  EXPECT_EQ(view->text(), "first \nsecond剪贴板中");

  auto password = std::make_shared<TextField>(Rect(10, 200, 200, 30));
  password->setSecureTextEntry(true);
  sandbox.window->addSubview(password);
  ASSERT_TRUE(password->becomeFirstResponder());
  password->insertText("secret");
  // Selects the text first, so the refusals below come from the secure entry and not from an empty
  // selection.
  password->selectAll();
  EXPECT_FALSE(password->copy());
  EXPECT_FALSE(password->cut());
  EXPECT_EQ(clipboard, "first \nsecond剪贴板");
  // A refused cut must also leave the text in place, not just the clipboard.
  EXPECT_EQ(password->text(), "secret");
  // Drops the two lambdas, which refer to the local clipboard string, before that string goes out
  // of scope.
  Pasteboard::generalPasteboard().setSystem({});
}

TEST(Controls, SwitchSliderPageControl) {
  UiSandbox sandbox;
  auto toggle = std::make_shared<Switch>();
  toggle->setFrame(Rect(10, 100, 51, 31));
  Events events;
  events.watch(*toggle);
  auto slider = std::make_shared<Slider>();
  slider->setFrame(Rect(0, 200, 200, 30));
  // With a width of 200 points from x = 0 and a maximum of 10, a point on the track is worth 0.05.
  slider->setMaximumValueForTesting(10);
  sandbox.window->addSubview(toggle);
  sandbox.window->addSubview(slider);
  sandbox.driver.tap(toggle.get());
  EXPECT_TRUE(toggle->isOn());
  // The new value is announced before the touch ends as "up-inside", so a handler for either event
  // already finds the switch turned.
  EXPECT_EQ(events.seen, (std::vector<std::string>{"down", "changed", "up-inside"}));
  // Height 215 is the middle of the slider. The value follows the finger's place and not the
  // distance dragged: 150 / 200 × 10 = 7.5, where the 140 points of travel would give 7.
  sandbox.driver.touchDown({10, 215});
  sandbox.driver.touchMove({150, 215});
  sandbox.driver.touchUp({150, 215});
  EXPECT_DOUBLE_EQ(slider->value(), 7.5);
  PageControl dots;
  dots.setNumberOfPages(3);
  // Three pages have the indexes 0 to 2, so 5 is held to the last one.
  dots.setCurrentPage(5);
  EXPECT_EQ(dots.currentPage(), 2);
}

TEST(Application, ShakeReachesTheKeyWindowOnceAndUrlsAreRecorded) {
  UiSandbox sandbox;
  // Counts shakes in the window itself, the end of the chain that starts at the field.
  struct ShakeWindow : Window {
    int shakes = 0;
    void motionEnded(EventSubtype m, const Event&) override {
      if (m == EventSubtype::MotionShake) ++shakes;
    }
  };
  auto window = std::make_shared<ShakeWindow>();
  // Takes the key role from the sandbox's window, so the shake is directed here.
  window->makeKeyAndVisible();
  auto field = std::make_shared<TextField>(Rect(0, 0, 10, 10));
  window->addSubview(field);
  field->becomeFirstResponder();  // the first responder passes it up the chain
  sandbox.driver.shake();
  // Exactly one: delivery up the chain and a second one straight to the key window would make two.
  EXPECT_EQ(window->shakes, 1);
  auto& app = Application::sharedApplication();
  EXPECT_TRUE(app.openURL("tel://10086"));
  EXPECT_FALSE(app.openURL("weixin://"));
  app.registerInstalledSchemeForTesting("weixin");
  EXPECT_TRUE(app.canOpenURL("weixin://"));
  // The refused attempt is recorded too, as that was the only time the second address was opened;
  // asking canOpenURL adds no entry.
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://10086", "weixin://"}));
  // The front-most window of the highest level comes first.
  auto alertWindow = std::make_shared<Window>();
  alertWindow->setWindowLevel(kWindowLevelAlert);
  // Shows the window without making it key, so the window order and the key window can be checked
  // apart from each other.
  alertWindow->setHidden(false);
  EXPECT_EQ(app.windows().front(), alertWindow);
  EXPECT_EQ(app.keyWindow(), window.get());
}

// Walks the application through launch, background, return and end with one recorder, so the whole
// sequence is compared at once.
TEST(Application, LifeCycleReachesTheDelegateInOrder) {
  UiSandbox sandbox;
  struct Recorder : testing_support::SandboxDelegate {
    std::vector<std::string> calls;
    bool applicationDidFinishLaunchingWithOptions(const Json& options) override {
      calls.push_back("launch " + options.dump());
      return true;
    }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationWillResignActive() override { calls.push_back("resign"); }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationDidReceiveRemoteNotification(const Json& info) override { calls.push_back("push " + info.dump()); }
    void applicationWillTerminate() override { calls.push_back("terminate"); }
  };
  auto recorder = std::make_shared<Recorder>();
  auto& app = Application::sharedApplication();
  // Must come before launch, or the recorder would miss the first two calls.
  app.setDelegate(recorder);
  EXPECT_TRUE(app.launch(Json{{"k", 1}}));
  EXPECT_EQ(app.applicationState(), ApplicationState::Active);
  app.enterBackground();
  EXPECT_EQ(app.applicationState(), ApplicationState::Background);
  app.receiveRemoteNotification(Json{{"type", "url"}});  // a tapped notification comes before activation
  app.enterForeground();
  app.terminate();
  // One call can bring two messages: launch gives "launch" and "active", going to the background
  // gives "resign" and "background", and coming back gives "foreground" and "active". Terminating
  // adds just one, with no "resign" before it.
  EXPECT_EQ(recorder->calls,
            (std::vector<std::string>{"launch {\"k\":1}", "active", "resign", "background", "push {\"type\":\"url\"}",
                                      "foreground", "active", "terminate"}));
  app.setApplicationIconBadgeNumber(1);
  EXPECT_EQ(app.applicationIconBadgeNumberForTesting(), 1);
}

TEST(Driver, FindsByAccessibilityIdentifierPathAndReadsImageFrames) {
  UiSandbox sandbox;
  auto panel = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto inner = std::make_shared<View>(Rect(0, 0, 10, 10));
  inner->setAccessibilityIdentifier("voiceLevel");
  // An unnamed sibling placed first, so that the view looked for has index 1 and the index in the
  // path matters.
  panel->addSubview(std::make_shared<View>());
  panel->addSubview(inner);
  sandbox.window->addSubview(panel);
  EXPECT_EQ(sandbox.driver.findPath("#voiceLevel"), inner.get());
  // Steps name the class, with a position counted from 0 in brackets; a step without one finds the
  // first match. The path starts at the window's children, and pathOf gives back the same text, so
  // a path read from a view can be used to find it again.
  EXPECT_EQ(sandbox.driver.findPath("View/View[1]"), inner.get());
  EXPECT_EQ(Driver::pathOf(inner.get()), "View/View[1]");
  EXPECT_EQ(sandbox.driver.findPath("View/Label"), nullptr);

  auto level = std::make_shared<ImageView>(Rect(0, 0, 20, 20));
  std::vector<ImageRef> frames;
  // Four frames over 1.0 s last 0.25 s each, so at 0.6 s two have passed and the third,
  // "voice3.png", shows.
  for (int i = 1; i <= 4; ++i) frames.push_back(Image::placeholder("voice" + std::to_string(i) + ".png", {20, 20}));
  level->setAnimationImages(frames);
  level->setAnimationDuration(1.0);
  level->startAnimating();
  sandbox.advance(0.6);
  EXPECT_TRUE(level->isAnimating());
  EXPECT_EQ(level->currentImage()->name(), "voice3.png");
  level->stopAnimating();
  EXPECT_FALSE(level->isAnimating());
}

// A desktop types with its own keys: no keyboard is drawn, so it takes no room from the screen.
TEST(Keyboard, OnTheDesktopTakesNoRoom) {
  UiSandbox sandbox;
  Json lastInfo;
  // The last argument is the key for removing the observer later; the address of the local works
  // because it is unique while the test runs.
  foundation::NotificationCenter::defaultCenter().addObserver(
      Keyboard::kWillShowNotification, [&](const foundation::Notification& n) { lastInfo = n.userInfo; }, &lastInfo);
  // Set before the field gains focus, since the frame is sent with the notification that focus
  // sets off.
  Keyboard::shared().setDrawnOnScreen(false);
  auto field = std::make_shared<TextField>(Rect(0, 0, 100, 30));
  sandbox.window->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  // The keyboard still counts as visible, so code that asks whether input is going on behaves the
  // same; its frame merely has no height and lies at the bottom edge, 667.
  EXPECT_TRUE(Keyboard::shared().isVisible());
  EXPECT_EQ(lastInfo[Keyboard::kFrameEndKey]["y"], 667);
  EXPECT_EQ(lastInfo[Keyboard::kFrameEndKey]["height"], 0);
  foundation::NotificationCenter::defaultCenter().removeObserver(&lastInfo);
}

// Takes the keyboard through rising, a change of field, being put away by code and being put away
// by the user. The "will" notifications come at once and the "did" ones after the animation time.
TEST(Keyboard, RisesWithAnInputAndStaysWhileFocusMoves) {
  UiSandbox sandbox;
  auto& center = foundation::NotificationCenter::defaultCenter();
  std::vector<std::string> seen;
  Json lastInfo;
  // One recorder listens to all four names under the same key, so a single removal at the end
  // detaches them together.
  for (auto name : {Keyboard::kWillShowNotification, Keyboard::kDidShowNotification, Keyboard::kWillHideNotification,
                    Keyboard::kDidHideNotification})
    center.addObserver(
        name,
        [&](const foundation::Notification& n) {
          seen.push_back(n.name);
          lastInfo = n.userInfo;
        },
        &seen);
  auto name = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  auto code = std::make_shared<TextField>(Rect(10, 140, 200, 30));
  // Adds 30 points above the keys: 216 + 30 = 246, the height expected once this field has the
  // focus.
  code->setInputAccessoryView(std::make_shared<View>(Rect(0, 0, 375, 30)));
  sandbox.window->addSubview(name);
  sandbox.window->addSubview(code);

  sandbox.driver.tap(name.get());
  EXPECT_TRUE(Keyboard::shared().isVisible());
  EXPECT_EQ(seen, (std::vector<std::string>{"UIKeyboardWillShowNotification"}));
  EXPECT_EQ(lastInfo[Keyboard::kFrameEndKey]["y"], 667 - 216);
  EXPECT_EQ(lastInfo[Keyboard::kDurationKey], 0.25);
  sandbox.advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(seen.back(), "UIKeyboardDidShowNotification");

  seen.clear();
  sandbox.driver.tap(code.get());  // focus moves: the keyboard stays up
  // No notification is sent even though the frame has grown by the accessory view, so the new
  // height has to be read from the keyboard itself.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Keyboard::shared().frame(), Rect(0, 667 - 246, 375, 246));  // with the accessory bar

  sandbox.window->endEditing(true);
  // Already false when the hiding starts; the animation still has to run before the last
  // notification.
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_EQ(seen, (std::vector<std::string>{"UIKeyboardWillHideNotification"}));
  EXPECT_EQ(lastInfo[Keyboard::kChangedByUserKey], false);
  sandbox.advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(seen.back(), "UIKeyboardDidHideNotification");

  // Put away by the user: the field stays first responder.
  sandbox.driver.tap(name.get());
  sandbox.driver.dismissKeyboard();
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_TRUE(name->isFirstResponder());
  // The flag tells the two ways of hiding apart: false above, where editing was ended from code,
  // and true here.
  EXPECT_EQ(lastInfo[Keyboard::kChangedByUserKey], true);
  center.removeObserver(&seen);
}

TEST(TextInput, APasswordReadsAsDotsOnTheScreenAndKeepsItsText) {
  UiSandbox ui;
  auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  field->setPlaceholder("密码");
  field->setSecureTextEntry(true);
  ui.window->addSubview(field);
  // An empty field shows its placeholder in clear, even with secure entry on.
  EXPECT_EQ(field->displayedText(), "密码");
  field->setText("pw密1");
  // One dot per character and not per byte: "pw密1" is six bytes in UTF-8 but four characters.
  EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(field->text(), "pw密1");
  // The driver's dump of the screen must not contain the typed text either.
  EXPECT_EQ(ui.driver.dump().find("pw"), std::string::npos);
}
