/*
 * Works out what a layer shows at a moment by laying its animations over its view's model values,
 * and runs the life of those animations. addAnimation stores a copy with its start time and books
 * its end on the main run loop; that timer and the removal of an unfinished animation both end in
 * stop, which tells the delegate. presentation walks the same list in order and folds the values
 * into one LayerPresentation, leaving the model as it is. Start times are kept in the layer's
 * local time, reached from the run loop's clock through the chain of superlayers.
 */
#include "platform/ui/Layer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TransformProduct.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

namespace {

Transform3D translation(double x, double y) {
  Transform3D t;
  t.m[3][0] = x;
  t.m[3][1] = y;
  return t;
}

// Gives nothing both for a missing value and for one of another type, so a mismatched animation
// leaves the layer as it was instead of throwing from std::get.
std::optional<double> number(const std::optional<AnimationValue>& v) {
  if (v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
  return std::nullopt;
}

// The turn of a transform about z, as far as its 2-D part says.
double turnOf(const Transform3D& t) { return std::atan2(t.m[0][1], t.m[0][0]); }

// A transition over the layer: those that bring the new look in from a side move the layer in from
// there; the rest fade it in.
void applyTransition(const Animation& transition, double progress, LayerPresentation& p) {
  // The part still to go: at progress 0.25 it is 0.75, so a layer 320 wide coming from the left
  // stands 240 left of its place, and a fading one shows a quarter of its opacity. The clamp stops
  // overshoot past either end.
  const double rest = 1 - std::clamp(progress, 0.0, 1.0);
  if (transition.type == "moveIn" || transition.type == "push") {
    const std::string& from = transition.subtype;
    if (from == "fromLeft")
      p.position.x -= rest * p.bounds.width();
    else if (from == "fromTop")
      p.position.y -= rest * p.bounds.height();
    else if (from == "fromBottom")
      p.position.y += rest * p.bounds.height();
    else
      p.position.x += rest * p.bounds.width();
  } else if (transition.type != "reveal") {
    // A reveal uncovers the new look where it lies; with the old one gone nothing moves.
    p.opacity *= 1 - rest;
  }
}

// One animation's value laid onto what the layer shows, by its key path.
void apply(const Animation& animation, double elapsed, LayerPresentation& p) {
  if (animation.kind == Animation::Kind::Transition) {
    if (auto progress = number(animation.valueAt(elapsed, 0.0))) applyTransition(animation, *progress, p);
    return;
  }
  // The model value passed on is what p holds now, so it already includes the animations applied
  // before this one. A key path not listed here changes nothing.
  const std::string& key = animation.keyPath;
  auto numberFrom = [&](double model) { return number(animation.valueAt(elapsed, model)); };
  if (key == "position") {
    auto v = animation.valueAt(elapsed, p.position);
    if (v && std::holds_alternative<Point>(*v)) p.position = std::get<Point>(*v);
  } else if (key == "position.x") {
    if (auto v = numberFrom(p.position.x)) p.position.x = *v;
  } else if (key == "position.y") {
    if (auto v = numberFrom(p.position.y)) p.position.y = *v;
  } else if (key == "bounds") {
    auto v = animation.valueAt(elapsed, p.bounds);
    if (v && std::holds_alternative<Rect>(*v)) p.bounds = std::get<Rect>(*v);
  } else if (key == "bounds.size.width") {
    if (auto v = numberFrom(p.bounds.width())) p.bounds.size.width = *v;
  } else if (key == "bounds.size.height") {
    if (auto v = numberFrom(p.bounds.height())) p.bounds.size.height = *v;
  } else if (key == "opacity") {
    if (auto v = numberFrom(p.opacity)) p.opacity = *v;
  } else if (key == "transform") {
    auto v = animation.valueAt(elapsed, p.transform);
    if (v && std::holds_alternative<Transform3D>(*v)) p.transform = std::get<Transform3D>(*v);
  } else if (key == "transform.rotation.z" || key == "transform.rotation") {
    // The turn takes the place of the transform's own.
    const double own = turnOf(p.transform);
    // Only the difference is added: with an own turn of 0.5 and a value of 2, a turn of 1.5 goes
    // in.
    if (auto v = numberFrom(own)) p.transform = concat(Transform3D::rotationZ(*v - own), p.transform);
  } else if (key == "transform.scale") {
    // The scale multiplies the transform's own, hence the neutral model value 1: an own scale of 2
    // and a value of 1.5 show 3.
    if (auto v = numberFrom(1)) p.transform = concat(Transform3D::scale(*v, *v, 1), p.transform);
  } else if (key == "transform.scale.x") {
    if (auto v = numberFrom(1)) p.transform = concat(Transform3D::scale(*v, 1, 1), p.transform);
  } else if (key == "transform.scale.y") {
    if (auto v = numberFrom(1)) p.transform = concat(Transform3D::scale(1, *v, 1), p.transform);
  } else if (key == "transform.translation.x") {
    // The shift is the second operand, while turns and scales are the first. Matrix products do
    // not commute, so swapping the operands would change the result for a turned or scaled layer.
    if (auto v = numberFrom(0)) p.transform = concat(p.transform, translation(*v, 0));
  } else if (key == "transform.translation.y") {
    if (auto v = numberFrom(0)) p.transform = concat(p.transform, translation(0, *v));
  }
}

}  // namespace

LayerPresentation Layer::presentation() const {
  LayerPresentation p;
  if (owner_) {
    const Rect& frame = owner_->frame();
    p.position = {frame.midX(), frame.midY()};
    p.bounds = owner_->bounds();
    p.opacity = owner_->alpha();
  }
  p.transform = transform;
  if (animations_.empty()) return p;
  const double now = localTime();
  for (const auto& [key, animation] : animations_) {
    // Seconds of local time become the animation's own: started at 10 with speed 2 and no offset,
    // it is 1 into its course at 10.5.
    const double elapsed = (now - animation->startTime_) * animation->speed + animation->timeOffset;
    apply(*animation, elapsed, p);
  }
  return p;
}

Layer* Layer::superlayer() const {
  auto* super = owner_ ? owner_->superview() : nullptr;
  return super ? &super->layer() : nullptr;
}

double Layer::mediaTime() { return foundation::RunLoop::main().time(); }

// A null layer on either side stands for media time. With beginTime 3, speed 2 and timeOffset 1
// under the root, media time 7 is local 9, and 9 leads back to 7. Going down, the superlayers are
// applied first; going up, the layer's own timing is undone first.
double Layer::convertTimeFromLayer(double time, const Layer* from) const {
  // Both ways go through the root's (media) time.
  auto toLocal = [](const Layer* layer, double t, auto&& self) -> double {
    if (!layer) return t;
    double parent = self(layer->superlayer(), t, self);
    return (parent - layer->beginTime) * layer->speed + layer->timeOffset;
  };
  auto toMedia = [](const Layer* layer, double t, auto&& self) -> double {
    if (!layer) return t;
    // At speed 0 the local time stands still and has no inverse; beginTime stands in for it and
    // avoids a division by zero.
    double parent = layer->speed == 0 ? layer->beginTime : (t - layer->timeOffset) / layer->speed + layer->beginTime;
    return self(layer->superlayer(), parent, self);
  };
  return toLocal(this, toMedia(from, time, toMedia), toLocal);
}

double Layer::localTime() const { return convertTimeFromLayer(mediaTime(), nullptr); }

void Layer::addAnimation(const Animation& animation, const std::string& requestedKey) {
  std::string key = requestedKey;
  if (key.empty())
    key = animation.kind == Animation::Kind::Transition ? std::string("transition")
                                                        : std::string("#").append(std::to_string(++unnamed_));
  removeAnimationForKey(key);
  auto running = std::make_shared<Animation>(animation);
  running->startTime_ = animation.beginTime > 0 ? animation.beginTime : localTime();
  // The caller's animation may be a copy of one that has already ended; with the flag still set,
  // stop would return early.
  running->finished_ = false;
  animations_.emplace_back(key, running);
  if (auto d = running->delegate.lock()) d->animationDidStart(*running);
  double active = running->activeDuration();
  double rate = speed * running->speed;
  // An endless animation, or one whose rate is not positive, gets no timer and stays until it is
  // removed. With both begun now, an active duration of 3 at layer speed 2 and animation speed 0.5
  // ends after 3.
  if (std::isfinite(active) && rate > 0) {
    // The timer owns neither side. If the layer is gone, or the animation was removed or replaced
    // meanwhile, it does nothing.
    std::weak_ptr<Layer> weak = weak_from_this();
    std::weak_ptr<Animation> weakAnimation = running;
    // An animation that begins later (beginTime in the layer's time) ends that much later.
    double delay = std::max(0.0, running->startTime_ - localTime()) / speed;
    foundation::RunLoop::main().performAfter(delay + active / rate, [weak, weakAnimation] {
      auto layer = weak.lock();
      auto anim = weakAnimation.lock();
      if (layer && anim) layer->stop(anim, true);
    });
  }
}

void Layer::stop(const std::shared_ptr<Animation>& animation, bool finished) {
  // The search goes by identity, not by key, because the key may by now belong to a newer
  // animation.
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.second == animation; });
  if (it == animations_.end() || animation->finished_) return;
  animation->finished_ = true;
  // Flag and list are settled before the delegate hears of it: the delegate may add or remove
  // animations, which would invalidate the iterator, and a nested stop must find the work done. A
  // completed animation with removedOnCompletion off stays in the list and goes on being applied.
  if (!finished || animation->removedOnCompletion) animations_.erase(it);
  if (auto d = animation->delegate.lock()) d->animationDidStop(*animation, finished);
}

std::shared_ptr<const Animation> Layer::animationForKeyForTesting(const std::string& key) const {
  for (const auto& [k, a] : animations_)
    if (k == key) return a;
  return nullptr;
}

void Layer::removeAnimationForKey(const std::string& key) {
  for (const auto& [k, a] : animations_)
    if (k == key) {
      // The copy keeps the animation alive, since erasing destroys the list entry that a refers
      // to.
      auto keep = a;
      // One kept after its end has already reported its stop, so it leaves without a second call
      // to the delegate.
      if (keep->finished_) {
        animations_.erase(
            std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.second == keep; }));
      } else {
        stop(keep, false);
      }
      // The list has changed under the loop, so its iterators can no longer be used.
      return;
    }
}

std::vector<std::string> Layer::animationKeysForTesting() const {
  std::vector<std::string> keys;
  for (const auto& [k, a] : animations_) keys.push_back(k);
  return keys;
}

}  // namespace ui
