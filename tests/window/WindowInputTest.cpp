// The window's mouse and keys as a finger and the phone's buttons, and the check that decides
// whether the screen must be drawn again. Points are screen points, as the window passes them
// after taking its scale off.
#include "platform/render/Chrome.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/window/ScreenSignature.h"
#include "platform/window/WindowInput.h"
#include "support/UiWorld.h"

#include <numbers>
#include <string>
#include <vector>

namespace window_input_test {

using window::WindowInput;

class WindowInputTest : public UiWorld {
 protected:
  // The pointer goes down, moves in steps of `stepSeconds`, rests, and the button comes up.
  void drag(ui::Point from, double dx, double dy, int steps, double stepSeconds, double rest = 0) {
    input.press(from);
    for (int i = 1; i <= steps; ++i) {
      loop.advance(stepSeconds);
      input.move({from.x + dx * i / steps, from.y + dy * i / steps});
    }
    loop.advance(rest);
    input.release({from.x + dx, from.y + dy});
    loop.advance(ui::ScrollView::kDecelerationDuration + 0.1);
  }
  WindowInput input;
};

TEST_F(WindowInputTest, AClickTapsWhatIsUnderThePointerAndAPressOutsideIsNoTap) {
  auto button = std::make_shared<ui::Button>(ui::Rect(20, 100, 100, 44));
  int taps = 0;
  button->addTarget(
      this, [&](ui::Control*, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
  window->addSubview(button);

  input.press({70, 120});
  input.release({70, 121});
  EXPECT_EQ(taps, 1);
  // Pressed on the button, dragged far away and let go: no tap, as with a finger.
  input.press({70, 120});
  input.move({300, 500});
  input.release({300, 500});
  EXPECT_EQ(taps, 1);
  // A lost pointer cancels the finger.
  input.press({70, 120});
  input.cancel();
  input.release({70, 120});
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(window->isTouching());
}

// The pointer's speed is the finger's: a drag that rests before the button comes up leaves a
// paging scroll view on the nearest page, a quick flick of the same length turns it, and a list
// let go while moving runs on.
TEST_F(WindowInputTest, DragsFollowThePointerAndAFlickCarriesItsVelocity) {
  auto pages = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 400));
  pages->setPagingEnabled(true);
  pages->setContentSize({960, 400});
  window->addSubview(pages);

  drag({200, 200}, -100, 0, 4, 0.01, 0.2);
  EXPECT_EQ(pages->contentOffset().x, 0) << "held still before letting go: a third of a page settles back";
  drag({200, 200}, -100, 0, 4, 0.01);
  EXPECT_EQ(pages->contentOffset().x, 320) << "a flick turns one page";

  auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 400, 320, 260));
  list->setContentSize({320, 2000});
  window->addSubview(list);
  drag({160, 600}, 0, -150, 10, 0.05, 0.2);
  EXPECT_NEAR(list->contentOffset().y, 150, 1) << "the content stays where the pointer rested";
  drag({160, 600}, 0, -150, 5, 0.01);
  EXPECT_GT(list->contentOffset().y, 400) << "let go while moving, the content runs on";
}

// A slider on a screen that goes back by a sideways drag (the article's sound player): the drag
// moves the thumb, and the screen stays.
TEST_F(WindowInputTest, ADragAlongASliderMovesItsThumbNotTheScreenBehind) {
  auto screen = std::make_shared<ui::View>(window->bounds());
  window->addSubview(screen);
  auto back = std::make_shared<ui::PanGestureRecognizer>();
  int backs = 0;
  back->addTarget(this, [&](ui::GestureRecognizer& r) {
    if (r.state() == ui::GestureState::Began) ++backs;
  });
  screen->addGestureRecognizer(back);
  auto slider = std::make_shared<ui::Slider>();
  slider->setFrame(ui::Rect(88, 300, 225, 30));
  screen->addSubview(slider);

  drag({100, 315}, 150, 0, 1, 0.05, 0.2);
  EXPECT_NEAR(slider->value(), (250.0 - 88) / 225, 0.01);
  EXPECT_EQ(backs, 0);
  drag({100, 500}, 150, 0, 3, 0.05, 0.2);
  EXPECT_EQ(backs, 1) << "beside the slider the screen's drag works";
}

TEST_F(WindowInputTest, TheWheelScrollsTheScrollViewUnderThePointerWithinItsContent) {
  auto outer = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 600));
  outer->setContentSize({320, 1000});
  auto inner = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 100));
  inner->setContentSize({1000, 100});  // scrolls sideways only
  outer->addSubview(inner);
  auto label = std::make_shared<ui::Label>(ui::Rect(10, 200, 100, 20));
  outer->addSubview(label);
  window->addSubview(outer);

  struct Case {
    ui::Point at;
    double left, up;
    ui::Point outerOffset, innerOffset;
    bool moved;
  };
  const Case cases[] = {
      {{50, 50}, -2, 0, {0, 0}, {80, 0}, true},       // sideways over the strip: the strip
      {{50, 50}, 0, -1, {0, 40}, {80, 0}, true},      // down over the strip: the list around it
      {{50, 170}, 0, -3, {0, 160}, {80, 0}, true},    // down three notches over a label: the list
      {{50, 300}, 0, 100, {0, 0}, {80, 0}, true},     // far up: stops at the top
      {{50, 300}, 0, 1, {0, 0}, {80, 0}, false},      // already at the top
      {{50, 300}, 0, -100, {0, 400}, {80, 0}, true},  // far down: stops at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(input.wheel(c.at, c.left, c.up), c.moved) << c.at.y << " " << c.up;
    EXPECT_EQ(outer->contentOffset(), c.outerOffset) << c.at.y << " " << c.up;
    EXPECT_EQ(inner->contentOffset(), c.innerOffset) << c.at.y << " " << c.left;
  }
}

TEST_F(WindowInputTest, WhileAnAlertIsUpOnlyItsButtonsTakeTheClick) {
  auto button = std::make_shared<ui::Button>(window->bounds());
  int taps = 0;
  button->addTarget(
      this, [&](ui::Control*, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
  window->addSubview(button);
  struct Recorder : ui::AlertViewDelegate {
    std::vector<int64_t> clicked;
    void alertViewClickedButtonAtIndex(ui::AlertView&, int64_t index) override { clicked.push_back(index); }
  };
  auto recorder = std::make_shared<Recorder>();
  auto alert = ui::AlertView::make("温馨提示", "确定要退出吗？", recorder, "取消", {"退出"});
  alert->show();
  const auto layout = render::alertLayout(*alert, window->bounds().size);
  ASSERT_EQ(layout.buttons.size(), 2u);
  const ui::Rect quit = layout.buttons[1];

  input.press({10, 10});  // the dimmed screen
  input.release({10, 10});
  input.press({quit.midX(), quit.midY()});  // pressed on a button, let go on the other
  input.release({layout.buttons[0].midX(), layout.buttons[0].midY()});
  EXPECT_TRUE(recorder->clicked.empty());
  EXPECT_TRUE(alert->isVisible());
  input.press({quit.midX(), quit.midY()});
  input.release({quit.midX(), quit.midY()});
  EXPECT_EQ(recorder->clicked, std::vector<int64_t>{1});
  loop.advance(1);
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(taps, 0);
  input.press({10, 10});
  input.release({10, 10});
  EXPECT_EQ(taps, 1) << "with the alert gone the screen takes clicks again";
}

// A double click on an alert's button answers it once: its second click (and a triple click's third)
// is the alert's, not spent on what lay beneath it; the next click is the screen's again.
TEST_F(WindowInputTest, TheSecondClickOfADoubleClickThatAnsweredAnAlertReachesNothingBeneath) {
  auto button = std::make_shared<ui::Button>(window->bounds());
  int taps = 0;
  button->addTarget(
      this, [&](ui::Control*, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
  window->addSubview(button);
  for (const int clicks : {2, 3}) {
    SCOPED_TRACE(clicks);
    auto alert = ui::AlertView::make("温馨提示", "此网页需要重新提交表单，重新提交吗？", nullptr, "取消", {"重新提交"});
    alert->show();
    const auto layout = render::alertLayout(*alert, window->bounds().size);
    ASSERT_EQ(layout.buttons.size(), 2u);
    const ui::Point cancel{layout.buttons[0].midX(), layout.buttons[0].midY()};
    input.press(cancel);
    input.release(cancel);
    loop.advance(1);
    ASSERT_FALSE(alert->isVisible());
    for (int click = 2; click <= clicks; ++click) {
      input.press(cancel, click);
      input.release(cancel);
    }
    EXPECT_EQ(taps, 0);
    input.press(cancel);
    input.release(cancel);
    EXPECT_EQ(taps, 1) << "a click of its own is the screen's";
    taps = 0;
  }
}

TEST_F(WindowInputTest, KeysTypeReturnGoBackAndShake) {
  auto root = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(root);
  show(nav);
  auto second = std::make_shared<ui::ViewController>();
  nav->pushViewController(second, false);
  loop.drain();
  auto field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 200, 30));
  second->view()->addSubview(field);
  int returns = 0;
  field->addTarget(
      this, [&](ui::Control*, const ui::Event*) { ++returns; }, ui::ControlEventEditingDidEndOnExit);
  window->layoutIfNeeded();
  const ui::Rect at = field->convertRectToView(field->bounds(), nullptr);

  EXPECT_FALSE(input.text("新闻")) << "nothing is being edited";
  EXPECT_FALSE(input.editedField());
  input.press({at.midX(), at.midY()});
  input.release({at.midX(), at.midY()});
  ASSERT_TRUE(field->isEditing());
  ASSERT_TRUE(input.editedField());
  EXPECT_EQ(*input.editedField(), at);
  // An input method hands over whole words.
  EXPECT_TRUE(input.text("新闻"));
  EXPECT_TRUE(input.text("ab"));
  EXPECT_TRUE(input.key(WindowInput::Key::Backspace));
  EXPECT_EQ(field->text(), "新闻a");
  EXPECT_TRUE(input.key(WindowInput::Key::Return));
  EXPECT_EQ(returns, 1);
  field->resignFirstResponder();
  EXPECT_FALSE(input.key(WindowInput::Key::Backspace)) << "nothing is being edited";
  EXPECT_FALSE(input.key(WindowInput::Key::Return));

  EXPECT_TRUE(input.key(WindowInput::Key::Back));
  loop.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_FALSE(input.key(WindowInput::Key::Back)) << "nothing left to go back from";

  // The game's shake area takes the motion as the first responder.
  struct ShakeArea : ui::View {
    int shakes = 0;
    bool canBecomeFirstResponder() const override { return true; }
    void motionEnded(ui::EventSubtype motion, const ui::Event&) override {
      if (motion == ui::EventSubtype::MotionShake) ++shakes;
    }
  };
  auto area = std::make_shared<ShakeArea>();
  window->addSubview(area);
  area->becomeFirstResponder();
  EXPECT_TRUE(input.key(WindowInput::Key::Shake));
  EXPECT_EQ(area->shakes, 1);

  auto& app = ui::Application::sharedApplication();
  EXPECT_TRUE(input.key(WindowInput::Key::BackgroundToggle));
  EXPECT_EQ(app.applicationState(), ui::ApplicationState::Background);
  EXPECT_TRUE(input.key(WindowInput::Key::BackgroundToggle));
  EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
}

// Fields as on a desktop: a click puts the caret where it is, a drag from inside the field being
// edited selects, Tab walks the fields in reading order; outside a field the arrows and the page
// keys scroll what is under the pointer.
TEST_F(WindowInputTest, FieldsTakeTheCaretAndTabAndKeysOutsideScroll) {
  auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 300, 320, 300));
  list->setContentSize({320, 2000});
  window->addSubview(list);
  auto lower = std::make_shared<ui::TextField>(ui::Rect(20, 160, 280, 30));
  auto upper = std::make_shared<ui::TextField>(ui::Rect(20, 100, 280, 30));
  window->addSubview(lower);  // added first, but below: Tab follows the screen, not the tree
  window->addSubview(upper);
  window->layoutIfNeeded();

  using Edit = WindowInput::EditKey;
  EXPECT_FALSE(input.editKey(Edit::Left, false)) << "nothing is being edited";
  input.press({upper->frame().midX(), upper->frame().midY()});
  input.release({upper->frame().midX(), upper->frame().midY()});
  ASSERT_TRUE(upper->isEditing());
  EXPECT_TRUE(input.text("abcdef"));
  // A click at the field's left edge: the caret before the first letter.
  input.press({upper->frame().x() + 1, upper->frame().midY()});
  input.release({upper->frame().x() + 1, upper->frame().midY()});
  EXPECT_EQ(upper->selectedRange().location, 0u);
  EXPECT_EQ(upper->selectedRange().length, 0u);
  EXPECT_FALSE(window->isTouching()) << "a press in the field being edited is no touch";
  // A drag from there to the far right selects everything.
  drag({upper->frame().x() + 1, upper->frame().midY()}, 270, 0, 4, 0.02);
  EXPECT_EQ(upper->selectedText(), "abcdef");
  EXPECT_TRUE(input.editKey(Edit::Right, false));
  EXPECT_TRUE(input.editKey(Edit::Left, true));
  EXPECT_TRUE(input.editKey(Edit::Copy, false));
  EXPECT_TRUE(input.editKey(Edit::Delete, false));
  EXPECT_EQ(upper->text(), "abcde");
  EXPECT_TRUE(input.editKey(Edit::Home, false));
  EXPECT_TRUE(input.editKey(Edit::Paste, false));
  EXPECT_EQ(upper->text(), "fabcde");

  EXPECT_TRUE(input.editKey(Edit::Tab, false));
  EXPECT_TRUE(lower->isEditing());
  EXPECT_TRUE(input.editKey(Edit::Tab, true));
  EXPECT_TRUE(upper->isEditing());
  upper->resignFirstResponder();

  using Scroll = WindowInput::ScrollKey;
  EXPECT_TRUE(input.scrollKey(Scroll::Down, {160, 400}));
  EXPECT_EQ(list->contentOffset().y, WindowInput::kWheelStep);
  EXPECT_TRUE(input.scrollKey(Scroll::PageDown, {160, 400}));
  EXPECT_EQ(list->contentOffset().y, 300);  // a page keeps a line of what was seen
  EXPECT_TRUE(input.scrollKey(Scroll::PageUp, {160, 400}));
  EXPECT_TRUE(input.scrollKey(Scroll::Up, {160, 400}));
  EXPECT_EQ(list->contentOffset().y, 0);
  EXPECT_FALSE(input.scrollKey(Scroll::Down, {160, 50})) << "nothing scrolls above the list";
}

// The full-screen player lies across the upright screen turned a quarter: the window turns with it.
TEST_F(WindowInputTest, AViewAcrossTheScreenOnItsSideTurnsTheWindow) {
  const ui::Rect screen = window->bounds();
  EXPECT_EQ(window::screenQuarterTurn(), 0);
  auto player = std::make_shared<ui::View>();
  player->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  player->setFrame(ui::Rect((screen.width() - screen.height()) / 2, (screen.height() - screen.width()) / 2,
                            screen.height(), screen.width()));
  window->addSubview(player);
  EXPECT_EQ(window::screenQuarterTurn(), 1);
  player->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
  EXPECT_EQ(window::screenQuarterTurn(), -1);
  player->setHidden(true);
  EXPECT_EQ(window::screenQuarterTurn(), 0);
  // A small turned view (a slider on its side) turns nothing.
  auto slider = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 20));
  slider->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  window->addSubview(slider);
  EXPECT_EQ(window::screenQuarterTurn(), 0);
}

// The back keys take the one way back: a pop-up over the screen goes first, a pop-up waiting for an
// answer holds everything, and the screen's guard is asked before it goes.
TEST_F(WindowInputTest, TheBackKeysCloseWhatLiesOverTheScreenFirstAndAskTheScreen) {
  struct Guarded : ui::ViewController {
    bool allowed = false;
    int asked = 0;
    bool mayGoBack() override {
      ++asked;
      return allowed;
    }
  };
  struct PopUp : ui::View, ui::ClosesOnBack {
    bool closes = true;
    bool closeOnBack() override {
      if (closes) removeFromSuperview();
      return closes;
    }
  };
  auto root = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(root);
  show(nav);
  auto guarded = std::make_shared<Guarded>();
  nav->pushViewController(guarded, false);
  loop.drain();

  auto popUp = std::make_shared<PopUp>();
  popUp->setFrame(window->bounds());
  window->addSubview(popUp);
  popUp->closes = false;
  EXPECT_TRUE(input.key(WindowInput::Key::Back));
  EXPECT_TRUE(popUp->superview()) << "a pop-up that waits for its answer stays";
  popUp->closes = true;
  EXPECT_TRUE(input.key(WindowInput::Key::Back));
  loop.advance(1);
  EXPECT_FALSE(popUp->superview());
  EXPECT_EQ(guarded->asked, 0) << "the screen is not asked while something lies over it";
  EXPECT_EQ(nav->topViewController(), guarded.get());

  EXPECT_TRUE(input.key(WindowInput::Key::Back));
  loop.advance(1);
  EXPECT_EQ(guarded->asked, 1);
  EXPECT_EQ(nav->topViewController(), guarded.get()) << "the guard said no";
  guarded->allowed = true;
  EXPECT_TRUE(input.key(WindowInput::Key::Back));
  loop.advance(1);
  EXPECT_EQ(nav->topViewController(), root.get());
}

TEST_F(WindowInputTest, TheSignatureChangesWithWhatIsDrawnAndOnlyThen) {
  auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 400));
  list->setContentSize({320, 1000});
  auto label = std::make_shared<ui::Label>(ui::Rect(10, 10, 200, 20));
  label->setText("直播");
  list->addSubview(label);
  window->addSubview(list);

  const uint64_t first = window::screenSignature();
  EXPECT_EQ(window::screenSignature(), first) << "nothing changed";
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"text", [&] { label->setText("新闻"); }},
      {"scroll offset",
       [&] {
         list->setContentOffset({0, 30});
       }},
      {"hidden", [&] { label->setHidden(true); }},
      {"colour", [&] { list->setBackgroundColor(ui::Color::rgb255(200, 0, 0)); }},
      {"alert", [&] { ui::AlertView::make("提示", "", nullptr, "好")->show(); }},
  };
  uint64_t before = first;
  for (const auto& change : changes) {
    change.apply();
    const uint64_t after = window::screenSignature();
    EXPECT_NE(after, before) << change.what;
    before = after;
  }
}

// The window draws a frame when the signature differs from the one it drew last, looking once per
// display frame: frames follow while an animation moves something, and none once it has ended.
TEST_F(WindowInputTest, FramesFollowWhileAnAnimationRunsAndStopWhenItEnds) {
  auto box = std::make_shared<ui::View>(ui::Rect(20, 100, 40, 40));
  box->setBackgroundColor(ui::Color::rgb255(200, 0, 0));
  window->addSubview(box);
  constexpr double kFrame = 1.0 / 60;
  uint64_t drawn = window::screenSignature();
  // The frames the window draws over so many display frames.
  auto framesOver = [&](int displayFrames) {
    int frames = 0;
    for (int i = 0; i < displayFrames; ++i) {
      loop.advance(kFrame);
      if (const uint64_t now = window::screenSignature(); now != drawn) {
        drawn = now;
        ++frames;
      }
    }
    return frames;
  };
  EXPECT_EQ(framesOver(60), 0) << "an idle screen stays idle";

  auto fade = ui::Animation::basic("opacity");
  fade.fromValue = 1.0;
  fade.toValue = 0.2;
  fade.duration = 0.5;
  box->layer().addAnimation(fade, "fade");
  EXPECT_GE(framesOver(30), 29) << "a frame for each display frame while it runs";
  EXPECT_LE(framesOver(60), 1) << "none after it ended (but the one that shows it at rest)";
  EXPECT_EQ(framesOver(60), 0);

  // An endless spin keeps the frames coming until it is taken away; a kept animation that holds its
  // last value brings none.
  auto spin = ui::Animation::basic("transform.rotation.z");
  spin.toValue = 2 * std::numbers::pi;
  spin.duration = 1;
  spin.cumulative = true;
  spin.repeatCount = ui::Animation::kRepeatForever;
  box->layer().addAnimation(spin, "spin");
  EXPECT_GE(framesOver(120), 119);
  box->layer().removeAnimationForKey("spin");
  auto grow = ui::Animation::basic("transform.scale");
  grow.fromValue = 1.0;
  grow.toValue = 1.5;
  grow.duration = 0.25;
  grow.removedOnCompletion = false;
  grow.fillMode = "forwards";
  box->layer().addAnimation(grow, "grow");
  EXPECT_GE(framesOver(15), 14);
  framesOver(2);
  EXPECT_EQ(framesOver(120), 0);
}

}  // namespace window_input_test
