// What a layer shows while its animations run: the values the renderer draws, read at moments of
// the virtual clock.
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace ui;
using testing_support::UiSandbox;

namespace {

constexpr double kPi = std::numbers::pi;

// Sets both ends of the animation. Cases that leave out the start, to begin from the layer's own
// value, call Animation::basic directly.
Animation basic(const char* keyPath, AnimationValue from, AnimationValue to, double duration) {
  auto a = Animation::basic(keyPath);
  a.fromValue = from;
  a.toValue = to;
  a.duration = duration;
  return a;
}

double centreX(const LayerPresentation& p) { return p.position.x; }
double opacity(const LayerPresentation& p) { return p.opacity; }
// Reads the scale straight from the matrix, which is right as long as the layer is not turned as
// well.
double scaleX(const LayerPresentation& p) { return p.transform.m[0][0]; }
double width(const LayerPresentation& p) { return p.bounds.width(); }
// The turn of the transform, from −π to π.
double turn(const LayerPresentation& p) { return std::atan2(p.transform.m[0][1], p.transform.m[0][0]); }

// One row of the table: an animation, a moment, and the single number to read from the layer then.
struct Case {
  const char* what;
  // A function and not a ready animation, because some rows add to Layer::mediaTime() and must
  // read the clock of the sandbox they run in.
  std::function<Animation()> make;
  double at;  // seconds after the animation was added
  std::function<double(const LayerPresentation&)> read;
  double expected;
};

// The view the cases animate: 100 × 50 at (0, 0), its centre at (50, 25), opaque.
const Rect kFrame(0, 0, 100, 50);

}  // namespace

// Unless a row sets a later begin, time counts from the moment of adding. Positions read 50 when
// the model shows through, so most moves are chosen to give some other number while they run.
TEST(LayerPresentation, AnimationsPlaceTheLayerAtTheClocksTime) {
  const Case cases[] = {
      {"a move along x, a quarter through", [] { return basic("position.x", 0.0, 100.0, 1); }, 0.25, centreX, 25},
      {"a move by a point, halfway",
       [] {
         // Halfway is (100, 50), and the sum of 150 checks both coordinates in one number.
         return basic("position", Point{0, 0}, Point{200, 100}, 2);
       },
       1, [](const LayerPresentation& p) { return p.position.x + p.position.y; }, 150},
      {"a fade, halfway", [] { return basic("opacity", 1.0, 0.0, 0.5); }, 0.25, opacity, 0.5},
      {"a growth of the bounds", [] { return basic("bounds", Rect(0, 0, 100, 50), Rect(0, 0, 300, 50), 1); }, 0.5,
       width, 200},
      {"an endless spin, a quarter into its third turn",
       [] {
         auto a = Animation::basic("transform.rotation.z");
         a.toValue = 2 * kPi;
         a.duration = 1;
         // After 2.25 rounds the angle is 4.5π, which the reader folds back to π/2.
         a.cumulative = true;
         a.repeatCount = Animation::kRepeatForever;
         return a;
       },
       2.25, turn, kPi / 2},
      {"a spin with no from turns from where the layer stands",
       [] {
         auto a = Animation::basic("transform.rotation.z");
         a.toValue = kPi / 2;
         a.duration = 1;
         return a;
       },
       0.5, turn, kPi / 4},
      {"a key-frame zoom, halfway at an even pace",
       [] {
         auto a = Animation::keyframe("transform");
         // Halfway between the two scales: 0.1 + 0.9 × 0.5 = 0.55.
         a.values = {Transform3D::scale(0.1, 0.1, 1), Transform3D::scale(1, 1, 1)};
         a.duration = 1;
         return a;
       },
       0.5, scaleX, 0.55},
      {"three key frames, in the second stretch",
       [] {
         auto a = Animation::keyframe("opacity");
         // Three values make two stretches of 1 s each, so 1.5 s is the middle of the way from 1.0
         // to 0.5.
         a.values = {0.0, 1.0, 0.5};
         a.duration = 2;
         return a;
       },
       1.5, opacity, 0.75},
      {"a repeat starts over",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         a.repeatCount = 3;
         return a;
       },
       1.25, centreX, 25},
      {"an autoreverse comes back",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         // The way back takes another full duration, so one round lasts 2 s; at 1.25 s a quarter
         // of the return is done, from 100 to 75.
         a.autoreverses = true;
         a.repeatCount = 2;
         return a;
       },
       1.25, centreX, 75},
      {"an autoreverse goes out again on its second round",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         a.autoreverses = true;
         // Repeats count whole rounds, out and back: 2.25 s is a quarter into the second way out.
         a.repeatCount = 2;
         return a;
       },
       2.25, centreX, 25},
      {"the endless shake swings back and forth",
       [] {
         auto a = Animation::basic("transform");
         a.fromValue = Transform3D::rotationZ(-0.04);
         a.toValue = Transform3D::rotationZ(0.04);
         // Out and back take 0.4 s, so 10.05 s is 25 rounds and 0.05 s more, a quarter of the way
         // from -0.04 to 0.04.
         a.duration = 0.2;
         a.autoreverses = true;
         a.repeatCount = Animation::kRepeatForever;
         a.removedOnCompletion = false;
         return a;
       },
       10.05, turn, -0.02},
      {"ease-in starts slow",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         a.timingFunction = "easeIn";
         return a;
       },
       0.5, centreX, 31.5357},
      {"ease-out starts fast",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         // The mirror image of ease-in: 100 - 31.5357 = 68.4643.
         a.timingFunction = "easeOut";
         return a;
       },
       0.5, centreX, 68.4643},
      {"ease-in-ease-out, a quarter through",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         a.timingFunction = "easeInEaseOut";
         return a;
       },
       0.25, centreX, 12.9162},
      {"before a later begin the model shows",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         a.beginTime = Layer::mediaTime() + 1;
         return a;
       },
       0.5, centreX, 50},
      {"a backwards fill shows the start before the begin",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         a.beginTime = Layer::mediaTime() + 1;
         // The same animation as in the row before; the fill alone changes the result from the
         // model's 50 to the start value 0.
         a.fillMode = "backwards";
         return a;
       },
       0.5, centreX, 0},
      {"a later begin runs later",
       [] {
         auto a = basic("position.x", 0.0, 100.0, 1);
         a.beginTime = Layer::mediaTime() + 1;
         return a;
       },
       1.25, centreX, 25},
      {"after its end a removed animation leaves the model", [] { return basic("position.x", 0.0, 100.0, 1); }, 1.5,
       centreX, 50},
      {"a kept animation filling forwards holds its end",
       [] {
         // Ends at 10, away from the model's centre at 50, so a held end and a return to the model
         // cannot be confused.
         auto a = basic("position.x", 0.0, 10.0, 1);
         a.removedOnCompletion = false;
         a.fillMode = "forwards";
         return a;
       },
       3, centreX, 10},
      {"a kept animation without a fill leaves the model after its end",
       [] {
         auto a = basic("position.x", 0.0, 10.0, 1);
         a.removedOnCompletion = false;
         return a;
       },
       3, centreX, 50},
      {"a move-in from the right comes halfway in",
       [] {
         // The layer starts one width of 100 to the right, with its centre at 150, and is halfway
         // back to 50 at 0.1 s.
         auto a = Animation::transition("moveIn", "fromRight");
         a.duration = 0.2;
         return a;
       },
       0.1, centreX, 100},
      {"a fade-in transition, halfway", [] { return Animation::transition("fade"); }, 0.125, opacity, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sandbox for each row, so no clock or view carries over from the one before.
    UiSandbox sandbox;
    auto view = std::make_shared<View>(kFrame);
    sandbox.window->addSubview(view);
    view->layer().addAnimation(c.make(), "k");
    sandbox.advance(c.at);
    EXPECT_NEAR(c.read(view->layer().presentation()), c.expected, 1e-3);
    // The model keeps its own values whatever is drawn.
    EXPECT_EQ(view->frame(), kFrame);
    EXPECT_EQ(view->alpha(), 1);
  }
}

// Stops and restarts a layer's own time by speed, timeOffset and beginTime, with the spin left
// attached throughout.
TEST(LayerPresentation, APausedLayerHoldsItsTurnAndResumesFromIt) {
  UiSandbox sandbox;
  auto disc = std::make_shared<View>(Rect(0, 0, 200, 200));
  sandbox.window->addSubview(disc);
  auto spin = Animation::basic("transform.rotation.z");
  spin.toValue = 2 * kPi;
  spin.duration = 8;
  spin.cumulative = true;
  spin.repeatCount = Animation::kRepeatForever;
  Layer& layer = disc->layer();
  layer.addAnimation(spin, "spin");
  sandbox.advance(1);  // an eighth of a turn
  EXPECT_NEAR(turn(layer.presentation()), kPi / 4, 1e-6);
  // Paused as the radio page pauses its disc: the layer's time stands still.
  const double paused = layer.convertTimeFromLayer(Layer::mediaTime(), nullptr);
  layer.speed = 0;
  // With a speed of 0 the clock no longer counts and the layer's time is this offset alone, so the
  // angle stays where it was.
  layer.timeOffset = paused;
  sandbox.advance(3);
  EXPECT_NEAR(turn(layer.presentation()), kPi / 4, 1e-6);
  // And resumed: it goes on from the same angle.
  layer.speed = 1;
  layer.timeOffset = 0;
  // Cleared before the conversion below, which would otherwise take an old shift into account.
  layer.beginTime = 0;
  // The difference is the length of the pause. If it began at 1 s and the clock now reads 4 s, the
  // layer is shifted by 3 s and its time continues from 1 s.
  layer.beginTime = layer.convertTimeFromLayer(Layer::mediaTime(), nullptr) - paused;
  EXPECT_NEAR(turn(layer.presentation()), kPi / 4, 1e-6);
  sandbox.advance(1);
  // Two seconds of running time out of 8 make a quarter turn; the three paused seconds do not
  // count.
  EXPECT_NEAR(turn(layer.presentation()), kPi / 2, 1e-6);
}

TEST(LayerPresentation, ALaterAnimationOfTheSameValueIsDrawnOverAnEarlierOne) {
  UiSandbox sandbox;
  auto view = std::make_shared<View>(kFrame);
  sandbox.window->addSubview(view);
  // Different keys keep both animations attached to the same value.
  view->layer().addAnimation(basic("opacity", 1.0, 0.0, 1), "first");
  view->layer().addAnimation(basic("opacity", 0.0, 0.2, 1), "second");
  sandbox.advance(0.5);
  // Halfway the first gives 0.5 and the second 0.1. The result is 0.1, so the later one replaces
  // the earlier and the two are not mixed.
  EXPECT_NEAR(view->layer().presentation().opacity, 0.1, 1e-9);
  view->layer().removeAnimationForKey("second");
  // The clock has not moved, and the first animation, which ran on underneath, shows its own
  // halfway value.
  EXPECT_NEAR(view->layer().presentation().opacity, 0.5, 1e-9);
}
