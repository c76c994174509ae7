#pragma once

#include "lib/DataCenter/NotificationNames.h"
#include "platform/ui/Window.h"

// The shake-aware window: the application window and the overlay windows made from this class
// post shakeEndNotification (no object) when a shake ends.
class CustomWindow : public ui::Window {
 public:
  static constexpr const char* kShakeEndNotification = notifications::kShakeEndNotification;

  using ui::Window::Window;
  void motionEnded(ui::EventSubtype motion, const ui::Event& event) override;
};
