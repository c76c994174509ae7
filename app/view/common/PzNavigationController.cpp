/*
 * Runs the pan-back and the animated pop as one staged slide over the screen below.
 * pushViewController records a snapshot and the bar's look before the stack grows; initViews later
 * stages them under the navigation view, doMoveViewWithX moves both layers, and
 * completionPanBackAnimation does the real pop once the slide has ended. The stack therefore stays
 * unchanged while the view moves. isMoving_ marks a finger dragging, isSliding_ an animation
 * settling, and committingPan_ the short time in which a pop belongs to a released pan.
 */
#include "view/common/PzNavigationController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"

#include <algorithm>

void PzNavigationController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  auto& layer = view()->layer();
  layer.shadowColor = ui::Color::black();
  layer.shadowOpacity = 0.2;
  layer.shadowRadius = 5;
  layer.shadowOffset = {0, 5};
  addPanGesture();
}

void PzNavigationController::addPanGesture() {
  // A second call adds nothing, so the view never carries two of these recognizers;
  // removePanGesture empties the pointer so that one can be added again.
  if (recognizer_) return;
  recognizer_ = std::make_shared<ui::PanGestureRecognizer>();
  recognizer_->addTarget(this, &PzNavigationController::didHandlePanGesture);
  view()->addGestureRecognizer(recognizer_);
}

void PzNavigationController::removePanGesture() {
  if (!recognizer_) return;
  view()->removeGestureRecognizer(recognizer_.get());
  recognizer_.reset();
}

ui::ImageRef PzNavigationController::snapshotOf(ui::ViewController* controller) const {
  // The model renders no pixels: a snapshot is known by what it shows.
  std::string name = "snapshot:" + (controller ? controller->className() : std::string("empty"));
  if (controller && !controller->title().empty()) name += ":" + controller->title();
  // The view is asked for its size only once it is loaded, so that taking a snapshot does not
  // force it to load; until then the screen's size stands in.
  ui::Size size =
      isViewLoaded() ? const_cast<PzNavigationController*>(this)->view()->bounds().size : ui::Screen::mainBounds().size;
  return ui::Image::placeholder(name, size, ui::Screen::scale());
}

ui::ImageRef PzNavigationController::capture() { return snapshotOf(topViewController()); }

// The screens of the stack share one bar, so its look is copied out before the next screen can
// restyle it.
PzNavigationController::BarLook PzNavigationController::currentBarLook() {
  ui::NavigationBar& bar = navigationBar();
  BarLook look;
  look.hidden = isNavigationBarHidden();
  look.background = bar.backgroundImage(0);
  look.shadow = bar.shadowImage();
  look.barTint = bar.barTintColor();
  look.tint = bar.tintColor();
  look.titleColor = bar.titleColor();
  look.titleFont = bar.titleFont();
  look.barStyle = bar.barStyle();
  look.translucent = bar.isTranslucent();
  return look;
}

void PzNavigationController::trimScreenShots() {
  // Three screens need two snapshots. The test for an empty stack keeps the unsigned subtraction
  // from wrapping round.
  size_t below = viewControllers().empty() ? 0 : viewControllers().size() - 1;
  // Cuts from the end only, which fits pops because they remove the topmost screens; a list that
  // is already short enough is left alone.
  if (screenShots_.size() > below) screenShots_.resize(below);
  if (barLooks_.size() > screenShots_.size()) barLooks_.resize(screenShots_.size());
}

void PzNavigationController::pushViewController(const ui::ViewControllerRef& controller, bool animated) {
  // The first screen has nothing below it to record. For the others the recording must precede the
  // base push, after which the top screen and the bar would be the new one's.
  if (!viewControllers().empty()) {
    screenShots_.push_back(capture());
    barLooks_.push_back(currentBarLook());
  }
  ui::NavigationController::pushViewController(controller, animated);
}

ui::ViewControllerRef PzNavigationController::popViewController(bool animated) {
  // The screen is still on the stack when this returns, hence null; a caller that needs the popped
  // screen has to pass false.
  if (animated) {
    popAnimation();
    return nullptr;
  }
  auto popped = ui::NavigationController::popViewController(false);
  trimScreenShots();
  return popped;
}

std::vector<ui::ViewControllerRef> PzNavigationController::popToRootViewController(bool animated) {
  auto popped = ui::NavigationController::popToRootViewController(animated);
  // Trimming reads the new stack size, so it follows the base call here and in the other pops.
  trimScreenShots();
  return popped;
}

std::vector<ui::ViewControllerRef> PzNavigationController::popToViewController(const ui::ViewController* controller,
                                                                               bool animated) {
  auto popped = ui::NavigationController::popToViewController(controller, animated);
  trimScreenShots();
  return popped;
}

void PzNavigationController::setViewControllers(std::vector<ui::ViewControllerRef> controllers, bool animated) {
  // A screen that keeps its place below the top keeps its snapshot; the others are taken anew.
  const auto& old = viewControllers();
  // Built aside because the loop still reads the old lists and the old stack; the stack itself is
  // replaced last.
  std::vector<ui::ImageRef> shots;
  std::vector<BarLook> looks;
  for (size_t i = 0; i + 1 < controllers.size(); ++i) {
    // From A, B to A, B, C, screen A keeps its snapshot, but B was the top and had none, so 1 + 1
    // < 2 fails and B gets a new one.
    bool kept = i + 1 < old.size() && i < screenShots_.size() && i < barLooks_.size() && old[i] == controllers[i];
    shots.push_back(kept ? screenShots_[i] : snapshotOf(controllers[i].get()));
    looks.push_back(kept ? barLooks_[i] : currentBarLook());
  }
  screenShots_ = std::move(shots);
  barLooks_ = std::move(looks);
  ui::NavigationController::setViewControllers(std::move(controllers), animated);
}

void PzNavigationController::popAnimation() {
  // Reached when the back action run by goBack in didHandlePanGesture asks for an animated pop.
  // Clearing the flag at once lets only one pop continue the pan; a further one finds isSliding_
  // set and returns.
  if (committingPan_ && viewControllers().size() >= 2 && !isSliding_) {
    committingPan_ = false;
    slideAwayAfterPan();
    return;
  }
  // One slide at a time: a second back tap while a screen slides away (or while the finger drags
  // one) would otherwise pop the screen below it as well.
  if (viewControllers().size() < 2 || isSliding_ || isMoving_) return;
  initViews();
  isSliding_ = true;
  slidAway_ = viewControllers().back();
  // The completion holds a weak reference, so it neither keeps the controller alive nor touches
  // one destroyed during the slide.
  std::weak_ptr<PzNavigationController> weak = sharedAs<PzNavigationController>();
  ui::View::animate(
      kPopSlideDuration, [this] { doMoveViewWithX(ui::Screen::mainBounds().width()); },
      [weak](bool) {
        if (auto self = weak.lock()) {
          self->isSliding_ = false;
          self->completionPanBackAnimation();
        }
      });
}

void PzNavigationController::pushAnimation(const ui::ViewControllerRef& controller) {
  auto transition = ui::Animation::transition("moveIn", "fromRight");
  transition.duration = kPushTransitionDuration;
  transition.timingFunction = "default";
  // The layer's transition supplies the movement, so the push below is made without animation.
  view()->layer().addAnimation(transition, "");
  ui::NavigationController::pushViewController(controller, false);
}

void PzNavigationController::initViews() {
  ui::Rect screen = ui::Screen::mainBounds();
  // Made once and reused; between slides it is only hidden.
  if (!bgView_) {
    bgView_ = std::make_shared<ui::View>(view()->bounds());
    bgView_->setBackgroundColor(ui::Color::black());
    if (auto* super = view()->superview()) super->insertSubviewBelow(bgView_, view());
  }
  bgView_->setHidden(false);
  // Has to run while lastScreenShotView_ is still the old one, since it recognizes the staged view
  // by that parent.
  takeScreenBelowAway();
  if (lastScreenShotView_) lastScreenShotView_->removeFromSuperview();
  lastScreenShotView_ = std::make_shared<ui::ImageView>(screenShots_.empty() ? nullptr : screenShots_.back());
  // The same place doMoveViewWithX(0) gives, so the first move does not jump: at width 375, -0.65
  // * 375 = -243.75.
  lastScreenShotView_->setFrame(ui::Rect(-kParallax * screen.width(), 0, screen.width(), screen.height()));
  bgView_->addSubview(lastScreenShotView_);
  showScreenBelow();
}

void PzNavigationController::showScreenBelow() {
  const auto& stack = viewControllers();
  if (stack.size() < 2 || !lastScreenShotView_) return;
  const auto& below = stack[stack.size() - 2];
  // The recorded look is used only when there is exactly one for each screen below the top;
  // otherwise the bar's present look stands in.
  const BarLook look = barLooks_.size() + 1 == stack.size() ? barLooks_.back() : currentBarLook();
  // The screen's view as it was left when the screen above was pushed (loaded now when the stack
  // was given whole: the pop at the end of the slide would load it anyway).
  auto view = below->viewRef();
  if (view->superview()) return;  // shown somewhere after all: nothing to stage
  const double width = lastScreenShotView_->bounds().width();
  const double barBottom = ui::Screen::kStatusBarHeight + ui::NavigationBar::kHeight;
  // Only a view without a size yet is given a frame, starting under the bar if there is one; a
  // view already laid out keeps its own.
  if (view->frame().isEmpty()) {
    const double top = look.hidden ? 0 : barBottom;
    view->setFrame(ui::Rect(0, top, width, lastScreenShotView_->bounds().height() - top));
  }
  lastScreenShotView_->addSubview(view);
  belowView_ = view;
  if (look.hidden) return;
  // The real bar moves away with the navigation view, so the uncovered screen needs a separate
  // one.
  belowBar_ = std::make_shared<ui::NavigationBar>();
  belowBar_->setFrame(ui::Rect(0, ui::Screen::kStatusBarHeight, width, ui::NavigationBar::kHeight));
  belowBar_->setBackgroundImage(look.background, 0);
  belowBar_->setShadowImage(look.shadow);
  belowBar_->setBarTintColor(look.barTint);
  belowBar_->setTintColor(look.tint);
  belowBar_->setTitleColor(look.titleColor);
  belowBar_->setTitleFont(look.titleFont);
  belowBar_->setBarStyle(look.barStyle);
  belowBar_->setTranslucent(look.translucent);
  std::vector<ui::NavigationItemRef> items;
  // The leaving top is left out: for A, B, C the bar gets the items of A and B and so shows B's.
  for (size_t i = 0; i + 1 < stack.size(); ++i) items.push_back(stack[i]->navigationItemRef());
  belowBar_->setItems(std::move(items));
  lastScreenShotView_->addSubview(belowBar_);
  belowBar_->layoutIfNeeded();
}

void PzNavigationController::takeScreenBelowAway() {
  if (belowBar_) {
    // The items' own views go back to the real bar when it shows them again.
    belowBar_->setItems({});
    belowBar_->removeFromSuperview();
    belowBar_.reset();
  }
  // A view that has meanwhile moved to another parent is left where it is.
  if (auto view = belowView_.lock(); view && lastScreenShotView_ && view->superview() == lastScreenShotView_.get())
    view->removeFromSuperview();
  belowView_.reset();
}

// Does not call initViews: the pan staged the screen below when it began, and the slide starts
// from the finger's last position. The PzDelegate hears of the pan-back as the slide starts,
// before the pop.
void PzNavigationController::slideAwayAfterPan() {
  isSliding_ = true;
  slidAway_ = viewControllers().back();
  std::weak_ptr<PzNavigationController> weak = sharedAs<PzNavigationController>();
  ui::View::animate(
      kPanSlideDuration,
      [this] {
        if (auto d = PzDelegate()) d->onDidPanBack();
        doMoveViewWithX(ui::Screen::mainBounds().width());
      },
      [weak](bool) {
        if (auto self = weak.lock()) {
          self->isSliding_ = false;
          self->completionPanBackAnimation();
          self->isMoving_ = false;
        }
      });
  isMoving_ = false;
}

void PzNavigationController::doMoveViewWithX(double x) {
  double w = ui::Screen::mainBounds().width(), h = ui::Screen::mainBounds().height();
  // A drag to the left of the starting point leaves the view at 0.
  x = std::clamp(x, 0.0, w);
  ui::Rect frame = view()->frame();
  view()->setFrame(ui::Rect(x, frame.y(), frame.width(), frame.height()));
  if (lastScreenShotView_) {
    // The screen below covers 0.65 of the distance: at width 375 it goes from -243.75 through
    // -121.875 at half way to 0.
    lastScreenShotView_->setFrame(ui::Rect(kParallax * x - kParallax * w, 0, w, h));
    double alpha = x / w;
    // Stays at 0.85 until x passes 318.75 of 375, then rises to 1.
    lastScreenShotView_->setAlpha(alpha > kMinimumSnapshotAlpha ? alpha : kMinimumSnapshotAlpha);
  }
}

void PzNavigationController::completionPanBackAnimation() {
  takeScreenBelowAway();
  // The screen the slide took away goes, and whatever was pushed over it while it slid; one
  // popped meanwhile by other means leaves nothing more to pop.
  auto leaving = slidAway_.lock();
  slidAway_.reset();
  const auto& stack = viewControllers();
  auto at = leaving ? std::find(stack.begin(), stack.end(), leaving) : stack.end() - (stack.empty() ? 0 : 1);
  // The root is never popped, and at - 1 is a valid screen. If B slid off A, B while C was pushed,
  // the stack is A, B, C; popping to A removes both and trims two snapshots to none.
  if (at != stack.end() && at != stack.begin()) {
    ui::NavigationController::popToViewController((at - 1)->get(), false);
    trimScreenShots();
  }
  ui::Rect frame = view()->frame();
  // Back to the left edge, now showing the uncovered screen, before the backdrop is hidden.
  view()->setFrame(ui::Rect(0, frame.y(), frame.width(), frame.height()));
  if (bgView_) bgView_->setHidden(true);
}

void PzNavigationController::didHandlePanGesture(ui::PanGestureRecognizer* recognizer) {
  if (!recognizer || viewControllers().size() < 2) return;
  ui::GestureState state = recognizer->state();
  // A pan that begins while a slide settles is ignored to its end, so it neither restarts the
  // slide nor pops a second screen.
  if (state == ui::GestureState::Began) isFollowingPan_ = !isSliding_;
  if (!isFollowingPan_) return;
  // Measured in the window because the navigation view moves with the finger, and a position
  // inside it would shift along.
  ui::Point location = recognizer->locationInView(ui::Application::sharedApplication().keyWindow());
  double offset = 0;
  std::weak_ptr<PzNavigationController> weak = sharedAs<PzNavigationController>();
  // Returns the view to 0 without a pop. isSliding_ holds off new pans and pops until it settles,
  // and the staged screen is taken out only then, as it stays visible on the way.
  auto slideBack = [this, weak] {
    isSliding_ = true;
    ui::View::animate(
        kPanSlideDuration, [this] { doMoveViewWithX(0); },
        [weak](bool) {
          if (auto self = weak.lock()) {
            self->isSliding_ = false;
            self->isMoving_ = false;
            self->takeScreenBelowAway();
            if (self->bgView_) self->bgView_->setHidden(true);
          }
        });
    isMoving_ = false;
  };
  switch (state) {
    case ui::GestureState::Began:
      initViews();
      isMoving_ = true;
      startPoint_ = location;
      break;
    case ui::GestureState::Ended:
      isFollowingPan_ = false;
      offset = location.x - startPoint_.x;
      // Exactly 100 slides back; the release has to be beyond it.
      if (offset > kCommitDistance) {
        // The pan-back leaves a screen as its back button does, by the one way back: what lies
        // over the screen closes first and the screen's guard is asked; the screen's back action
        // then pops, which goes on with this slide.
        isMoving_ = false;
        committingPan_ = true;
        ui::goBack(topViewController());
        // The flag covers the goBack call alone, so a pop made later for another reason is not
        // taken for the pan's.
        committingPan_ = false;
        // No slide has started if the guard refused or the back action made no animated pop, so
        // the view returns to its place.
        if (!isSliding_) slideBack();
      } else {
        slideBack();
      }
      break;
    // A cancelled pan goes back whatever distance it covered.
    case ui::GestureState::Cancelled:
      isFollowingPan_ = false;
      offset = location.x - startPoint_.x;
      slideBack();
      break;
    default: offset = location.x - startPoint_.x; break;
  }
  // Every release path has cleared isMoving_ by now, so this follows the finger only during the
  // drag and does not disturb a settling slide.
  if (isMoving_) doMoveViewWithX(offset);
}

ui::StatusBarStyle PzNavigationController::preferredStatusBarStyle() const {
  // The top screen chooses the style; the base class's answer serves an empty stack.
  auto* top = topViewController();
  return top ? top->preferredStatusBarStyle() : ui::NavigationController::preferredStatusBarStyle();
}
