#pragma once

#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

// What a layer shows at a moment: its view's place, size, scroll offset, layer transform and
// opacity as the layer's animations put them then (the model's values where none does).
struct LayerPresentation {
  Point position;  // the frame's centre, in the superview's bounds coordinates
  Rect bounds;     // origin: the scroll offset
  Transform3D transform;
  double opacity = 1;
};

// The layer of a view: its look (corners, border, shadow, transform) and its animations, kept
// under keys.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  explicit Layer(View* owner) : owner_(owner) {}

  View* owner() const { return owner_; }
  Layer* superlayer() const;

  double cornerRadius = 0;
  bool masksToBounds = false;
  double borderWidth = 0;
  Color borderColor = Color::black();
  Color shadowColor = Color::black();
  double shadowOpacity = 0;
  double shadowRadius = 3;
  Size shadowOffset{0, -3};
  Transform3D transform;
  bool opaque = false;

  // Media timing of the layer: local time = (parent time − beginTime) × speed + timeOffset.
  double speed = 1;
  double timeOffset = 0;
  double beginTime = 0;
  double convertTimeFromLayer(double time, const Layer* from) const;
  // The run loop's current time in this layer's time space.
  double localTime() const;
  static double mediaTime();

  // Adds a copy of the animation under the key, replacing (and stopping) one already there. An
  // empty key files a transition as "transition" and anything else under a key of its own.
  void addAnimation(const Animation& animation, const std::string& key);
  std::shared_ptr<const Animation> animationForKeyForTesting(const std::string& key) const;
  void removeAnimationForKey(const std::string& key);
  std::vector<std::string> animationKeysForTesting() const;

  // Whether the layer holds an animation (running, waiting to begin, or kept after its end).
  bool hasAnimations() const { return !animations_.empty(); }
  // What the layer shows at the run loop's current time; what the renderer draws. Animations apply
  // in the order they were added, a later one over an earlier one of the same key path.
  LayerPresentation presentation() const;

 private:
  void stop(const std::shared_ptr<Animation>& animation, bool finished);

  View* owner_;
  std::vector<std::pair<std::string, std::shared_ptr<Animation>>> animations_;
  int unnamed_ = 0;
};

}  // namespace ui
