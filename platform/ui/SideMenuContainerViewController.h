#pragma once

#include "platform/ui/Gesture.h"
#include "platform/ui/SideMenuControl.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace ui {

enum class SideMenuPanMode { None = 0, CenterViewController = 1, SideMenu = 2, Default = 3 };

// A centre screen over a left (and optionally right) menu screen. Opening the left menu slides
// the centre screen right by the menu's width; the menus are hidden while closed. Setting a state
// starts a kAnimationDuration slide; the new state is recorded, and the completion runs, only
// when it ends (a later change started meanwhile wins). Pans follow the pan mode: on the menu, on
// the centre screen, or both.
class SideMenuContainerViewController : public ViewController, public SideMenuControl {
 public:
  static constexpr double kAnimationDuration = 0.3;

  static std::shared_ptr<SideMenuContainerViewController> containerWithCenter(
      const ViewControllerRef& center, const ViewControllerRef& leftMenu, const ViewControllerRef& rightMenu = nullptr);

  ViewController* centerViewController() const { return center_.get(); }
  void setCenterViewController(const ViewControllerRef& center);
  ViewController* leftMenuViewControllerForTesting() const { return left_.get(); }
  double leftMenuWidthForTesting() const { return leftWidth_; }
  void setLeftMenuWidth(double w);
  SideMenuPanMode panModeForTesting() const { return panMode_; }
  void setPanMode(SideMenuPanMode mode);

  MenuState menuState() const override { return state_; }
  void setMenuState(MenuState state, std::function<void()> completion = {}) override;
  // Toggles the left menu (closed ↔ open).
  void toggleLeftSideMenuForTesting(std::function<void()> completion = {});
  // The state a running change is heading for; the recorded state when none runs.
  MenuState targetMenuState() const { return target_; }

  void loadView() override;
  void viewDidLayoutSubviews() override;
  void beginAppearanceTransition(bool appearing, bool animated) override;
  void endAppearanceTransition() override;

 private:
  void layoutFor(MenuState state, double drag = 0);
  void handlePan(PanGestureRecognizer& pan, bool onMenu);
  void attach(const ViewControllerRef& child, bool below);
  void enablePans();
  void installCenterPan();

  ViewControllerRef center_, left_, right_;
  std::shared_ptr<PanGestureRecognizer> menuPan_, centerPan_;
  double leftWidth_ = 270, rightWidth_ = 270;
  SideMenuPanMode panMode_ = SideMenuPanMode::Default;
  MenuState state_ = Closed, target_ = Closed;
  uint64_t change_ = 0;
};

// The side-menu container that holds a screen (through its parents), or null.
SideMenuControl* sideMenuControlOf(const ViewController* controller);

}  // namespace ui
