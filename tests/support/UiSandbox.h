#pragma once

#include "platform/device/Device.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RemoteImage.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

#include <memory>

namespace testing_support {

// An application delegate whose window is the test's.
class SandboxDelegate : public ui::ApplicationDelegate {
 public:
  ui::WindowRef appWindow;
  ui::WindowRef window() const override { return appWindow; }
};

// A UI world for one test: virtual time on a run loop of its own, the case's application (which
// starts with no alerts, a hidden HUD, no image fetcher and the keyboard down) with a delegate and
// a key window of the default device's screen, and the HUD flag unset. What is not the
// application's is put back when the test ends.
class UiSandbox {
 public:
  foundation::ManualClock clock{1.7e9};
  foundation::RunLoop loop{clock};
  std::shared_ptr<SandboxDelegate> delegate = std::make_shared<SandboxDelegate>();
  ui::WindowRef window;
  ui::Driver driver;

  UiSandbox() {
    clean();
    window = std::make_shared<ui::Window>();
    delegate->appWindow = window;
    ui::Application::sharedApplication().setDelegate(delegate);
    window->makeKeyAndVisible();
  }
  ~UiSandbox() { clean(); }

  void advance(double seconds) { loop.advance(seconds); }
  void setHudAllowed(bool allowed) { foundation::UserDefaults::standard().setBool("isCanShowOtherWindow", allowed); }

 private:
  static void clean() { foundation::UserDefaults::standard().removeObjectForKey("isCanShowOtherWindow"); }
};

}  // namespace testing_support
