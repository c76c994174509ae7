#include "support/TestApplication.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/ui/Application.h"
#include "program/AppComposition.h"
#include "program/AppServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testing_support {

namespace {
std::unique_ptr<AppServices>& application() {
  static std::unique_ptr<AppServices> services;
  return services;
}
uint64_t g_orderFaultsBefore = 0;

// Ends the case's application object. Within a case (a restart) the test's body and fixture still
// hold what they made (its window, the screen it reads), so only the case's end (`caseEnds`) asks
// that no screen is left.
void endApplication(bool caseEnds) {
  if (!application()) return;
  // As the program ends: the screens first, while the services they tell on their way out stand.
  if (auto* app = ui::Application::existingApplication()) app->closeScreens();
  AppComposition::uninstallScreenHooks();
  AppComposition::uninstallServiceHooks();
  // Screens end with their application object: one still alive now is held by something the case
  // started (a timer, a reply, a delegate, a cycle), and would run after the services it uses.
  if (const auto live = ui::liveScreens(); caseEnds && !live.empty())
    ADD_FAILURE() << "screens outlived their application object: " << ui::describeLiveScreens(live);
  application().reset();
  // What the case left due on the main loop runs now, with no application object in force: a reply
  // or a deferred call that outlived its application object asks for a service there and is counted
  // (the test main fails the case for it) instead of reaching the next application object's
  // services. Only what is due runs: waiting for replies still on the network would make the check
  // hang on how fast they came.
  if (auto* loop = foundation::RunLoop::installedMain(); loop && loop->isLoopThread()) loop->drain();
  if (const uint64_t faults = foundation::ServiceHost::orderFaults() - g_orderFaultsBefore)
    ADD_FAILURE() << faults << " service(s) used one listed after them in AppServices while made (see the log)";
}
}  // namespace

void startTestApplication() {
  endApplication(false);
  // The services end in the program's order, and a case that makes one using another listed after
  // it fails.
  application() = std::make_unique<AppServices>();
  g_orderFaultsBefore = foundation::ServiceHost::orderFaults();
  // Made first, so it ends last: services and screens remove their observations when they end.
  foundation::NotificationCenter::defaultCenter();
  // The services are tied to one another, and the screen side listens to them, as in the program
  // (see AppComposition).
  AppComposition::installServiceHooks();
  AppComposition::installScreenHooks();
}

void endTestApplication() { endApplication(true); }

void acknowledgeOrderFaults() { g_orderFaultsBefore = foundation::ServiceHost::orderFaults(); }

void restartTestApplication(const std::function<void()>& meanwhile, Screens screens) {
  // The case's screen stays where the test holds it: its delegate and windows go over to the new
  // application object, back to front, the key window last.
  std::shared_ptr<ui::ApplicationDelegate> delegate;
  std::vector<ui::WindowRef> windows;
  ui::WindowRef key;
  auto* last = screens == Screens::Kept ? ui::Application::existingApplication() : nullptr;
  if (last) {
    delegate = last->delegateRef();
    windows = last->windows();
    for (const auto& window : windows)
      if (window.get() == last->keyWindow()) key = window;
  }
  endApplication(false);
  if (meanwhile) meanwhile();
  startTestApplication();
  if (!delegate && windows.empty()) return;
  auto& app = ui::Application::sharedApplication();
  app.setDelegate(delegate);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) app.windowShown(*it);
  if (key) app.setKeyWindow(key.get());
}

}  // namespace testing_support
