#pragma once

#include <functional>
#include <string>

// A message a service has for the user (an upload that went through, a refused chat message, the
// day's text-message limit). The service only says it; the screen side, installed by the
// composition root, decides how it is shown. Main thread only.
class UserNotice {
 public:
  using Presenter = std::function<void(const std::string& text)>;

  // The screen side's presenter for the current application object; none removes it.
  static void setPresenter(Presenter presenter);
  static void message(const std::string& text);
};
