#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class ActionSheet;

// The application delegate's callbacks, as the application object sends them.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // The application's main window.
  virtual WindowRef window() const { return nullptr; }
  virtual bool applicationDidFinishLaunchingWithOptions(const Json& options) { return true; }
  virtual void applicationDidBecomeActive() {}
  virtual void applicationWillResignActive() {}
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationWillTerminate() {}
  virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) {}
  virtual void applicationDidReceiveRemoteNotification(const Json& userInfo) {}
  virtual void applicationDidReceiveLocalNotification(const Json& userInfo) {}
};

enum class ApplicationState { Active, Inactive, Background };

// What became of an address handed on: a program took it, the system has none for it, or the one
// it has could not take it.
enum class OpenResult { Opened, NoProgram, Failed };

// The launch-options key under which the remote notification that launched the application comes.
inline constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";

// The application object: delegate, windows, alerts and sheets on screen, badge, status bar,
// open-URL requests, and the life-cycle events a test or the shell plays. It belongs to the
// running application (foundation::ServiceHost), so a new application starts with no screen.
class Application : public Responder {
 public:
  static Application& sharedApplication();
  // The current application's, when one has been made: for what must not make one (a view or a
  // window that goes while the application object ends its platform services, this one among them).
  static Application* existingApplication();
  ~Application() override;

  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  ApplicationDelegate* delegate() const { return delegate_.get(); }
  const std::shared_ptr<ApplicationDelegate>& delegateRef() const { return delegate_; }

  // Windows that have been shown, front-most first (higher level first, then the latest shown).
  std::vector<WindowRef> windows() const;
  Window* keyWindow() const;

  // A finger on the screen, as the touch screen reports it: it comes down on the topmost view under
  // it in any shown window (windows front-most first; inside a window, hit testing through every
  // view's transform), and the window it came down in follows it, wherever it moves, until it
  // lifts or is cancelled. Points are in the screen's coordinates, which are those of the
  // application window that covers it. `time`: when it happened on the main run loop's clock
  // (none: now). One finger at a time: a new one cancels the last. A down is true when the finger
  // landed on a view; the other phases are true while a window follows the finger.
  bool sendTouch(TouchPhase phase, Point screenPoint, int tapCount = 1, std::optional<double> time = std::nullopt);
  // The view a finger coming down at a point of the screen lands on (null: no window takes it).
  View* hitTest(Point screenPoint);

  int64_t applicationIconBadgeNumberForTesting() const { return badge_; }
  void setApplicationIconBadgeNumber(int64_t n) { badge_ = n; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false) { statusBarStyle_ = style; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false) { statusBarHidden_ = hidden; }
  bool isIdleTimerDisabledForTesting() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool v) { idleTimerDisabled_ = v; }
  void beginReceivingRemoteControlEvents() { remoteControl_ = true; }
  void endReceivingRemoteControlEvents() { remoteControl_ = false; }
  bool isReceivingRemoteControlEvents() const { return remoteControl_; }
  ApplicationState applicationState() const { return state_; }

  // Open-URL requests are recorded; an address opens when its scheme can be opened (http, https,
  // tel, sms, mailto and any scheme registered as installed).
  bool canOpenURL(const std::string& url) const;
  bool openURL(const std::string& url);
  // The same, answered once on the main loop, never inside the call, with what became of it: a
  // tel: address goes to the desktop's dialer where one is installed, which says whether a program
  // of the desktop took it, has none, or failed.
  void openURL(const std::string& url, std::function<void(OpenResult)> done);
  // The desktop's program for telephone numbers: the desktop window installs it, as it does the
  // clipboard; empty removes it. Handed a tel: address, it answers once, on the main loop, what
  // became of it. Without it (the shell, tests) a tel: address is only recorded, as any other.
  using Dialer = std::function<void(const std::string& address, std::function<void(OpenResult)> done)>;
  void setDialer(Dialer dialer) { dialer_ = std::move(dialer); }
  const std::vector<std::string>& openedURLs() const { return opened_; }
  void registerInstalledSchemeForTesting(const std::string& scheme) { schemes_.insert(scheme); }

  // Life-cycle events, in the order the platform sends them.
  bool launch(const Json& options = nullptr);
  void enterBackground();
  void enterForeground();
  void receiveRemoteNotification(const Json& userInfo);
  void terminate();
  // The screens go: the delegate with its windows, the alerts and the sheets. The composition root
  // calls it before the application object ends the services, so that a screen that reports or
  // saves on its way out still finds them; the destructor does it for an application that ends
  // without. Nothing else holds a screen strongly, so they end here, with their application object:
  // one still alive afterwards (liveScreens()) is a fault the composition root says.
  void closeScreens();

  // A motion event: to the first responder when it is in the key window, else to the key window;
  // it travels up the responder chain from there.
  void sendMotion(EventSubtype subtype);

  // Windows register when shown.
  void windowShown(const WindowRef& window);
  void windowHidden(const Window* window);
  void setKeyWindow(const Window* window);
  uint64_t nextShowOrder() { return ++showCounter_; }

  // What is still moving on the screens, which the shell waits for before it reads one: view
  // animations, navigation transitions and changes of screen still to come. The classes that start
  // them count them here.
  struct Motion {
    int viewAnimations = 0;
    int transitions = 0;
    int screenChanges = 0;
  };
  Motion& motion() { return *motion_; }
  // What a change that ends later holds to count itself out: a change that outlives this
  // application counts nothing in the next one.
  std::weak_ptr<Motion> motionToken() const { return motion_; }

  // Runs a change of screens (a navigation transition's end, a presentation's or dismissal's)
  // after `delay` on the main loop. The change holds the screens it moves, so the application keeps
  // it and the loop's timer only refers to it: at closeScreens() those screens go with the others
  // rather than outlive their application object, and a change whose loop ends first goes with it.
  void performScreenChangeAfter(double delay, std::function<void()> change);

 private:
  // The one first responder, in whichever window it is, is kept by Responder; the alerts and
  // sheets on screen by their classes.
  friend class Responder;
  friend class AlertView;
  friend class ActionSheet;
  // The finger the driver holds down on an action sheet is the application's touch too.
  friend class Driver;

  Application() = default;
  std::shared_ptr<ApplicationDelegate> delegate_;
  std::vector<std::weak_ptr<Window>> windows_;
  std::weak_ptr<Window> key_;
  std::weak_ptr<Window> touchWindow_;
  // Where a finger came down on an action sheet, while it stays down: a drag to the right from
  // there is the pan-back, which takes the sheet away as a back does.
  std::optional<Point> sheetDragFrom_;
  std::vector<std::string> opened_;
  std::set<std::string> schemes_;
  Dialer dialer_;
  int64_t badge_ = 0;
  uint64_t showCounter_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  ApplicationState state_ = ApplicationState::Inactive;
  bool statusBarHidden_ = false, idleTimerDisabled_ = false, remoteControl_ = false;
  Responder* firstResponder_ = nullptr;
  // True while the first responder resigns because another responder is becoming first.
  bool changingFirstResponder_ = false;
  std::shared_ptr<Motion> motion_ = std::make_shared<Motion>();
  // On screen, front-most last.
  std::vector<std::shared_ptr<AlertView>> alerts_;
  std::vector<std::shared_ptr<ActionSheet>> sheets_;
  // What the loop's timer holds of a change kept in screenChanges_.
  struct KeptScreenChange;
  std::vector<std::shared_ptr<std::function<void()>>> screenChanges_;
};

}  // namespace ui
