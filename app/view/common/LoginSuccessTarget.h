#pragma once

#include <functional>

namespace ui {
class NavigationController;
}

// What an opener hands the login screen, which it opens by interface-file name ("LoginController")
// without knowing its class: the completion run after a successful login, once the screen has gone.
class LoginSuccessTarget {
 public:
  virtual ~LoginSuccessTarget() = default;
  virtual void setLoginSuccessBlock(std::function<void()> block) = 0;
};

// Runs `then` at once when signed in; otherwise pushes the login screen on `nav` with `then` as its
// completion (nothing when either is missing).
void whenSignedIn(ui::NavigationController* nav, std::function<void()> then);
