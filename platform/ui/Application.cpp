/*
 * Keeps what is on screen for one running application and routes events to it: windows are held
 * weakly, while the delegate, alerts, sheets and pending screen changes are held strongly until
 * closeScreens() lets them go. Windows register when shown, and that list, sorted front to back,
 * decides where a touch lands and which window becomes key when the key one goes. A touch is bound
 * to a window when it begins, and the later phases go to that window. Life-cycle calls move the
 * application state and tell the delegate, in an order the delegate can observe.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Alert.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

Application& Application::sharedApplication() {
  // The constructor is private, so the factory calls new itself; std::make_unique could not reach
  // it.
  return foundation::ServiceHost::current().service<Application>(
      [] { return std::unique_ptr<Application>(new Application()); });
}

Application* Application::existingApplication() { return foundation::ServiceHost::current().existing<Application>(); }

Application::~Application() { closeScreens(); }

void Application::closeScreens() {
  // The screens go while everything they may tell on their way out (this object among them) is
  // still whole: a window that goes leaves the list of windows, a view that goes the first responder.
  firstResponder_ = nullptr;
  // Moved into locals first, so code that runs while these are released finds the members already
  // empty, and a second call, as from the destructor, has nothing left to release.
  auto delegate = std::move(delegate_);
  auto alerts = std::move(alerts_);
  auto sheets = std::move(sheets_);
  auto changes = std::move(screenChanges_);
  // Someone else may still hold an alert or a sheet, so each is marked as down before this
  // reference goes.
  for (auto& alert : alerts) alert->visible_ = false;
  for (auto& sheet : sheets) sheet->visible_ = false;
  alerts.clear();
  sheets.clear();
  changes.clear();
  delegate.reset();
  // Cleared again, as what ran during the releases above may have set it.
  firstResponder_ = nullptr;
}

// The change goes from the application when the timer does, whether it ran or its loop ended first.
struct Application::KeptScreenChange {
  // Weak, so the timer does not keep the change's screens alive. The struct cannot be copied,
  // because the end of one copy would drop the change while the timer still waits for it.
  std::weak_ptr<std::function<void()>> change;
  explicit KeptScreenChange(std::weak_ptr<std::function<void()>> c) : change(std::move(c)) {}
  KeptScreenChange(const KeptScreenChange&) = delete;
  KeptScreenChange& operator=(const KeptScreenChange&) = delete;
  ~KeptScreenChange() {
    // Still kept: the application that keeps it has not closed its screens, so it stands.
    if (auto held = change.lock())
      if (auto* app = existingApplication()) std::erase(app->screenChanges_, held);
  }
};

void Application::performScreenChangeAfter(double delay, std::function<void()> change) {
  auto held = std::make_shared<std::function<void()>>(std::move(change));
  screenChanges_.push_back(held);
  // std::function needs a copyable callable, so copies of the lambda share one KeptScreenChange,
  // whose destructor runs when the last copy goes.
  foundation::RunLoop::main().performAfter(delay, [kept = std::make_shared<KeptScreenChange>(held)] {
    // Gone with the screens it held: their application has closed them.
    auto change = kept->change.lock();
    if (!change) return;
    // Off the list before it runs; the local reference keeps the function alive during its own
    // call, and the destructor later finds nothing to drop.
    std::erase(sharedApplication().screenChanges_, change);
    (*change)();
  });
}

std::vector<WindowRef> Application::windows() const {
  std::vector<WindowRef> out;
  for (auto& w : windows_)
    if (auto window = w.lock(); window && !window->isHidden()) out.push_back(window);
  // Windows given as (level, show order) (0, 5), (0, 7), (1, 2) come out as (1, 2), (0, 7), (0,
  // 5).
  std::stable_sort(out.begin(), out.end(), [](const WindowRef& a, const WindowRef& b) {
    if (a->windowLevel() != b->windowLevel()) return a->windowLevel() > b->windowLevel();
    return a->showOrder() > b->showOrder();
  });
  return out;
}

Window* Application::keyWindow() const { return key_.lock().get(); }

View* Application::hitTest(Point screenPoint) {
  for (auto& window : windows()) {
    // Pending layout is done first, so the hit is tested against current frames. A window that
    // yields no view lets the point through to the next one behind.
    window->layoutIfNeeded();
    if (auto* hit = window->hitTest(window->convertPointFromScreen(screenPoint), nullptr)) return hit;
  }
  return nullptr;
}

bool Application::sendTouch(TouchPhase phase, Point screenPoint, int tapCount, std::optional<double> time) {
  auto window = touchWindow_.lock();
  // A window that has stopped following its touch counts as none, so later phases return false
  // until a new touch begins.
  if (window && !window->isTouching()) window.reset();
  if (phase == TouchPhase::Began) {
    if (window) window->touchCancel();
    touchWindow_.reset();
    View* hit = hitTest(screenPoint);
    WindowRef target =
        hit && hit->window() ? std::static_pointer_cast<Window>(hit->window()->shared_from_this()) : nullptr;
    // The window is remembered only once it has accepted the touch; otherwise moves would go to a
    // window that follows nothing.
    if (!target || !target->touchDown(target->convertPointFromScreen(screenPoint), tapCount, time)) return false;
    touchWindow_ = target;
    return true;
  }
  if (!window) return false;
  switch (phase) {
    case TouchPhase::Moved: window->touchMove(window->convertPointFromScreen(screenPoint), time); break;
    case TouchPhase::Ended: window->touchUp(window->convertPointFromScreen(screenPoint), time); break;
    case TouchPhase::Cancelled: window->touchCancel(); break;
    default: break;
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touchWindow_.reset();
  return true;
}

void Application::windowShown(const WindowRef& window) {
  std::erase_if(windows_, [](auto& w) { return w.expired(); });
  for (auto& w : windows_)
    if (w.lock() == window) return;
  // The position in the list does not matter, since windows() sorts by level and show order.
  windows_.push_back(window);
}

void Application::windowHidden(const Window* window) {
  // The pointer is followed only when key_ still locks to it, so a window already being destroyed
  // is merely compared by address.
  if (key_.lock().get() == window && window && window->isHidden()) {
    // The key window goes to the front-most window left.
    key_.reset();
  }
  std::erase_if(windows_, [&](auto& w) {
    auto locked = w.lock();
    return !locked || (locked.get() == window && locked->isHidden());
  });
  // Also true when the key window has been destroyed or none was ever set; a key window that is
  // still alive keeps its role.
  if (key_.expired()) {
    auto list = windows();
    for (auto& w : list)
      if (w.get() != window) {
        key_ = w;
        break;
      }
  }
}

void Application::setKeyWindow(const Window* window) {
  // Only a registered window can become key, so windowShown() has to come first.
  for (auto& w : windows_)
    if (auto locked = w.lock(); locked.get() == window) key_ = locked;
}

bool Application::canOpenURL(const std::string& url) const {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = foundation::toLower(url.substr(0, colon));
  static const std::set<std::string> builtIn{"http", "https", "tel", "sms", "mailto", "itms-apps", "itms"};
  return builtIn.count(scheme) || schemes_.count(scheme);
}

bool Application::openURL(const std::string& url) {
  // Recorded before the check, so refused addresses appear in openedURLs() too.
  opened_.push_back(url);
  return canOpenURL(url);
}

void Application::openURL(const std::string& url, std::function<void(OpenResult)> done) {
  const OpenResult opened = openURL(url) ? OpenResult::Opened : OpenResult::NoProgram;
  // A bare "tel:" has size 4 and is not taken as a telephone number.
  const bool phone = url.size() > 4 && foundation::toLower(url.substr(0, 4)) == "tel:";
  if (phone && dialer_) {
    // Called from the dialer's own thread's hand-back: nothing is told once the application ended.
    dialer_(url, [tie = foundation::ServiceHost::tie(), done = std::move(done)](OpenResult result) {
      if (tie.holds() && done) done(result);
    });
    return;
  }
  // Posted rather than called, so the caller never gets its answer inside its own call.
  foundation::RunLoop::main().post([tie = foundation::ServiceHost::tie(), done = std::move(done), opened] {
    if (tie.holds() && done) done(opened);
  });
}

bool Application::launch(const Json& options) {
  // The delegate sees Inactive while it finishes launching and Active once told it is active. Its
  // false answer is returned but does not stop the activation.
  state_ = ApplicationState::Inactive;
  bool ok = delegate_ ? delegate_->applicationDidFinishLaunchingWithOptions(options) : true;
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->applicationDidBecomeActive();
  return ok;
}

void Application::enterBackground() {
  if (state_ == ApplicationState::Background) return;
  // Told before the state changes, so the delegate still reads the old state here and Background
  // in the next call.
  if (delegate_) delegate_->applicationWillResignActive();
  state_ = ApplicationState::Background;
  if (delegate_) delegate_->applicationDidEnterBackground();
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->applicationWillEnterForeground();
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->applicationDidBecomeActive();
}

void Application::receiveRemoteNotification(const Json& userInfo) {
  if (delegate_) delegate_->applicationDidReceiveRemoteNotification(userInfo);
}

void Application::terminate() {
  if (delegate_) delegate_->applicationWillTerminate();
}

void Application::sendMotion(EventSubtype subtype) {
  Event event;
  event.type = EventType::Motion;
  event.subtype = subtype;
  Responder* start = nullptr;
  auto key = key_.lock();
  // A first responder that is not a View, or that sits in another window, is passed over for the
  // key window; with no key window the motion is dropped.
  if (auto* first = dynamic_cast<View*>(Responder::currentFirstResponder());
      first && key && first->window() == key.get())
    start = first;
  if (!start) start = key.get();
  if (!start) return;
  auto keep = key;
  start->motionBegan(subtype, event);
  start->motionEnded(subtype, event);
}

}  // namespace ui
