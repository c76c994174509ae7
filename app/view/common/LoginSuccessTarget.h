#pragma once

#include <functional>

// What an opener hands the login screen, which it opens by interface-file name ("LoginController")
// without knowing its class: the completion run after a successful login, once the screen has gone.
class LoginSuccessTarget {
 public:
  virtual ~LoginSuccessTarget() = default;
  virtual void setLoginSuccessBlock(std::function<void()> block) = 0;
};
