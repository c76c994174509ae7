#include "platform/ui/NavigationController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SideMenuContainerViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

int NavigationController::runningTransitions() { return Application::sharedApplication().motion().transitions; }

NavigationController::NavigationController(ViewControllerRef root) {
  if (root) stack_.push_back(std::move(root));
}

NavigationBar& NavigationController::navigationBar() {
  if (!bar_) {
    bar_ = std::make_shared<NavigationBar>();
    std::weak_ptr<ViewController> weak = std::static_pointer_cast<ViewController>(shared_from_this());
    bar_->setBackAction([weak] {
      if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) ui::goBack(nav->topViewController());
    });
  }
  return *bar_;
}

void NavigationController::loadView() {
  auto view = std::make_shared<View>(Screen::mainBounds());
  setView(view);
  navigationBar();
  bar_->setFrame(Rect(0, Screen::kStatusBarHeight, view->bounds().width(), NavigationBar::kHeight));
  bar_->setAutoresizingMask(AutoresizingFlexibleWidth);
  view->addSubview(bar_);
  // The first screens were given before the view existed.
  for (auto& child : stack_)
    if (child->parentViewController() != this) addChildViewController(child);
  if (!stack_.empty()) {
    auto top = stack_.back();
    auto topView = top->viewRef();
    topView->setFrame(contentFrameFor(*top));
    view->insertSubviewBelow(topView, bar_.get());
    std::vector<NavigationItemRef> items;
    for (auto& c : stack_) items.push_back(c->navigationItemRef());
    bar_->setItems(items);
  }
}

Rect NavigationController::contentFrameFor(const ViewController& child) const {
  Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : Screen::mainBounds();
  double top = Screen::kStatusBarHeight + NavigationBar::kHeight;
  if (barHidden_)
    top = 0;
  else if ((child.edgesForExtendedLayout() & RectEdgeTop) &&
           ((bar_ && bar_->isTranslucent()) || child.extendedLayoutIncludesOpaqueBars()))
    top = 0;
  return Rect(0, top, b.width(), b.height() - top);
}

void NavigationController::viewWillLayoutSubviews() {
  if (bar_) {
    bar_->setHidden(barHidden_);
    bar_->setFrame(Rect(0, Screen::kStatusBarHeight, view()->bounds().width(), NavigationBar::kHeight));
  }
  if (auto* top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view())
    top->view()->setFrame(contentFrameFor(*top));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  if (isViewLoaded()) {
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
  }
}

bool NavigationController::isShowing() const {
  return appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
}

void NavigationController::setViewControllers(std::vector<ViewControllerRef> controllers, bool animated) {
  transition(std::move(controllers), animated);
}

void NavigationController::pushViewController(const ViewControllerRef& controller, bool animated) {
  if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  auto stack = stack_;
  stack.push_back(controller);
  transition(std::move(stack), animated);
}

ViewControllerRef NavigationController::popViewController(bool animated) {
  if (stack_.size() < 2) return nullptr;
  auto popped = stack_.back();
  auto stack = stack_;
  stack.pop_back();
  transition(std::move(stack), animated);
  return popped;
}

std::vector<ViewControllerRef> NavigationController::popToRootViewController(bool animated) {
  if (stack_.size() < 2) return {};
  std::vector<ViewControllerRef> popped(stack_.begin() + 1, stack_.end());
  transition({stack_.front()}, animated);
  return popped;
}

std::vector<ViewControllerRef> NavigationController::popToViewController(const ViewController* controller,
                                                                         bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == controller; });
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<ViewControllerRef> popped(it + 1, stack_.end());
  transition(std::vector<ViewControllerRef>(stack_.begin(), it + 1), animated);
  return popped;
}

namespace {

// The screen coming to the top slides in over the one it covers for the transition's time: from the
// right as it is pushed, from the left as a screen under it comes back. Only its picture moves.
void slideIn(View& view, bool fromLeft) {
  const Rect frame = view.frame();
  auto slide = Animation::basic("position.x");
  slide.fromValue = frame.midX() + (fromLeft ? -frame.width() : frame.width());
  slide.toValue = frame.midX();
  slide.duration = ViewController::kTransitionDuration;
  slide.timingFunction = "easeInEaseOut";
  view.layer().addAnimation(slide, "navigationSlide");
}

}  // namespace

void NavigationController::transition(std::vector<ViewControllerRef> stack, bool animated) {
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  ViewControllerRef oldTop = stack_.empty() ? nullptr : stack_.back();
  ViewControllerRef newTop = stack.empty() ? nullptr : stack.back();
  // A screen that was already in the stack comes back: the way is back.
  const bool back = newTop && std::find(stack_.begin(), stack_.end(), newTop) != stack_.end();
  auto removed = stack_;
  std::erase_if(removed, [&](auto& c) { return std::find(stack.begin(), stack.end(), c) != stack.end(); });
  stack_ = std::move(stack);
  for (auto& c : stack_)
    if (c->parentViewController() != this) addChildViewController(c);
  if (!isViewLoaded()) {
    for (auto& c : removed) c->removeFromParentViewController();
    return;
  }
  std::vector<NavigationItemRef> items;
  for (auto& c : stack_) items.push_back(c->navigationItemRef());
  bool showing = isShowing();
  bool changed = oldTop != newTop;
  if (newTop && changed) {
    auto topView = newTop->viewRef();  // loads the screen: its navigation controller is known by now
    topView->setFrame(contentFrameFor(*newTop));
    view()->insertSubviewBelow(topView, bar_.get());
    topView->layoutIfNeeded();
    if (animated && oldTop) slideIn(*topView, back);
  }
  bar_->setItems(items);
  if (!changed) {
    for (auto& c : removed) c->removeFromParentViewController();
    return;
  }
  if (auto d = delegate(); d && newTop) d->navigationControllerWillShowViewController(*this, *newTop, animated);
  if (showing) {
    if (oldTop) oldTop->beginAppearanceTransition(false, animated);
    if (newTop) newTop->beginAppearanceTransition(true, animated);
  }
  uint64_t seq = ++transitionSeq_;
  auto finish = [weak = std::weak_ptr<NavigationController>(self), oldTop, newTop, removed, showing, animated, seq] {
    auto nav = weak.lock();
    if (!nav) return;
    bool stillTop = nav->topViewController() == newTop.get();
    if (oldTop && oldTop != newTop && oldTop->isViewLoaded() && oldTop->view()->superview() == nav->view() &&
        nav->topViewController() != oldTop.get())
      oldTop->view()->removeFromSuperview();
    if (showing) {
      if (oldTop) oldTop->endAppearanceTransition();
      if (newTop) newTop->endAppearanceTransition();
    }
    for (auto& c : removed)
      if (std::find(nav->stack_.begin(), nav->stack_.end(), c) == nav->stack_.end())
        c->removeFromParentViewController();
    if (auto d = nav->delegate(); d && newTop && stillTop && seq == nav->transitionSeq_)
      d->navigationControllerDidShowViewController(*nav, *newTop, animated);
  };
  if (animated) {
    auto& app = Application::sharedApplication();
    ++app.motion().transitions;
    // The screens it moves go with the others if the screens close first.
    app.performScreenChangeAfter(kTransitionDuration, [finish, motion = app.motionToken()] {
      if (auto counted = motion.lock()) --counted->transitions;
      finish();
    });
  } else {
    finish();
  }
}

void NavigationController::beginAppearanceTransition(bool appearing, bool animated) {
  ViewController::beginAppearanceTransition(appearing, animated);
  if (auto* top = topViewController()) top->beginAppearanceTransition(appearing, animated);
}

void NavigationController::endAppearanceTransition() {
  ViewController::endAppearanceTransition();
  if (auto* top = topViewController()) top->endAppearanceTransition();
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const {
  return bar_ && bar_->barStyle() == 1 ? StatusBarStyle::LightContent : StatusBarStyle::Default;
}

namespace {

// The window whose screens a person sees: the key window when it holds screens, else the front-most
// shown window that does (an overlay window made key, as the now-playing strip, holds none).
Window* screensWindow() {
  auto& app = Application::sharedApplication();
  if (Window* key = app.keyWindow(); key && !key->isHidden() && key->rootViewController()) return key;
  for (const auto& window : app.windows())
    if (window->rootViewController()) return window.get();
  return nullptr;
}

// The front-most shown view that a back closes, in `view`'s tree.
View* frontClosing(View& view) {
  if (view.isHidden() || view.alpha() <= 0.01) return nullptr;
  const auto& subs = view.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto* found = frontClosing(**it)) return found;
  auto* closing = dynamic_cast<ClosesOnBack*>(&view);
  return closing && closing->standsBeforeBack() ? &view : nullptr;
}

}  // namespace

ViewController* screenOnTop() {
  Window* window = screensWindow();
  ViewController* screen = window ? window->rootViewController() : nullptr;
  while (screen) {
    if (auto* presented = screen->presentedViewController()) {
      screen = presented;
    } else if (auto* nav = dynamic_cast<NavigationController*>(screen); nav && nav->topViewController()) {
      screen = nav->topViewController();
    } else if (auto* side = dynamic_cast<SideMenuContainerViewController*>(screen);
               side && side->centerViewController()) {
      screen = side->centerViewController();
    } else {
      break;
    }
  }
  return screen;
}

BackOutcome goBack(ViewController* screen) {
  // A page's dialog is no question of the program's: the back leaves the page, which takes its
  // dialogs down, rather than answer them one by one.
  while (auto alert = AlertView::frontAlert()) {
    if (!alert->isLeftByBack()) break;
    alert->leaveByBack();
  }
  if (auto alert = AlertView::frontAlert()) {
    if (alert->closingButtonIndex() < 0) return BackOutcome::Kept;
    alert->dismissWithClickedButtonIndex(alert->closingButtonIndex(), true);
    return BackOutcome::Closed;
  }
  if (auto sheets = ActionSheet::visibleSheets(); !sheets.empty()) {
    if (sheets.back()->cancelButtonIndex() < 0) return BackOutcome::Kept;
    sheets.back()->dismissWithClickedButtonIndex(sheets.back()->cancelButtonIndex(), true);
    return BackOutcome::Closed;
  }
  // Pop-ups lie over the screens (most on the screens' window); the front-most goes first.
  for (const auto& window : Application::sharedApplication().windows())
    if (View* closing = frontClosing(*window)) {
      // The window may hold the last reference: the view lives to the end of its own closing.
      auto keep = closing->weak_from_this().lock();
      return dynamic_cast<ClosesOnBack*>(closing)->closeOnBack() ? BackOutcome::Closed : BackOutcome::Kept;
    }
  if (!screen) screen = screenOnTop();
  if (!screen) return BackOutcome::Nothing;
  // An open side menu lies beside the screen and covers it: it closes first.
  if (auto* menu = dynamic_cast<SideMenuContainerViewController*>(sideMenuControlOf(screen));
      menu && menu->targetMenuState() != SideMenuControl::Closed) {
    menu->setMenuState(SideMenuControl::Closed);
    return BackOutcome::Closed;
  }
  // The screen stays alive to the end of its own going, whatever it takes away.
  auto keep = screen->weak_from_this().lock();
  if (!screen->mayGoBack()) return BackOutcome::Refused;
  return screen->goBack() ? BackOutcome::Left : BackOutcome::Nothing;
}

bool goForward(ViewController* screen) {
  // What lies over the screen waits for its own answer: a step beneath it would change the page a
  // dialog speaks for, or a screen the person cannot see.
  if (AlertView::frontAlert() || !ActionSheet::visibleSheets().empty()) return false;
  for (const auto& window : Application::sharedApplication().windows())
    if (frontClosing(*window)) return false;
  if (!screen) screen = screenOnTop();
  if (!screen) return false;
  if (auto* menu = dynamic_cast<SideMenuContainerViewController*>(sideMenuControlOf(screen));
      menu && menu->targetMenuState() != SideMenuControl::Closed)
    return false;
  auto keep = screen->weak_from_this().lock();
  return screen->goForward();
}

}  // namespace ui
