#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"

#include <memory>
#include <optional>

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

// The signed-in user's avatar as the centre pages show it: a round button with the user's picture,
// or the default head when nobody is signed in; a tap opens the user centre.

// Rounds the button and paints the picture. `signedInBorder`, when given, rings the picture of a
// signed-in user in that colour (the default head never has a ring).
void showUserAvatar(ui::Button& button, std::optional<ui::Color> signedInBorder = std::nullopt);

// A new 29-point avatar button, painted, as the right item of the screen's navigation bar; the
// caller adds its tap action.
std::shared_ptr<ui::Button> installNavigationAvatar(ui::ViewController& screen);

// Pushes the user centre onto the stack; nothing without a stack.
void pushUserCenter(ui::NavigationController* nav);
