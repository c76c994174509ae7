#pragma once

#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "view/common/PzNavigationControllerDelegate.h"

#include <memory>
#include <optional>
#include <vector>

// The navigation controller with the pan-back: a pan anywhere on it drags the whole navigation
// view to the right over a dimmed snapshot of the previous screen sliding in with a parallax;
// releasing more than 100 pt to the right pops the top screen. An animated pop in code uses the
// same slide. While one slide runs, a back tap or a new pan does nothing, so one gesture never pops
// two screens.
//
// The snapshot list holds one picture per screen below the top and follows the stack through every
// kind of change (pops without animation, pops to a screen or the root, replacement of the stack),
// so a slide always shows the screen it uncovers. The model renders no pixels, so the snapshot view
// shows the uncovered screen itself during a slide: its view, under a bar of the look the bar had
// when that screen was last on top, showing its items.
//
// A pan released past the commit distance goes back by the one way back (ui::goBack): a pop-up over
// the screen closes and the screen's guard is asked first, and the screen's own back action runs;
// the slide then goes on from where the finger left it.
class PzNavigationController : public ui::NavigationController {
 public:
  static constexpr double kParallax = 0.65;
  static constexpr double kMinimumSnapshotAlpha = 0.85;
  static constexpr double kCommitDistance = 100;
  static constexpr double kPanSlideDuration = 0.3;
  static constexpr double kPopSlideDuration = 0.4;
  static constexpr double kPushTransitionDuration = 0.2;

  PzNavigationController() = default;
  explicit PzNavigationController(ui::ViewControllerRef root) : ui::NavigationController(std::move(root)) {}

  void viewDidLoad() override;
  void addPanGesture();
  void removePanGesture();
  void pushViewController(const ui::ViewControllerRef& controller, bool animated) override;
  // Animated: slides the top screen away and pops it when the slide ends (returns null).
  ui::ViewControllerRef popViewController(bool animated) override;
  std::vector<ui::ViewControllerRef> popToRootViewController(bool animated) override;
  std::vector<ui::ViewControllerRef> popToViewController(const ui::ViewController* controller, bool animated) override;
  void setViewControllers(std::vector<ui::ViewControllerRef> controllers, bool animated = false) override;
  void popAnimation();
  void pushAnimation(const ui::ViewControllerRef& controller);
  ui::ImageRef capture();
  void initViews();
  void didHandlePanGesture(ui::PanGestureRecognizer* recognizer);
  void doMoveViewWithX(double x);
  void completionPanBackAnimation();
  ui::StatusBarStyle preferredStatusBarStyle() const override;

  const std::vector<ui::ImageRef>& mScreenShots() const { return screenShots_; }
  const std::shared_ptr<ui::View>& mBgView() const { return bgView_; }
  const std::shared_ptr<ui::ImageView>& mLastScreenShotView() const { return lastScreenShotView_; }
  // The bar over the uncovered screen during a slide (null between slides).
  const std::shared_ptr<ui::NavigationBar>& belowBar() const { return belowBar_; }
  ui::Point mStartPoint() const { return startPoint_; }
  bool mIsMoving() const { return isMoving_; }
  // A slide runs on its own: an animated pop, or a released pan settling.
  bool isSliding() const { return isSliding_; }
  const std::shared_ptr<ui::PanGestureRecognizer>& recognizer() const { return recognizer_; }
  // A navigation delegate kept by this class itself (the platform's slot stays empty).
  std::shared_ptr<ui::NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ui::NavigationControllerDelegate>& d) { delegate_ = d; }
  std::shared_ptr<PzNavigationControllerDelegate> PzDelegate() const { return pzDelegate_.lock(); }
  void setPzDelegate(const std::shared_ptr<PzNavigationControllerDelegate>& d) { pzDelegate_ = d; }

 private:
  // How the bar looked over a screen.
  struct BarLook {
    bool hidden = false;
    ui::ImageRef background, shadow;
    std::optional<ui::Color> barTint, tint;
    ui::Color titleColor = ui::Color::black();
    ui::Font titleFont = ui::Font::boldSystemFont(17);
    int barStyle = 0;
    bool translucent = true;
  };
  ui::ImageRef snapshotOf(ui::ViewController* controller) const;
  BarLook currentBarLook();
  // Drops snapshots of screens no longer below the top.
  void trimScreenShots();
  // Puts the screen below the top, under its bar, into the snapshot view; and takes it out again
  // (before the stack changes, so that the real bar and the stack get it back).
  void showScreenBelow();
  void takeScreenBelowAway();
  // A committed pan goes on sliding the screen away, and pops it at the end.
  void slideAwayAfterPan();

  std::shared_ptr<ui::PanGestureRecognizer> recognizer_;
  std::vector<ui::ImageRef> screenShots_;
  // The bar's look over each screen of screenShots_, in step with it.
  std::vector<BarLook> barLooks_;
  std::shared_ptr<ui::NavigationBar> belowBar_;
  std::weak_ptr<ui::View> belowView_;
  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::ImageView> lastScreenShotView_;
  ui::Point startPoint_;
  bool isMoving_ = false;
  bool isSliding_ = false;
  // The current pan began while no slide ran, so it drives the view.
  bool isFollowingPan_ = false;
  // A released pan is going back: an animated pop asked meanwhile continues the pan's slide.
  bool committingPan_ = false;
  // The screen a slide takes away: a screen pushed while it slides (a page's tap that reaches the
  // program after the back) goes with it, rather than leaving it on top.
  std::weak_ptr<ui::ViewController> slidAway_;
  std::weak_ptr<ui::NavigationControllerDelegate> delegate_;
  std::weak_ptr<PzNavigationControllerDelegate> pzDelegate_;
};
