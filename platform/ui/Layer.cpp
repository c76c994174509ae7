#include "platform/ui/Layer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <cmath>

namespace ui {

Animation Animation::basic(std::string keyPath) {
  Animation a;
  a.kind = Kind::Basic;
  a.keyPath = std::move(keyPath);
  return a;
}

Animation Animation::keyframe(std::string keyPath) {
  Animation a;
  a.kind = Kind::Keyframe;
  a.keyPath = std::move(keyPath);
  return a;
}

Animation Animation::transition(std::string type, std::string subtype) {
  Animation a;
  a.kind = Kind::Transition;
  a.type = std::move(type);
  a.subtype = std::move(subtype);
  return a;
}

double Animation::activeDuration() const {
  if (repeatsForever()) return std::numeric_limits<double>::infinity();
  double once = duration * (autoreverses ? 2 : 1);
  return once * (repeatCount > 0 ? static_cast<double>(repeatCount) : 1.0);
}

std::optional<double> Animation::numberAt(double elapsed) const {
  if (kind != Kind::Basic || duration <= 0) return std::nullopt;
  auto num = [](const std::optional<AnimationValue>& v) -> std::optional<double> {
    if (v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
    return std::nullopt;
  };
  double from = num(fromValue).value_or(0);
  std::optional<double> to = num(toValue);
  if (!to) {
    if (auto by = num(byValue))
      to = from + *by;
    else
      return std::nullopt;
  }
  double t = std::min(std::max(elapsed, 0.0), activeDuration());
  double cycle = duration * (autoreverses ? 2 : 1);
  double iteration = std::floor(t / cycle);
  double within = t - iteration * cycle;
  if (t >= activeDuration() && t > 0) {
    iteration = std::max(0.0, iteration - (within == 0 ? 1 : 0));
    within = within == 0 ? cycle : within;
  }
  double fraction = within <= duration ? within / duration : 2 - within / duration;
  double value = from + (*to - from) * fraction;
  if (cumulative && !autoreverses) value += iteration * (*to - from);
  return value;
}

Layer* Layer::superlayer() const {
  auto* super = owner_ ? owner_->superview() : nullptr;
  return super ? &super->layer() : nullptr;
}

double Layer::mediaTime() { return foundation::RunLoop::main().time(); }

double Layer::convertTimeFromLayer(double time, const Layer* from) const {
  // Both ways go through the root's (media) time.
  auto toLocal = [](const Layer* layer, double t, auto&& self) -> double {
    if (!layer) return t;
    double parent = self(layer->superlayer(), t, self);
    return (parent - layer->beginTime) * layer->speed + layer->timeOffset;
  };
  auto toMedia = [](const Layer* layer, double t, auto&& self) -> double {
    if (!layer) return t;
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
  running->finished_ = false;
  animations_.emplace_back(key, running);
  if (auto d = running->delegate.lock()) d->animationDidStart(*running);
  double active = running->activeDuration();
  double rate = speed * running->speed;
  if (std::isfinite(active) && rate > 0) {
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
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.second == animation; });
  if (it == animations_.end() || animation->finished_) return;
  animation->finished_ = true;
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
      auto keep = a;
      if (keep->finished_) {
        animations_.erase(
            std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.second == keep; }));
      } else {
        stop(keep, false);
      }
      return;
    }
}

std::vector<std::string> Layer::animationKeysForTesting() const {
  std::vector<std::string> keys;
  for (const auto& [k, a] : animations_) keys.push_back(k);
  return keys;
}

}  // namespace ui
