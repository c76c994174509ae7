#pragma once

#include "platform/ui/ViewController.h"

#include <functional>

// Closes a screen once and then runs the completion: dismissed when it is alone on its stack,
// popped with animation otherwise. A screen on top leaves the stack at once (the slide follows),
// so that the completion opens its screen on top of the one this screen came from. The screen is
// held until the completion has run, since going back may drop its last owner.
void closeScreenThenRun(ui::ViewController& screen, std::function<void()> completion);
