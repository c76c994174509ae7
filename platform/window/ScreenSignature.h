#pragma once

#include <cstdint>

// Whether the screen changed since it was last drawn, without drawing it: a hash of everything the
// renderer reads (the windows' view trees with their geometry, look, texts and pictures, the video
// pictures on show, the status bar, alerts, sheets and the HUD). Drawing a screen costs far more
// than reading it, so the window draws only when this changes. Main thread only.
namespace window {

uint64_t screenSignature();

}  // namespace window
