#pragma once

#include <string>

namespace ui {
class Layer;
}

// The turning record of the audio pages: a layer turns once every five seconds without end, and
// pausing freezes it at its angle on the layer's own clock, so a resume goes on from there.
namespace disc_spin {

inline constexpr const char* kDiscKey = "rotationAnimation";
inline constexpr const char* kPictureKey = "rotationAnimation2";
inline constexpr double kTurnSeconds = 5;

// Replaces the turn under the key by a fresh one.
void start(ui::Layer& layer, const std::string& key);
void stop(ui::Layer& layer, const std::string& key);
void pauseLayer(ui::Layer& layer);
void resumeLayer(ui::Layer& layer);
// Whether the layer's clock stands still.
bool isPaused(const ui::Layer& layer);

}  // namespace disc_spin
