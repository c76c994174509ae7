#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

namespace ui {

// Window levels, front-most last.
constexpr double kWindowLevelNormal = 0;
constexpr double kWindowLevelStatusBar = 1000;
constexpr double kWindowLevelAlert = 2000;

// A window: the root of a view tree, with a root screen, a level and the touch delivery of its
// fingers. Windows start hidden; makeKeyAndVisible shows one and makes it the key window.
class Window : public View {
 public:
  Window();
  explicit Window(const Rect& frame);
  ~Window() override;

  ViewController* rootViewController() const { return root_.get(); }
  // The new root's view goes on top of the window's subviews; the old root's view leaves.
  void setRootViewController(ViewControllerRef controller);

  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  void setHidden(bool hidden) override;
  // Order in which windows were shown (later is more to the front within a level).
  uint64_t showOrder() const { return showOrder_; }

  // Touch delivery: one finger at a time, at points in window coordinates. The finger's view is
  // found by hit testing (through every view's transform); the recognisers of that view and its
  // ancestors see the touch first (each when its delegate lets it), and the view gets its touches
  // unless a recogniser that cancels touches has recognised. `time` is when the finger did it on
  // the main run loop's clock (none: now). A finger on the screen, which may be over any window,
  // goes through Application::sendTouch.
  bool touchDown(Point point, int tapCount = 1, std::optional<double> time = std::nullopt);
  void touchMove(Point point, std::optional<double> time = std::nullopt);
  void touchUp(Point point, std::optional<double> time = std::nullopt);
  void touchCancel();
  bool isTouching() const { return active_ != nullptr; }

  // Points of the screen and of this window (the window lies at its frame).
  Point convertPointFromScreen(Point point) const;
  Point convertPointToScreen(Point point) const { return convertPointToSuperview(point); }

  Responder* nextResponder() const override;

 private:
  struct ActiveTouch;
  void deliver(TouchPhase phase);
  Event makeEvent() const;

  ViewControllerRef root_;
  std::shared_ptr<ActiveTouch> active_;
  double level_ = kWindowLevelNormal;
  uint64_t showOrder_ = 0;
};

using WindowRef = std::shared_ptr<Window>;

}  // namespace ui
