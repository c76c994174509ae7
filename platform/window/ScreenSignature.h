#pragma once

#include <cstdint>

// Whether the screen changed since it was last drawn, without drawing it: a hash of everything the
// renderer reads (the windows' view trees with their geometry, look, texts and pictures, the video
// pictures on show, the status bar, alerts, sheets and the HUD). Drawing a screen costs far more
// than reading it, so the window draws only when this changes. Main thread only.
namespace window {

uint64_t screenSignature();

// How the application lies on the upright phone: a view across the whole screen turned a quarter
// (the full-screen player shows landscape on the phone held upright, and a person turns the phone).
// 1 when that view is turned clockwise, -1 counter-clockwise, 0 when nothing is turned. The window
// turns with it, as a person would turn the phone.
int screenQuarterTurn();

}  // namespace window
