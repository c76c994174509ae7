/*
 * Shows one screen at a time in the middle of a scroll view three pages wide and lets a drag move
 * to the screen before or after it. The scroll view's hooks drive a swipe: the drag's start loads
 * the neighbours, offset changes announce the transition once, and coming to rest either swaps the
 * current screen or puts it back. Setting a screen from code takes the same swap without a swipe.
 * Both ways drop the neighbours first, so before_ and after_ hold screens only from a drag's start
 * until it settles or a new screen is set.
 */
#include "platform/ui/PageViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace ui {

// Passes the scroll view's drag hooks to the pager, which leaves the public delegate free. It
// holds the pager by plain pointer and watches its lifetime through a weak reference.
class PageViewController::PageScrollView : public ScrollView {
 public:
  // weak_from_this() is empty when no shared_ptr owns the pager. guarded_ records that case, so
  // owner() does not mistake such a pager for one that has gone.
  explicit PageScrollView(PageViewController* owner)
      : owner_(owner), alive_(owner->weak_from_this()), guarded_(!alive_.expired()) {}
  std::string className() const override { return "PageScrollView"; }

 protected:
  // The pager may be gone while its view is still held elsewhere; the hooks then do nothing.
  PageViewController* owner() const { return guarded_ && alive_.expired() ? nullptr : owner_; }
  void dragDidBegin() override {
    if (auto* o = owner()) o->loadNeighbours();
  }
  // Keeps a fling from landing on an empty side. With pages 320 wide and no screen before, a
  // target of 0 becomes 320, the resting offset.
  void adjustDragTarget(Point& target) override {
    auto* o = owner();
    if (!o) return;
    double w = o->pageWidth();
    if (target.x < w && !o->before_) target.x = w;
    if (target.x > w && !o->after_) target.x = w;
  }
  void didChangeContentOffset() override {
    if (auto* o = owner()) o->offsetChanged();
  }
  void dragDidSettle() override {
    if (auto* o = owner()) o->settle();
  }

 private:
  PageViewController* owner_;
  std::weak_ptr<Responder> alive_;
  bool guarded_;
};

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation)
    : style_(style), orientation_(orientation) {}

void PageViewController::loadView() {
  auto root = std::make_shared<View>(Screen::mainBounds());
  setView(root);
  scroll_ = std::make_shared<PageScrollView>(this);
  scroll_->setFrame(root->bounds());
  scroll_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  scroll_->setPagingEnabled(true);
  scroll_->setShowsHorizontalScrollIndicator(false);
  scroll_->setShowsVerticalScrollIndicator(false);
  scroll_->setScrollsToTop(false);
  root->addSubview(scroll_);
  placeCurrent();
}

// Asking for the view first makes loadView() run, which creates scroll_.
ScrollView& PageViewController::scrollView() {
  view();
  return *scroll_;
}

double PageViewController::pageWidth() const { return scroll_ ? scroll_->frame().width() : 0; }

std::vector<ViewControllerRef> PageViewController::viewControllers() const {
  if (!current_) return {};
  return {current_};
}

void PageViewController::viewDidLayoutSubviews() { placeCurrent(); }

// Lays out the three slots and returns to the middle one. At a width of 320 the content is 960
// wide, with the screens at 0, 320 and 640. It runs on every layout pass, so it must stay harmless
// when repeated.
void PageViewController::placeCurrent() {
  if (!scroll_) return;
  double w = pageWidth(), h = scroll_->frame().height();
  scroll_->setContentSize({3 * w, h});
  if (current_) {
    auto v = current_->viewRef();
    v->setFrame(Rect(w, 0, w, h));
    if (v->superview() != scroll_.get()) scroll_->addSubview(v);
  }
  // The isViewLoaded() test keeps a layout pass from loading a neighbour's view just to size it.
  if (before_ && before_->isViewLoaded()) before_->view()->setFrame(Rect(0, 0, w, h));
  if (after_ && after_->isViewLoaded()) after_->view()->setFrame(Rect(2 * w, 0, w, h));
  // A layout pass in the middle of a swipe must not pull the page back from under the finger.
  if (!scroll_->isDragging() && !scroll_->isDecelerating()) scroll_->setContentOffset({w, 0});
}

// Makes next the current screen, moving child ownership and views together. The appearance calls
// go out only when the pager itself has appeared: they begin before the views change and end after
// next is in place.
void PageViewController::swapCurrent(const ViewControllerRef& next) {
  if (next == current_) return;
  bool shown = appearance() == Appearance::Appeared;
  auto old = current_;
  if (old && shown) old->beginAppearanceTransition(false, false);
  if (next && shown) next->beginAppearanceTransition(true, false);
  if (old) {
    if (old->isViewLoaded() && old->view()->superview() == scroll_.get()) old->view()->removeFromSuperview();
    old->removeFromParentViewController();
  }
  current_ = next;
  if (next) addChildViewController(next);
  placeCurrent();
  if (old && shown) old->endAppearanceTransition();
  if (next && shown) next->endAppearanceTransition();
}

void PageViewController::dropNeighbours() {
  for (auto* n : {&before_, &after_}) {
    // A data source may return the current screen as its own neighbour; that view must stay in the
    // scroll view.
    if (*n && *n != current_ && (*n)->isViewLoaded() && (*n)->view()->superview() == scroll_.get())
      (*n)->view()->removeFromSuperview();
    n->reset();
  }
  announced_ = false;
}

void PageViewController::setViewControllers(const std::vector<ViewControllerRef>& controllers,
                                            PageViewControllerNavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion) {
  view();
  lastDirection_ = direction;
  lastAnimated_ = animated;
  // An empty list, or a null first entry, leaves the current screen alone, yet the completion is
  // still called.
  if (!controllers.empty() && controllers.front()) {
    dropNeighbours();
    swapCurrent(controllers.front());
  }
  if (!completion) return;
  std::weak_ptr<Responder> weak = weak_from_this();
  // The completion holds the pager only weakly, so waiting for it does not keep the pager alive;
  // if the pager has gone by then, the call is dropped.
  auto done = [weak, completion = std::move(completion)] {
    if (weak.lock()) completion(true);
  };
  // The screen has already been swapped by now; animated only decides how long the completion
  // waits.
  if (animated)
    foundation::RunLoop::main().performAfter(kTransitionDuration, done, foundation::RunLoopMode::Common);
  else
    foundation::RunLoop::main().post(done);
}

void PageViewController::loadNeighbours() {
  dropNeighbours();
  auto* ds = dataSource();
  if (!ds || !current_) return;
  // The data source's code runs next and could release the last outside reference to the pager.
  auto keep = shared_from_this();
  before_ = ds->pageViewControllerViewControllerBefore(*this, *current_);
  after_ = ds->pageViewControllerViewControllerAfter(*this, *current_);
  double w = pageWidth(), h = scroll_->frame().height();
  if (before_) {
    before_->view()->setFrame(Rect(0, 0, w, h));
    scroll_->addSubview(before_->viewRef());
  }
  if (after_) {
    after_->view()->setFrame(Rect(2 * w, 0, w, h));
    scroll_->addSubview(after_->viewRef());
  }
}

void PageViewController::offsetChanged() {
  // announced_ limits the delegate to one call per drag, and the isDragging() test keeps out the
  // offsets that placeCurrent() sets. Pulling towards a side without a neighbour announces
  // nothing, so the other side can still be announced later in the same drag.
  if (announced_ || !scroll_ || !scroll_->isDragging()) return;
  double x = scroll_->contentOffset().x, w = pageWidth();
  ViewControllerRef toward = x < w ? before_ : x > w ? after_ : nullptr;
  if (!toward) return;
  announced_ = true;
  if (auto* d = delegate()) d->pageViewControllerWillTransitionTo(*this, {toward});
}

void PageViewController::settle() {
  auto keep = shared_from_this();
  double w = pageWidth();
  // Rounds to the nearest page: at a width of 320, offset 640 gives 2, the screen after. A zero
  // width counts as page 1, the middle, which avoids dividing by zero.
  long page = w > 0 ? std::lround(scroll_->contentOffset().x / w) : 1;
  // Saved here because dropNeighbours() clears announced_ and swapCurrent() replaces current_,
  // while the delegate call at the end needs both old values.
  bool announced = announced_;
  auto previous = current_;
  ViewControllerRef next = page == 0 ? before_ : page == 2 ? after_ : nullptr;
  if (next) {
    // The new page keeps its view; the other neighbour leaves.
    if (next == before_)
      before_.reset();
    else
      after_.reset();
    dropNeighbours();
    swapCurrent(next);
  } else {
    dropNeighbours();
    placeCurrent();
  }
  // A drag that was announced but fell back is still reported, with completed false, so the
  // delegate can undo what it prepared.
  if (!next && !announced) return;
  if (auto* d = delegate()) d->pageViewControllerDidFinishAnimating(*this, true, {previous}, next != nullptr);
}

void PageViewController::beginAppearanceTransition(bool appearing, bool animated) {
  ViewController::beginAppearanceTransition(appearing, animated);
  if (current_) current_->beginAppearanceTransition(appearing, animated);
}

void PageViewController::endAppearanceTransition() {
  ViewController::endAppearanceTransition();
  if (current_) current_->endAppearanceTransition();
}

}  // namespace ui
