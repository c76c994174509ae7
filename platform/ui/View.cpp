#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
int g_runningAnimations = 0;
}

View::~View() {
  for (auto& r : recognizers_) r->setView(nullptr);
}

void View::setFrame(const Rect& frame) {
  Size old = frame_.size;
  frame_ = frame;
  if (old != frame.size) {
    needsLayout_ = true;
    resizeSubviews(old);
  }
}

void View::setBounds(const Rect& bounds) {
  boundsOrigin_ = bounds.origin;
  if (bounds.size != frame_.size) {
    Point c = center();
    setFrame(Rect(c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()));
  }
}

void View::setCenter(Point c) { frame_.origin = {c.x - frame_.width() / 2, c.y - frame_.height() / 2}; }

void View::resizeSubviews(Size old) {
  if (!autoresizesSubviews_) return;
  double dw = frame_.width() - old.width, dh = frame_.height() - old.height;
  for (auto& sub : subviews_) {
    unsigned m = sub->autoresizing_;
    if (m == AutoresizingNone) continue;
    Rect f = sub->frame_;
    auto share = [](double delta, bool a, bool b, bool c, double wa, double wb, double wc, double& da, double& db,
                    double& dc) {
      // Distributes the change over the flexible parts in proportion to their sizes (evenly when
      // they are all zero).
      double total = (a ? wa : 0) + (b ? wb : 0) + (c ? wc : 0);
      int n = a + b + c;
      da = db = dc = 0;
      if (n == 0) return;
      if (total <= 0) {
        da = a ? delta / n : 0;
        db = b ? delta / n : 0;
        dc = c ? delta / n : 0;
      } else {
        da = a ? delta * wa / total : 0;
        db = b ? delta * wb / total : 0;
        dc = c ? delta * wc / total : 0;
      }
    };
    double dl, dwid, dr;
    share(dw, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth, m & AutoresizingFlexibleRightMargin,
          f.x(), f.width(), old.width - f.maxX(), dl, dwid, dr);
    double dt, dhei, db;
    share(dh, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight, m & AutoresizingFlexibleBottomMargin,
          f.y(), f.height(), old.height - f.maxY(), dt, dhei, db);
    sub->setFrame(Rect(f.x() + dl, f.y() + dt, f.width() + dwid, f.height() + dhei));
  }
}

Window* View::window() const {
  const View* v = this;
  while (v) {
    if (auto* w = dynamic_cast<const Window*>(v)) return const_cast<Window*>(w);
    v = v->superview();
  }
  return nullptr;
}

void View::notifyWindowChange(View* view, Window* newWindow, bool did) {
  if (did)
    view->didMoveToWindow();
  else
    view->willMoveToWindow(newWindow);
  for (auto& sub : std::vector<ViewRef>(view->subviews_)) notifyWindowChange(sub.get(), newWindow, did);
}

void View::detachFromSuperview() {
  auto super = superview_.lock();
  if (!super) return;
  auto& list = super->subviews_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const ViewRef& v) { return v.get() == this; }),
             list.end());
  superview_.reset();
}

void View::attach(const ViewRef& view, size_t index) {
  if (!view || view.get() == this) return;
  auto keep = view;
  Window* oldWindow = view->window();
  Window* newWindow = window();
  View* oldSuper = view->superview();
  if (oldSuper != this) view->willMoveToSuperview(this);
  if (oldWindow != newWindow) notifyWindowChange(view.get(), newWindow, false);
  if (oldSuper) {
    if (oldSuper != this) oldSuper->willRemoveSubview(view.get());
    view->detachFromSuperview();
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
  view->superview_ = std::static_pointer_cast<View>(shared_from_this());
  if (oldWindow != newWindow) {
    if (!newWindow) view->endEditing(true);
    notifyWindowChange(view.get(), newWindow, true);
  }
  if (oldSuper != this) {
    view->didMoveToSuperview();
    didAddSubview(view.get());
  }
}

void View::addSubview(const ViewRef& view) { attach(view, subviews_.size() + 1); }

void View::insertSubview(const ViewRef& view, size_t index) {
  // The view leaves its old place first, so the index counts the remaining subviews.
  if (view && view->superview() == this) view->detachFromSuperview();
  attach(view, index);
}

void View::insertSubviewBelow(const ViewRef& view, const View* sibling) {
  if (view && view->superview() == this) view->detachFromSuperview();
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == sibling; });
  attach(view, static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const ViewRef& view, const View* sibling) {
  if (view && view->superview() == this) view->detachFromSuperview();
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == sibling; });
  attach(view, it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
}

void View::exchangeSubviews(size_t i, size_t j) {
  if (i < subviews_.size() && j < subviews_.size()) std::swap(subviews_[i], subviews_[j]);
}

void View::removeFromSuperview() {
  auto super = superview_.lock();
  if (!super) return;
  auto keep = std::static_pointer_cast<View>(shared_from_this());
  Window* oldWindow = window();
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(this, nullptr, false);
  super->willRemoveSubview(this);
  if (oldWindow) endEditing(true);
  detachFromSuperview();
  if (oldWindow) notifyWindowChange(this, nullptr, true);
  didMoveToSuperview();
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview())
    if (v == view) return true;
  return false;
}

View* View::viewWithTag(int64_t tag) {
  if (tag_ == tag) return this;
  for (auto& sub : subviews_)
    if (auto* found = sub->viewWithTag(tag)) return found;
  return nullptr;
}

ViewRef View::viewWithTagRef(int64_t tag) {
  auto* v = viewWithTag(tag);
  return v ? std::static_pointer_cast<View>(v->shared_from_this()) : nullptr;
}

bool View::isVisibleOnScreen() const {
  const View* v = this;
  for (; v; v = v->superview()) {
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
    if (dynamic_cast<const Window*>(v)) return true;
  }
  return false;
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    needsLayout_ = false;
    if (controller_) controller_->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller_) controller_->viewDidLayoutSubviews();
  }
  for (auto& sub : std::vector<ViewRef>(subviews_)) sub->layoutIfNeeded();
}

void View::sizeToFit() {
  Size s = sizeThatFits({0, 0});
  setFrame(Rect(frame_.origin, s));
}

Point View::convertPointToView(Point p, const View* view) const {
  // Up to the window, then down to the other view. A point is in its view's bounds space, so a
  // scrolled view's own offset counts.
  for (const View* v = this; v && v->superview(); v = v->superview())
    p = {p.x - v->boundsOrigin_.x + v->frame_.x(), p.y - v->boundsOrigin_.y + v->frame_.y()};
  if (!view) return p;
  Point origin{0, 0};
  origin = view->convertPointToView(origin, nullptr);
  return {p.x - origin.x, p.y - origin.y};
}

Point View::convertPointFromView(Point p, const View* view) const {
  Point inWindow = view ? view->convertPointToView(p, nullptr) : p;
  Point origin = convertPointToView({0, 0}, nullptr);
  return {inWindow.x - origin.x, inWindow.y - origin.y};
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
  return Rect(convertPointToView(r.origin, view), r.size);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
  return Rect(convertPointFromView(r.origin, view), r.size);
}

bool View::pointInside(Point p, const Event*) const { return bounds().contains(p); }

View* View::hitTest(Point p, const Event* event) {
  if (hidden_ || !userInteraction_ || alpha_ <= 0.01) return nullptr;
  if (!pointInside(p, event)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto& sub = *it;
    Point q{p.x - sub->frame_.x() + sub->boundsOrigin_.x, p.y - sub->frame_.y() + sub->boundsOrigin_.y};
    if (auto* hit = sub->hitTest(q, event)) return hit;
  }
  return this;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
  if (!r) return;
  if (auto* old = r->view()) old->removeGestureRecognizer(r.get());
  recognizers_.push_back(r);
  r->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* r) {
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& g) { return g.get() == r; });
  if (it == recognizers_.end()) return;
  (*it)->setView(nullptr);
  recognizers_.erase(it);
}

Responder* View::findFirstResponder() const {
  auto* first = Responder::currentFirstResponder();
  auto* view = dynamic_cast<View*>(first);
  return view && view->isDescendantOf(this) ? first : nullptr;
}

bool View::endEditing(bool force) {
  auto* first = findFirstResponder();
  if (!first) return true;
  return first->resignFirstResponder();
}

Responder* View::nextResponder() const {
  if (controller_) return controller_;
  return superview();
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion,
                   double delay, unsigned) {
  if (animations) animations();
  ++g_runningAnimations;
  foundation::RunLoop::main().performAfter(std::max(0.0, delay + duration), [completion = std::move(completion)] {
    --g_runningAnimations;
    if (completion) completion(true);
  });
}

int View::runningViewAnimations() { return g_runningAnimations; }

Point Touch::locationInView(const View* view) const {
  if (!view) return windowLocation;
  return view->convertPointFromView(windowLocation, nullptr);
}

Point Touch::previousLocationInView(const View* view) const {
  if (!view) return previousWindowLocation;
  return view->convertPointFromView(previousWindowLocation, nullptr);
}

}  // namespace ui
