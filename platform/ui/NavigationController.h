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
  ViewController* visibleViewController() const;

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

}  // namespace ui
