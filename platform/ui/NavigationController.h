#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <vector>

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool animated) {}
  virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool animated) {}
};

// A stack of screens under a navigation bar. The top screen's view fills the area below the bar
// (64 pt from the top while the bar shows and is opaque, or under a translucent bar when the
// screen extends its top edge). Animated pushes and pops take kTransitionDuration; the stack
// changes at once, the leaving view goes when the animation ends.
class NavigationController : public ViewController {
 public:
  NavigationController() = default;
  explicit NavigationController(ViewControllerRef root);

  const std::vector<ViewControllerRef>& viewControllers() const { return stack_; }
  virtual void setViewControllers(std::vector<ViewControllerRef> controllers, bool animated = false);
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }

  virtual void pushViewController(const ViewControllerRef& controller, bool animated);
  // The popped screen, or null when the stack holds one screen or fewer.
  virtual ViewControllerRef popViewController(bool animated);
  virtual std::vector<ViewControllerRef> popToRootViewController(bool animated);
  virtual std::vector<ViewControllerRef> popToViewController(const ViewController* controller, bool animated);

  NavigationBar& navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& d) { delegate_ = d; }
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  // Animated pushes and pops under way, in every navigation controller.
  static int runningTransitions();

  // The frame a child's view gets.
  Rect contentFrameFor(const ViewController& child) const;

  void loadView() override;
  void viewWillLayoutSubviews() override;
  void beginAppearanceTransition(bool appearing, bool animated) override;
  void endAppearanceTransition() override;
  StatusBarStyle preferredStatusBarStyle() const override;

 protected:
  // Replaces the stack, showing the new top (used by every push and pop).
  void transition(std::vector<ViewControllerRef> stack, bool animated);

 private:
  bool isShowing() const;
  std::vector<ViewControllerRef> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  uint64_t transitionSeq_ = 0;
  bool barHidden_ = false;
};

// A view over the screens that a back takes away before any screen goes: a pop-up, a sheet, a
// full-screen player.
class ClosesOnBack {
 public:
  virtual ~ClosesOnBack() = default;
  // Goes as its own cancel or close would take it (a full-screen player leaves full screen). False
  // when it waits for an answer and stays; the back then goes no further.
  virtual bool closeOnBack() = 0;
  // False for a notice that goes by itself and covers nothing a back would reach: a back passes it.
  virtual bool standsBeforeBack() const { return true; }
};

enum class BackOutcome {
  Closed,   // an alert, a sheet or a pop-up went
  Kept,     // an alert or a pop-up that needs an answer stays, and so does everything under it
  Refused,  // the screen on top said no (and told the person why, or asked)
  Left,     // the screen on top goes
  Nothing,  // there is no screen to go back from
};

// The one way back, for the navigation bar's back button, the pan-back, the shell's `back` and the
// window's keys: the front alert or action sheet goes by its cancel button, else the front-most
// shown ClosesOnBack view closes, else an open side menu closes; only with none of them up is the
// screen (the screen on top when none is given) asked whether it may go (mayGoBack) and then made
// to go (goBack).
BackOutcome goBack(ViewController* screen = nullptr);
// The way forward, for the window's forward keys: the screen on top (or the one given) steps
// forward where it holds a step forward. Nothing happens while an alert, a sheet, a pop-up or an
// open side menu lies over the screen: forward answers and closes nothing. False when nothing moved.
bool goForward(ViewController* screen = nullptr);
// How far to the right a drag goes before it takes the way back (the pan-back of the screens, and
// of what covers them: a pop-up, an action sheet).
inline constexpr double kPanBackDistance = 100;

// The screen a person sees on top of the screens' window: through presented screens, the top of a
// navigation stack and the centre of the side-menu shell.
ViewController* screenOnTop();

}  // namespace ui
