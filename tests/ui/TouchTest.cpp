// Touches land where views are drawn: through turned and scaled views, and across windows, the
// topmost view under the finger takes it.
#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace ui;
using testing_support::UiSandbox;

namespace {

void expectNear(Point got, Point want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

// A landscape overlay as a portrait screen shows it: 667 × 375, turned a quarter turn about the
// screen's centre, so its top left corner is drawn at the screen's top right.
std::shared_ptr<View> landscapeOverlay() {
  auto overlay = std::make_shared<View>(Rect((375 - 667) / 2.0, (667 - 375) / 2.0, 667, 375));
  overlay->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  return overlay;
}

std::shared_ptr<Button> button(const Rect& frame, int* taps) {
  auto b = std::make_shared<Button>(frame);
  b->addTarget(
      taps, [taps](Control*, const Event*) { ++*taps; }, ControlEventTouchUpInside);
  return b;
}

}  // namespace

// A turned overlay: its corners convert to where they are drawn and back, a finger at the drawn
// place reaches the control there (and not where the unturned rectangle would put it), and a
// movement down the screen reads as a movement to the right in the overlay.
TEST(Transforms, ATurnedOverlayIsTouchedWhereItIsDrawn) {
  UiSandbox sandbox;
  auto overlay = landscapeOverlay();
  int backTaps = 0, soundTaps = 0;
  auto back = button(Rect(0, 0, 50, 50), &backTaps);        // the landscape top left
  auto sound = button(Rect(617, 325, 50, 50), &soundTaps);  // the landscape bottom right
  overlay->addSubview(back);
  overlay->addSubview(sound);
  sandbox.window->addSubview(overlay);

  expectNear(back->convertPointToView({25, 25}, nullptr), {350, 25});
  expectNear(sound->convertPointToView({25, 25}, nullptr), {25, 642});
  expectNear(back->convertPointFromView({350, 25}, nullptr), {25, 25});
  expectNear(sound->convertPointToView({25, 25}, back.get()), {642, 350});
  const Rect drawn = back->convertRectToView(back->bounds(), nullptr);
  EXPECT_NEAR(drawn.x(), 325, 1e-9);
  EXPECT_NEAR(drawn.y(), 0, 1e-9);
  EXPECT_NEAR(drawn.width(), 50, 1e-9);
  EXPECT_NEAR(drawn.height(), 50, 1e-9);

  EXPECT_EQ(sandbox.window->hitTest({350, 25}, nullptr), back.get());
  EXPECT_EQ(sandbox.window->hitTest({25, 642}, nullptr), sound.get());
  EXPECT_EQ(sandbox.window->hitTest({187.5, 333.5}, nullptr), overlay.get());

  EXPECT_TRUE(sandbox.driver.tap(back.get()));
  EXPECT_TRUE(sandbox.driver.tap(sound.get()));
  EXPECT_EQ(backTaps, 1);
  EXPECT_EQ(soundTaps, 1);
  EXPECT_TRUE(sandbox.driver.tapAt({350, 25}));
  EXPECT_EQ(backTaps, 2);

  auto pan = std::make_shared<PanGestureRecognizer>();
  Point moved;
  pan->addTarget(&moved, [&](GestureRecognizer& r) {
    moved = static_cast<PanGestureRecognizer&>(r).translationInView(overlay.get());
  });
  overlay->addGestureRecognizer(pan);
  ASSERT_TRUE(sandbox.driver.pan(Point{187.5, 300}, 0, 100));
  expectNear(moved, {100, 0});
}

// A scaled view takes touches over all it draws; a view scaled to nothing takes none; the layer's
// transform counts as the renderer draws it.
TEST(Transforms, ScaledViewsTakeTouchesOverWhatTheyDraw) {
  UiSandbox sandbox;
  int taps = 0;
  auto grown = button(Rect(100, 100, 40, 40), &taps);
  grown->setTransform(AffineTransform::scale(2, 2));  // drawn over 80…160
  sandbox.window->addSubview(grown);
  EXPECT_EQ(sandbox.window->hitTest({85, 85}, nullptr), grown.get());
  expectNear(grown->convertPointFromView({85, 85}, nullptr), {2.5, 2.5});
  EXPECT_TRUE(sandbox.driver.tapAt({155, 155}));
  EXPECT_EQ(taps, 1);

  grown->setTransform(AffineTransform::scale(0, 0));
  EXPECT_EQ(sandbox.window->hitTest({120, 120}, nullptr), sandbox.window.get());

  grown->setTransform(AffineTransform::identity());
  grown->layer().transform = Transform3D::scale(0.5, 0.5, 1);  // drawn over 110…130
  EXPECT_EQ(sandbox.window->hitTest({105, 105}, nullptr), sandbox.window.get());
  EXPECT_EQ(sandbox.window->hitTest({115, 115}, nullptr), grown.get());
}

// A small window in front (a strip at the top, at alert level, made key) covers only what it
// covers: a finger elsewhere reaches the application window's views, lookups find them, an input
// there takes the typing and makes its window key again. A finger that came down in one window
// stays with it while it moves over the other, and the times given to the touches are the ones
// the recognisers see.
TEST(Windows, AFingerGoesToTheTopmostViewUnderItInAnyWindow) {
  UiSandbox sandbox;
  int buttonTaps = 0;
  auto below = button(Rect(20, 5, 100, 40), &buttonTaps);  // partly under the strip
  auto field = std::make_shared<TextView>(Rect(20, 600, 300, 40));
  field->setAccessibilityIdentifier("messageText");
  sandbox.window->addSubview(below);
  sandbox.window->addSubview(field);

  auto strip = std::make_shared<Window>(Rect(0, 0, 375, 20));
  strip->setWindowLevel(kWindowLevelAlert);
  auto bar = std::make_shared<View>(strip->bounds());
  int stripTaps = 0;
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addTarget(&stripTaps, [&](GestureRecognizer&) { ++stripTaps; });
  bar->addGestureRecognizer(tap);
  strip->addSubview(bar);
  strip->makeKeyAndVisible();
  auto& app = Application::sharedApplication();
  ASSERT_EQ(app.keyWindow(), strip.get());

  EXPECT_EQ(sandbox.driver.findPath("#messageText"), field.get());
  EXPECT_TRUE(sandbox.driver.tap(sandbox.driver.findPath("#messageText")));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(app.keyWindow(), sandbox.window.get());
  EXPECT_TRUE(sandbox.driver.type("你好"));
  EXPECT_EQ(field->text(), "你好");

  EXPECT_TRUE(sandbox.driver.tapAt({60, 10}));  // the strip covers the button's top
  EXPECT_EQ(stripTaps, 1);
  EXPECT_EQ(buttonTaps, 0);
  EXPECT_TRUE(sandbox.driver.tap(below.get()));  // its centre is below the strip
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(stripTaps, 1);
  EXPECT_EQ(sandbox.driver.hitTest({60, 10}), bar.get());
  EXPECT_EQ(sandbox.driver.hitTest({60, 30}), below.get());

  // A finger that comes down below the strip drags on over it: the application window follows it.
  auto pan = std::make_shared<PanGestureRecognizer>();
  std::vector<Point> velocities;
  pan->addTarget(&velocities, [&](GestureRecognizer& r) {
    velocities.push_back(static_cast<PanGestureRecognizer&>(r).velocityInView(nullptr));
  });
  sandbox.window->addGestureRecognizer(pan);
  const double t0 = sandbox.loop.time();
  ASSERT_TRUE(sandbox.driver.touch(TouchPhase::Began, {200, 300}, t0));
  EXPECT_TRUE(sandbox.driver.touch(TouchPhase::Moved, {200, 200}, t0 + 0.5));
  EXPECT_TRUE(sandbox.driver.touch(TouchPhase::Moved, {200, 10}, t0 + 1.5));
  EXPECT_TRUE(sandbox.driver.touch(TouchPhase::Ended, {200, 10}, t0 + 1.5));
  EXPECT_EQ(pan->state(), GestureState::Possible);  // ended, and reset for the next finger
  ASSERT_FALSE(velocities.empty());
  EXPECT_NEAR(velocities.back().y, -190, 1e-6);  // 190 points in the last second
  EXPECT_EQ(stripTaps, 1);
  EXPECT_FALSE(sandbox.driver.touch(TouchPhase::Moved, {200, 100}));  // no finger is down

  // A window lower on the screen gets the points of the screen in its own coordinates.
  auto low = std::make_shared<Window>(Rect(0, 400, 375, 100));
  int lowTaps = 0;
  auto lowButton = button(Rect(0, 0, 100, 100), &lowTaps);
  low->addSubview(lowButton);
  low->setHidden(false);
  EXPECT_EQ(sandbox.driver.hitTest({50, 450}), lowButton.get());
  expectNear(sandbox.driver.centerOf(*lowButton), {50, 450});
  EXPECT_TRUE(sandbox.driver.tap(lowButton.get()));
  EXPECT_EQ(lowTaps, 1);
  expectNear(lowButton->convertPointToView({50, 50}, field.get()), {30, -150});
}
