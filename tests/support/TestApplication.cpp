#include "support/TestApplication.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"
#include "program/AppComposition.h"
#include "program/AppServices.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

namespace {
std::unique_ptr<AppServices>& application() {
  static std::unique_ptr<AppServices> services;
  return services;
}
uint64_t g_orderFaultsBefore = 0;
// The main loop in force when the case began: the case's own loop (its fixture's, or its body's)
// is the first made over it.
const foundation::RunLoop* g_loopBeforeCase = nullptr;
// The screens alive as the case's loop began to end, its timers and tasks still standing.
std::map<std::string, size_t> g_screensAtLoopEnd;

// Screens end with their application object, and the case's loop ends with the case, before its
// end's check: a screen that only the loop's timers or tasks still hold (a timer that holds its
// screen, a task posted with it) would be gone by then, and is named here. As at the case's end,
// the application's screens close first; what the fixture still holds (made before its loop) is
// left to the end's check.
void watchCaseLoopEnd(const foundation::RunLoop& loop, foundation::RunLoop::EndStage stage) {
  if (!application() || loop.previousMain() != g_loopBeforeCase) return;
  if (stage == foundation::RunLoop::EndStage::Ending) {
    if (auto* app = ui::Application::existingApplication()) app->closeScreens();
    g_screensAtLoopEnd = ui::liveScreens();
    return;
  }
  std::map<std::string, size_t> held;
  const auto left = ui::liveScreens();
  for (const auto& [name, count] : g_screensAtLoopEnd) {
    const auto still = left.find(name);
    const size_t now = still == left.end() ? 0 : still->second;
    if (count > now) held[name] = count - now;
  }
  g_screensAtLoopEnd.clear();
  if (!held.empty())
    ADD_FAILURE() << "screens outlived their application object, held by a timer or a task of the case's run loop: "
                  << ui::describeLiveScreens(held);
}

// Ends the case's application object. Within a case (a restart) the test's body and fixture still
// hold what they made (its window, the screen it reads), so only the case's end (`caseEnds`) asks
// that no screen is left.
void endApplication(bool caseEnds) {
  if (!application()) return;
  // As the program ends: the screens first, while the services they tell on their way out stand.
  if (auto* app = ui::Application::existingApplication()) app->closeScreens();
  application()->endHooks();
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

void startCaseApplication() {
  g_loopBeforeCase = foundation::RunLoop::installedMain();
  foundation::RunLoop::setEndObserver(&watchCaseLoopEnd);
  startTestApplication();
}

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
  AppComposition::installServiceHooks(*application());
  AppComposition::installScreenHooks(*application());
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
