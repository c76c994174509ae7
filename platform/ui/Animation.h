#pragma once

#include "platform/ui/Geometry.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class Animation;

// Told when a layer animation starts and stops (finished = it ran to its end, not removed early).
class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(const Animation&) {}
  virtual void animationDidStop(const Animation&, bool finished) {}
};

using AnimationValue = std::variant<double, Transform3D, Point, Rect>;

// A layer animation: basic (from/to/by), key-frame (values) or transition. It changes no model
// value: the layer keeps it under its key while it runs (and after, when not removed on completion)
// so that what is animated can be inspected. Times run on the run loop's clock.
class Animation {
 public:
  enum class Kind { Basic, Keyframe, Transition };
  // The largest single-precision value, which the platform treats as "repeat forever".
  static constexpr float kRepeatForever = std::numeric_limits<float>::max();

  static Animation basic(std::string keyPath);
  static Animation keyframe(std::string keyPath);
  static Animation transition(std::string type, std::string subtype = {});

  Kind kind = Kind::Basic;
  std::string keyPath;
  std::optional<AnimationValue> fromValue, toValue, byValue;
  std::vector<AnimationValue> values;
  // "linear", "easeIn", "easeOut", "easeInEaseOut", "default"; none set paces evenly, as "linear".
  std::string timingFunction;
  double duration = 0.25;
  double beginTime = 0;
  double speed = 1;
  double timeOffset = 0;
  float repeatCount = 0;
  bool autoreverses = false;
  bool cumulative = false;
  bool removedOnCompletion = true;
  std::string fillMode = "removed";  // "removed", "forwards", "backwards", "both"
  std::string type, subtype;         // transitions: "moveIn", "fromRight" …
  std::weak_ptr<AnimationDelegate> delegate;

  bool repeatsForever() const { return repeatCount >= kRepeatForever; }
  // Duration of all repetitions (infinite for an endless one).
  double activeDuration() const;
  // The value a basic animation of numbers shows at a time since it started (cumulative repeats
  // add up), held at its ends whatever its fill; null for other animations.
  std::optional<double> numberAt(double elapsed) const;
  // What the animation gives its key path at a time since it started (in its own time: its speed
  // and time offset applied by the caller): a basic animation's value between from, to and by (a
  // missing from or to is `model`, the layer's own value), a key-frame animation's between its
  // values (evenly spaced), a transition's progress from 0 to 1. Null when it gives none then:
  // before its begin without a backwards fill, after its end without a forwards one, or values it
  // cannot mix.
  std::optional<AnimationValue> valueAt(double elapsed, const AnimationValue& model) const;
  // The timing function's curve: how far along a cycle is at a share of its time (0…1).
  static double timingCurve(const std::string& timingFunction, double share);

  // Set by the layer that runs it.
  double startTime() const { return startTime_; }
  bool isFinishedForTesting() const { return finished_; }

 private:
  friend class Layer;
  // How far along from→to the animation stands (its timing function applied, autoreverse folded
  // back) and how many whole cycles lie behind it; null where nothing shows (see valueAt).
  struct Phase {
    double along = 0;
    double cycles = 0;
  };
  std::optional<Phase> phaseAt(double elapsed, bool holdEnds) const;
  double startTime_ = 0;
  bool finished_ = false;
};

}  // namespace ui
