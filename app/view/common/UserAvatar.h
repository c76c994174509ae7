#pragma once

#include "lib/DataCenter/NotificationNames.h"

#include "platform/foundation/NotificationCenter.h"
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

// Paints the page's avatar again (its `setupUserAvatar`) whenever the session is ended on another
// device; the observation belongs to the page, which removes it with its other observers.
template <class Screen>
void observePushedOffForAvatar(Screen& screen, void (Screen::*setupUserAvatar)()) {
  std::weak_ptr<Screen> weak = screen.template sharedAs<Screen>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      notifications::kPushedOffNotification,
      [weak, setupUserAvatar](const foundation::Notification&) {
        if (auto self = weak.lock()) (self.get()->*setupUserAvatar)();
      },
      &screen);
}

// installNavigationAvatar with the page's tap action (its `onDidiTouchAvatar`).
template <class Screen>
std::shared_ptr<ui::Button> installNavigationAvatar(Screen& screen, void (Screen::*onDidiTouchAvatar)()) {
  auto avatar = installNavigationAvatar(static_cast<ui::ViewController&>(screen));
  avatar->addTarget(&screen, onDidiTouchAvatar, ui::ControlEventTouchUpInside);
  return avatar;
}
