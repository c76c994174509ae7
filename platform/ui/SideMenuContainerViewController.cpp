/*
 * Lays out a centre screen over its menus from one value, the centre's x, which layoutFor derives
 * from a state and a drag distance. setMenuState slides to a new state: target_ changes at once,
 * state_ when the latest slide ends. A pan moves the screens through layoutFor and, on release,
 * picks the state for setMenuState. Children may be set before the view exists; attach and
 * layoutFor then do nothing and loadView catches up.
 */
#include "platform/ui/SideMenuContainerViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace ui {

std::shared_ptr<SideMenuContainerViewController> SideMenuContainerViewController::containerWithCenter(
    const ViewControllerRef& center, const ViewControllerRef& leftMenu, const ViewControllerRef& rightMenu) {
  auto c = std::make_shared<SideMenuContainerViewController>();
  // On a screen 375 wide each menu gets 250, in place of the default width.
  c->leftWidth_ = c->rightWidth_ = Screen::mainBounds().width() * 2 / 3;
  c->left_ = leftMenu;
  c->right_ = rightMenu;
  if (leftMenu) c->addChildViewController(leftMenu);
  if (rightMenu) c->addChildViewController(rightMenu);
  c->setCenterViewController(center);
  return c;
}

void SideMenuContainerViewController::attach(const ViewControllerRef& child, bool below) {
  if (!child || !isViewLoaded()) return;
  auto v = child->viewRef();
  v->setAutoresizingMask(AutoresizingFlexibleHeight | (below ? 0u : unsigned(AutoresizingFlexibleWidth)));
  if (below)
    view()->insertSubview(v, 0);
  else
    view()->addSubview(v);
}

void SideMenuContainerViewController::loadView() {
  // The view must be set first, because attach returns early while none is loaded.
  setView(std::make_shared<View>(Screen::mainBounds()));
  attach(left_, true);
  attach(right_, true);
  attach(center_, false);
  if (left_) {
    menuPan_ = std::make_shared<PanGestureRecognizer>();
    menuPan_->addTarget(this, [this](GestureRecognizer& g) { handlePan(static_cast<PanGestureRecognizer&>(g), true); });
    left_->view()->addGestureRecognizer(menuPan_);
  }
  if (center_) installCenterPan();
  enablePans();
  layoutFor(state_);
}

void SideMenuContainerViewController::installCenterPan() {
  centerPan_ = std::make_shared<PanGestureRecognizer>();
  centerPan_->addTarget(this,
                        [this](GestureRecognizer& g) { handlePan(static_cast<PanGestureRecognizer&>(g), false); });
  center_->view()->addGestureRecognizer(centerPan_);
  // The pan mode has not reached the new recogniser yet, so it is applied again here.
  enablePans();
}

void SideMenuContainerViewController::setCenterViewController(const ViewControllerRef& center) {
  if (center == center_) return;
  // While the container is on screen, appearance calls bracket the exchange: both screens hear the
  // beginning before any view moves and the end after the new one is in place.
  bool shown = appearance() == Appearance::Appeared;
  auto old = center_;
  if (old && shown) old->beginAppearanceTransition(false, false);
  if (center && shown) center->beginAppearanceTransition(true, false);
  if (old) {
    if (centerPan_ && old->isViewLoaded()) old->view()->removeGestureRecognizer(centerPan_.get());
    // A view that has meanwhile been moved to another parent is left there.
    if (old->isViewLoaded() && old->view()->superview() == (isViewLoaded() ? view() : nullptr))
      old->view()->removeFromSuperview();
    old->removeFromParentViewController();
  }
  center_ = center;
  if (center) {
    addChildViewController(center);
    attach(center, false);
    if (isViewLoaded()) installCenterPan();
    layoutFor(state_);
  }
  if (old && shown) old->endAppearanceTransition();
  if (center && shown) center->endAppearanceTransition();
}

void SideMenuContainerViewController::setPanMode(SideMenuPanMode mode) {
  panMode_ = mode;
  enablePans();
}

void SideMenuContainerViewController::enablePans() {
  // A pan the mode does not allow must not take touches from the screens under it.
  if (menuPan_) menuPan_->setEnabled(panMode_ == SideMenuPanMode::SideMenu || panMode_ == SideMenuPanMode::Default);
  if (centerPan_)
    centerPan_->setEnabled(panMode_ == SideMenuPanMode::CenterViewController || panMode_ == SideMenuPanMode::Default);
}

void SideMenuContainerViewController::setLeftMenuWidth(double w) {
  leftWidth_ = w;
  layoutFor(state_);
}

void SideMenuContainerViewController::viewDidLayoutSubviews() {
  // During a slide target_ and state_ differ, and a layout for state_ would throw the centre
  // screen back to where the slide began.
  if (change_ == 0 || target_ == state_) layoutFor(state_);
}

void SideMenuContainerViewController::layoutFor(MenuState state, double drag) {
  if (!isViewLoaded()) return;
  Rect b = view()->bounds();
  double x = state == LeftMenuOpen ? leftWidth_ : state == RightMenuOpen ? -rightWidth_ : 0;
  // With a left menu 250 wide and no right one, x stays within 0 to 250: open with a drag of -100
  // gives 150, closed with -40 gives 0. Widths must not be negative, or std::clamp gets crossed
  // bounds.
  x = std::clamp(x + drag, right_ ? -rightWidth_ : 0.0, left_ ? leftWidth_ : 0.0);
  if (left_) {
    left_->view()->setFrame(Rect(0, 0, leftWidth_, b.height()));
    left_->view()->setHidden(x <= 0);
  }
  if (right_) {
    right_->view()->setFrame(Rect(b.width() - rightWidth_, 0, rightWidth_, b.height()));
    right_->view()->setHidden(x >= 0);
  }
  if (center_) center_->view()->setFrame(Rect(x, 0, b.width(), b.height()));
}

void SideMenuContainerViewController::setMenuState(MenuState state, std::function<void()> completion) {
  if ((state == LeftMenuOpen && !left_) || (state == RightMenuOpen && !right_)) state = Closed;
  uint64_t change = ++change_;
  target_ = state;
  std::weak_ptr<Responder> weak = weak_from_this();
  View::animate(
      kAnimationDuration, [this, state] { layoutFor(state); },
      [weak, change, state, completion = std::move(completion)](bool) {
        auto self = std::static_pointer_cast<SideMenuContainerViewController>(weak.lock());
        if (!self) return;
        // Only the latest change records its state, and does so before its completion can read it;
        // an overtaken change still runs its completion. Neither happens once the container is
        // gone.
        if (self->change_ == change) self->state_ = state;
        if (completion) completion();
      });
}

void SideMenuContainerViewController::toggleLeftSideMenuForTesting(std::function<void()> completion) {
  setMenuState(state_ == LeftMenuOpen ? Closed : LeftMenuOpen, std::move(completion));
}

void SideMenuContainerViewController::handlePan(PanGestureRecognizer& pan, bool onMenu) {
  bool allowed = onMenu ? (panMode_ == SideMenuPanMode::SideMenu || panMode_ == SideMenuPanMode::Default)
                        : (panMode_ == SideMenuPanMode::CenterViewController || panMode_ == SideMenuPanMode::Default);
  if (!allowed) return;
  // Measured in the container's view, which stays still while the centre screen slides with the
  // finger.
  double dx = pan.translationInView(view()).x;
  switch (pan.state()) {
    case GestureState::Began:
    case GestureState::Changed: layoutFor(state_, dx); break;
    case GestureState::Ended: {
      // This x already includes the drag. With a menu 250 wide, x = 130 at rest opens (over 125),
      // x = 60 at 250 points per second opens by speed, and x = 200 at -300 closes. Negative x
      // mirrors this for the right menu.
      double x = center_ ? center_->view()->frame().x() : 0;
      double vx = pan.velocityInView(view()).x;
      MenuState next = Closed;
      if (x > 0)
        next = (vx > 200 || (vx > -200 && x > leftWidth_ / 2)) ? LeftMenuOpen : Closed;
      else if (x < 0)
        next = (vx < -200 || (vx < 200 && -x > rightWidth_ / 2)) ? RightMenuOpen : Closed;
      setMenuState(next);
      break;
    }
    case GestureState::Cancelled: layoutFor(state_); break;
    default: break;
  }
}

void SideMenuContainerViewController::beginAppearanceTransition(bool appearing, bool animated) {
  ViewController::beginAppearanceTransition(appearing, animated);
  if (center_) center_->beginAppearanceTransition(appearing, animated);
}

void SideMenuContainerViewController::endAppearanceTransition() {
  ViewController::endAppearanceTransition();
  if (center_) center_->endAppearanceTransition();
}

SideMenuControl* sideMenuControlOf(const ViewController* controller) {
  // Starts at the controller itself, so a container finds itself; a null controller gives null.
  for (auto* vc = const_cast<ViewController*>(controller); vc; vc = vc->parentViewController())
    if (auto* menu = dynamic_cast<SideMenuControl*>(vc)) return menu;
  return nullptr;
}

}  // namespace ui
