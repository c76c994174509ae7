/*
 * Runs an endless rotation on a layer and freezes or resumes it through the layer's own timing,
 * leaving the animation attached.
 */
#include "view/media/DiscSpin.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

#include <numbers>

namespace disc_spin {

void start(ui::Layer& layer, const std::string& key) {
  layer.removeAnimationForKey(key);
  auto turn = ui::Animation::basic("transform.rotation.z");
  turn.toValue = static_cast<double>(static_cast<float>(2 * std::numbers::pi));
  turn.duration = kTurnSeconds;
  turn.cumulative = true;
  turn.repeatCount = ui::Animation::kRepeatForever;
  layer.addAnimation(turn, key);
}

void stop(ui::Layer& layer, const std::string& key) { layer.removeAnimationForKey(key); }

void pauseLayer(ui::Layer& layer) {
  const double pausedTime = layer.convertTimeFromLayer(ui::Layer::mediaTime(), nullptr);
  layer.speed = 0;
  layer.timeOffset = pausedTime;
}

void resumeLayer(ui::Layer& layer) {
  const double pausedTime = layer.timeOffset;
  layer.speed = 1;
  layer.timeOffset = 0;
  layer.beginTime = 0;
  // The offsets are cleared first so that this reads unshifted time: frozen at 12 and resumed at
  // 20 gives beginTime 8, and 20 - 8 continues at 12 without a jump.
  const double sincePause = layer.convertTimeFromLayer(ui::Layer::mediaTime(), nullptr) - pausedTime;
  layer.beginTime = sincePause;
}

bool isPaused(const ui::Layer& layer) { return layer.speed == 0; }

}  // namespace disc_spin
