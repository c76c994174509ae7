#pragma once

#include <functional>
#include <string>
#include <utility>

// A message a service has for the user (an upload that went through, a refused chat message, the
// day's text-message limit). The service only says it; the screen side, installed by the
// composition root, decides how it is shown. One for each application object, handed to the
// services that speak; main thread only.
class UserNotice {
 public:
  using Presenter = std::function<void(const std::string& text)>;

  UserNotice() = default;
  UserNotice(const UserNotice&) = delete;
  UserNotice& operator=(const UserNotice&) = delete;

  // The one of the data layer in force, for the program's own messages.
  static UserNotice& sharedInstance();

  // The screen side's presenter; none removes it.
  void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  bool isPresented() const { return bool(presenter_); }
  void message(const std::string& text) const;

 private:
  Presenter presenter_;
};
