/*
 * Runs a screen's life: its view is made on first use, its place among parents and children is
 * kept, and screens are presented over others and dismissed again. A presentation or dismissal
 * works in two halves: the first links the screens, moves views and begins the appearance
 * transitions, and a closure named finish ends them, at once or after the transition time. The
 * fields presented_, presenting_, beingDismissed_ and presentations_ carry the state between the
 * halves, so a dismissal may begin before the presentation's finish has run. Parents and
 * presenters are referred to weakly, children and presented screens strongly.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {
// Held by the closure of a change of screens that is still to come: the count falls when the
// closure goes, whether it ran or its loop ended first.
struct ScreenChangeInFlight {
  // Counts itself in on the application's motion record, reached through a weak token. If the
  // record has gone by the time the closure is destroyed, the destructor finds nothing to lock and
  // leaves the count alone.
  ScreenChangeInFlight() : motion(Application::sharedApplication().motionToken()) {
    if (auto counted = motion.lock()) ++counted->screenChanges;
  }
  ~ScreenChangeInFlight() {
    if (auto counted = motion.lock()) --counted->screenChanges;
  }
  std::weak_ptr<Application::Motion> motion;
  // A copy would count down a second time without having counted up.
  ScreenChangeInFlight(const ScreenChangeInFlight&) = delete;
  ScreenChangeInFlight& operator=(const ScreenChangeInFlight&) = delete;
};
}  // namespace

void ViewController::performScreenChangeAfter(double delay, std::function<void()> change) {
  // std::function needs a closure that can be copied, so the counter sits behind a shared_ptr:
  // copies of the closure share one count, which falls when the last of them is destroyed.
  Application::sharedApplication().performScreenChangeAfter(
      delay, [change = std::move(change), inFlight = std::make_shared<ScreenChangeInFlight>()] { change(); });
}

int ViewController::screenChangesInFlight() { return Application::sharedApplication().motion().screenChanges; }

ViewController::~ViewController() {
  // The view may outlive its screen through other references, so its raw pointer back is cleared
  // here, unless the view already belongs to another screen.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
}

View* ViewController::view() { return viewRef().get(); }

std::shared_ptr<View> ViewController::viewRef() {
  // loading_ stops a loadView that asks for view() from starting a second load; it gets whatever
  // is installed so far, possibly null. A view installed through setView before the first use
  // skips both loadView and viewDidLoad.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    // An overridden loadView may return without installing a view; callers still get one.
    if (!view_) setView(std::make_shared<View>(Screen::mainBounds()));
    loading_ = false;
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  // The old view lets go of this screen before it is replaced. Installing the same view again
  // works too: the link is cleared, then set anew.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setViewController(this);
}

void ViewController::loadView() {
  if (nibName_.empty() || !Nib::has(nibName_)) {
    setView(std::make_shared<View>(Screen::mainBounds()));
    return;
  }
  for (auto& object : Nib::load(nibName_, this)) {
    if (auto view = std::dynamic_pointer_cast<View>(object)) {
      // A view the builder has not already made the screen's own.
      if (!view_) setView(view);
      break;
    }
  }
  // A screen's view in an interface file is white unless the file gives it a colour (clear
  // included); only a view made in code starts without one.
  if (view_ && !view_->backgroundColor()) view_->setBackgroundColor(Color::white());
}

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  // This creates the navigation item if there is none yet. A title set earlier is not lost either
  // way, since a new item starts from title_.
  navigationItem().setTitle(title);
}

NavigationItem& ViewController::navigationItem() { return *navigationItemRef(); }

NavigationItemRef ViewController::navigationItemRef() {
  if (!navigationItem_) {
    navigationItem_ = std::make_shared<NavigationItem>();
    navigationItem_->setTitle(title_);
  }
  return navigationItem_;
}

void ViewController::setParent(ViewController* parent) {
  // shared_from_this needs the parent to be owned by a shared_ptr already, so a container cannot
  // adopt children in its own constructor.
  parent_ = parent ? std::static_pointer_cast<ViewController>(parent->shared_from_this()) : nullptr;
}

void ViewController::addChildViewController(const ViewControllerRef& child) {
  if (!child || child.get() == this) return;
  // Leaving the old parent first keeps a child in one list at a time; adding it again to the same
  // parent moves it to the end.
  child->removeFromParentViewController();
  children_.push_back(child);
  child->setParent(this);
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last strong reference; without this one the erase could destroy
  // the screen before parent_ is reset.
  auto keep = std::static_pointer_cast<ViewController>(shared_from_this());
  auto& list = parent->children_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  parent_.reset();
}

void ViewController::setEdgesForExtendedLayout(unsigned e) {
  if (edges_ == e) return;
  edges_ = e;
  containerNeedsLayout();
}

void ViewController::setExtendedLayoutIncludesOpaqueBars(bool v) {
  if (includesOpaqueBars_ == v) return;
  includesOpaqueBars_ = v;
  containerNeedsLayout();
}

void ViewController::containerNeedsLayout() {
  // The loaded check matters because view() would otherwise load the parent's view just to mark
  // it.
  if (auto* parent = parentViewController(); parent && parent->isViewLoaded()) parent->view()->setNeedsLayout();
}

NavigationController* ViewController::navigationController() const {
  // The walk starts at this screen but skips it as a result, so a navigation controller gets the
  // one around it, not itself.
  for (auto* vc = const_cast<ViewController*>(this); vc; vc = vc->parentViewController())
    if (auto* nav = dynamic_cast<NavigationController*>(vc); nav && nav != this) return nav;
  return nullptr;
}

ViewController* ViewController::presentingViewController() const {
  // The link is kept on the screen that was presented, often a container, so a screen inside it
  // finds the presenter by climbing its parents.
  for (const ViewController* vc = this; vc; vc = vc->parentViewController())
    if (auto p = vc->presenting_.lock()) return p.get();
  return nullptr;
}

void ViewController::presentViewController(const ViewControllerRef& controller, bool animated,
                                           std::function<void()> completion) {
  // The outermost container presents, as the platform does.
  ViewController* presenter = this;
  while (presenter->parentViewController()) presenter = presenter->parentViewController();
  // A screen on its way out cannot present: its dismissal would take the new screen's controller
  // with it and leave the new screen's view on the window for good. The screen that presented it,
  // which stays, presents instead.
  if (presenter->beingDismissed_) {
    if (auto stays = presenter->presenting_.lock()) presenter = stays.get();
  }
  while (presenter->presented_ && !presenter->presented_->beingDismissed_) presenter = presenter->presented_.get();
  // This refusal and the one for a missing window come before any link is changed, and neither
  // runs the completion.
  if (!controller || controller->presenting_.lock()) {
    foundation::log::error("ui: screen is already presented");
    return;
  }
  if (presenter->presented_) {
    // What it presents is still going away: the presentation follows once the dismissal ends.
    auto self = std::static_pointer_cast<ViewController>(presenter->shared_from_this());
    // The waiting request holds the presenter weakly, so it does not keep that screen alive, and
    // the new controller strongly. When run, it goes through presentViewController again, with all
    // the checks made afresh.
    presenter->afterDismissal_.push_back([weak = std::weak_ptr<ViewController>(self), controller, animated,
                                          completion = std::move(completion)]() mutable {
      if (auto stays = weak.lock()) stays->presentViewController(controller, animated, std::move(completion));
    });
    return;
  }
  Window* window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
  if (!window) {
    foundation::log::error("ui: a screen not in a window cannot present " + controller->className());
    return;
  }
  auto self = std::static_pointer_cast<ViewController>(presenter->shared_from_this());
  presenter->presented_ = controller;
  controller->presenting_ = self;
  controller->beingPresented_ = true;
  // Example: a first presentation gets 1, is dismissed early, and the screen is presented again as
  // 2. The first finish then sees 2 instead of 1 and leaves the second presentation's state
  // untouched.
  const uint64_t presentation = ++controller->presentations_;
  auto view = controller->viewRef();
  view->setFrame(window->bounds());
  window->addSubview(view);
  view->layoutIfNeeded();
  // A presenter that is not on show gets no disappearance calls, and covering tells finish whether
  // there is one to end.
  bool covering = presenter->appearance_ == Appearance::Appeared || presenter->appearance_ == Appearance::Appearing;
  if (covering) presenter->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  auto finish = [weakPresenter = std::weak_ptr<ViewController>(self),
                 weakPresented = std::weak_ptr<ViewController>(controller), covering, presentation,
                 completion = std::move(completion)] {
    auto presenter = weakPresenter.lock();
    auto presented = weakPresented.lock();
    // Dismissed before it was fully shown (a cancel or a back at once): the dismissal ends both
    // screens' transitions and the presenting screen stays on the window.
    const bool leaving = presented && (presented->beingDismissed_ || presented->presentations_ != presentation);
    if (presented && presented->presentations_ == presentation) {
      presented->beingPresented_ = false;
      if (!leaving) presented->endAppearanceTransition();
    }
    if (presenter && presenter->presented_ == presented && !leaving) {
      if (covering) presenter->endAppearanceTransition();
      if (presenter->view_ && presenter->view_->superview()) {
        auto super = presenter->view_->superviewRef();
        const auto& subs = super->subviews();
        // The place is noted before the view is removed, so the dismissal can restore the stacking
        // order. With subviews [a, presenter's, presented's], index 1 is kept.
        presenter->coveredIndex_ =
            static_cast<size_t>(std::find(subs.begin(), subs.end(), presenter->view_) - subs.begin());
        presenter->coveredSuperview_ = super;
        presenter->view_->removeFromSuperview();
      }
    }
    if (completion) completion();
  };
  if (animated)
    performScreenChangeAfter(kTransitionDuration, std::move(finish));
  else
    finish();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  // A screen that presents nothing asks the one presenting it (or its container) to dismiss it.
  ViewController* presenter = this;
  // Example: a screen inside a presented navigation controller presents nothing itself. The climb
  // ends at that controller, which presents nothing either, so its presenter does the dismissing.
  if (!presented_) {
    ViewController* outer = this;
    while (outer->parentViewController()) outer = outer->parentViewController();
    if (outer->presented_)
      presenter = outer;
    else if (auto p = outer->presenting_.lock())
      presenter = p.get();
    else {
      // With nothing to dismiss the completion still runs, at once. A call made while the same
      // dismissal is already running returns without running its completion.
      if (completion) completion();
      return;
    }
  }
  auto presented = presenter->presented_;
  if (!presented || presented->beingDismissed_) return;
  // Anything the presented screen presents goes with it.
  while (presented->presented_) {
    // The local reference keeps the inner screen alive after presented_ is reset. Its transition
    // begins and ends here without animation, so it does not wait for the outer one.
    auto inner = presented->presented_;
    inner->beginAppearanceTransition(false, false);
    if (inner->view_) inner->view_->removeFromSuperview();
    inner->endAppearanceTransition();
    inner->presenting_.reset();
    presented->presented_.reset();
  }
  auto self = std::static_pointer_cast<ViewController>(presenter->shared_from_this());
  // Set before the appearance calls, so a presentation asked for from inside them is routed to the
  // screen that stays and waits there.
  presented->beingDismissed_ = true;
  bool uncovering = false;
  if (auto super = presenter->coveredSuperview_.lock(); super && presenter->view_) {
    // The superview may have lost subviews meanwhile: a kept index of 3 with 2 left becomes 2, the
    // end of the list. When the presentation never finished, coveredSuperview_ is empty and the
    // view is still in place.
    super->insertSubview(presenter->view_, std::min(presenter->coveredIndex_, super->subviews().size()));
    presenter->coveredSuperview_.reset();
  }
  if (presenter->view_ && presenter->view_->window()) uncovering = true;
  presented->beginAppearanceTransition(false, animated);
  if (uncovering) presenter->beginAppearanceTransition(true, animated);
  // The presented screen is captured strongly because finish drops the presenter's reference to it
  // and still needs it afterwards.
  auto finish = [weakPresenter = std::weak_ptr<ViewController>(self), presented, uncovering,
                 completion = std::move(completion)] {
    if (presented->view_) presented->view_->removeFromSuperview();
    presented->beingDismissed_ = false;
    presented->endAppearanceTransition();
    presented->presenting_.reset();
    auto presenter = weakPresenter.lock();
    if (presenter) {
      if (presenter->presented_ == presented) presenter->presented_.reset();
      if (uncovering) presenter->endAppearanceTransition();
    }
    if (completion) completion();
    // Presentations asked for while the screen was going away.
    if (presenter) {
      // The list is taken out before it runs, since a request may queue new ones. With two
      // waiting, the first is presented here and the second climbs to it and is presented on top.
      auto waiting = std::move(presenter->afterDismissal_);
      presenter->afterDismissal_.clear();
      for (auto& present : waiting) present();
    }
  };
  if (animated)
    performScreenChangeAfter(kTransitionDuration, std::move(finish));
  else
    finish();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  if (appearing) {
    // Only a repeat in the same direction is ignored. A transition may turn round midway: from
    // Disappearing, an appearing call moves to Appearing, and viewDidDisappear is not sent for the
    // part cut short.
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    view();  // a screen loads before it appears
    appearance_ = Appearance::Appearing;
    transitionAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    transitionAnimated_ = animated;
    viewWillDisappear(animated);
  }
}

void ViewController::endAppearanceTransition() {
  // The state decides which call ends the transition, with the animated flag kept from its start;
  // in a settled state this does nothing.
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(transitionAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(transitionAnimated_);
  }
}

Responder* ViewController::nextResponder() const {
  // Events climb the view tree first, then go to the parent, then to the presenting screen; a null
  // result ends the chain.
  if (view_ && view_->superview()) return view_->superview();
  if (auto p = parent_.lock()) return p.get();
  return presenting_.lock().get();
}

}  // namespace ui

namespace ui {

bool ViewController::goBack() {
  // A navigation stack of one has nothing to pop, so its root falls through to the dismissal,
  // which closes the whole container if that was presented.
  if (auto* nav = navigationController(); nav && nav->viewControllers().size() > 1) {
    nav->popViewController(true);
    return true;
  }
  if (!presentingViewController()) return false;
  dismissViewController(true);
  return true;
}

}  // namespace ui
