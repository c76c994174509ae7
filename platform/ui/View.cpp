/*
 * Runs the behaviour of the view tree: geometry and autoresizing, moves between superviews and
 * windows, layout passes, coordinate conversion, hit testing and view animations. Structural
 * changes share a few private helpers, which pair each list edit with the will and did hooks
 * around it. Frame size changes mark the view for layout and push the change into the subviews,
 * and a later layoutIfNeeded does the laying out from the top down. Conversions are built from
 * single steps between a view and its superview, and hit testing uses the same step, so touches
 * and converted points agree. Superview links are weak, so code that unlinks a view has to keep a
 * strong reference while it still needs it.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ui {

// Recognisers are shared and can outlive the view, so their back pointers are cleared here.
View::~View() {
  for (auto& r : recognizers_) r->setView(nullptr);
}

// A pure move neither marks layout nor touches the subviews. The new frame is stored before
// resizeSubviews runs, because that reads the new size from frame_ and gets only the old one
// passed in.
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
    // A size change keeps the centre fixed: a frame of (10, 10, 100, 40) given bounds of 60 by 40
    // becomes (30, 10, 60, 40). Going through setFrame also marks layout and resizes the subviews.
    Point c = center();
    setFrame(Rect(c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()));
  }
}

// Only the origin changes, so there is nothing to lay out. It writes frame_ directly, so overrides
// of setFrame do not run.
void View::setCenter(Point c) { frame_.origin = {c.x - frame_.width() / 2, c.y - frame_.height() / 2}; }

void View::resizeSubviews(Size old) {
  if (!autoresizesSubviews_) return;
  double dw = frame_.width() - old.width, dh = frame_.height() - old.height;
  // Each axis is split into leading margin, size and trailing margin. For example, a superview
  // growing from 100 to 160 wide with a subview at x 20, width 60, and flexible width and right
  // margin: the flexible total is 60 + 20 = 80, so the width gains 60 * 60 / 80 = 45 and the right
  // margin 15. The subview ends at x 20, width 105.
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
    // The trailing shares are not stored, since the trailing margin is whatever the new frame
    // leaves over. setFrame carries the change on into the subview's own subviews.
    sub->setFrame(Rect(f.x() + dl, f.y() + dt, f.width() + dwid, f.height() + dhei));
  }
}

// The search starts at the view itself, so a window returns itself.
Window* View::window() const {
  const View* v = this;
  while (v) {
    if (auto* w = dynamic_cast<const Window*>(v)) return const_cast<Window*>(w);
    v = v->superview();
  }
  return nullptr;
}

// Tells a view before its subviews. The list is copied because a hook may add or remove subviews
// during the walk. newWindow matters only for the "will" round.
void View::notifyWindowChange(View* view, Window* newWindow, bool did) {
  if (did)
    view->didMoveToWindow();
  else
    view->willMoveToWindow(newWindow);
  for (auto& sub : std::vector<ViewRef>(view->subviews_)) notifyWindowChange(sub.get(), newWindow, did);
}

// Unlinks both directions without calling hooks, which are up to the caller. The erase may drop
// the last strong reference to this view, so a caller that goes on using it must hold one.
void View::detachFromSuperview() {
  auto super = superview_.lock();
  if (!super) return;
  auto& list = super->subviews_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const ViewRef& v) { return v.get() == this; }),
             list.end());
  superview_.reset();
}

// The common path of the adding methods. The old window and superview are read before anything
// moves, since they decide which hooks run: superview hooks when the superview differs, window
// hooks when the window differs. The "will" hooks see the old tree and the "did" hooks the new
// one.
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
  // Clamped only after the detach, which may have shortened this very list. Re-adding the first of
  // three subviews through addSubview passes 4, which becomes 2, the end of the remaining two.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
  // shared_from_this needs the superview to be owned by a shared_ptr already, so subviews cannot
  // be added in a view's constructor.
  view->superview_ = std::static_pointer_cast<View>(shared_from_this());
  if (oldWindow != newWindow) {
    // The view has left its window for a tree without one, so a first responder inside it is asked
    // to resign.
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
  // Searched after the detach, so the position counts the remaining subviews. A sibling that is
  // not found gives the end of the list, which puts the view on top.
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == sibling; });
  attach(view, static_cast<size_t>(it - subviews_.begin()));
}

// The front is the end of the list, which hitTest asks first. Reordering calls no hooks and marks
// no layout.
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
  // The superview's list may hold the last strong reference, and hooks still run on this view
  // after the detach.
  auto keep = std::static_pointer_cast<View>(shared_from_this());
  Window* oldWindow = window();
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(this, nullptr, false);
  super->willRemoveSubview(this);
  // Done before the detach, so the first responder resigns while its view is still in the window.
  if (oldWindow) endEditing(true);
  detachFromSuperview();
  if (oldWindow) notifyWindowChange(this, nullptr, true);
  didMoveToSuperview();
}

// A view counts as its own descendant, which findFirstResponder relies on; a null argument gives
// false.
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
    // Each alpha is tested by itself, not as a product down the tree. The window's own flags are
    // tested too, before it ends the walk.
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
    if (dynamic_cast<const Window*>(v)) return true;
  }
  return false;
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before the callbacks, so a setNeedsLayout made during layout survives for the next
    // pass.
    needsLayout_ = false;
    if (controller_) controller_->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller_) controller_->viewDidLayoutSubviews();
  }
  // Subviews are visited even when this view was not marked, as a marked one may lie deeper. Going
  // after layoutSubviews lets subviews it resized be laid out in the same pass. The copy guards
  // against layout code that changes the list.
  for (auto& sub : std::vector<ViewRef>(subviews_)) sub->layoutIfNeeded();
}

void View::sizeToFit() {
  Size s = sizeThatFits({0, 0});
  setFrame(Rect(frame_.origin, s));
}

AffineTransform View::drawnTransform() const {
  // With row vectors, the 2-D linear part sits in the first two rows and columns, and the
  // translation in the fourth row.
  const auto& m = layer_->transform.m;
  const AffineTransform layer{m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
  return transform_.concat(layer);
}

namespace {
// Both conversion steps treat a transform with a NaN or infinite entry as no transform at all, so
// it cannot spread into the points.
bool finiteTransform(const AffineTransform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.tx) &&
         std::isfinite(t.ty);
}

// The views from `view` up to its root, the root last.
std::vector<const View*> pathToRoot(const View* view) {
  std::vector<const View*> path;
  for (const View* v = view; v; v = v->superview()) path.push_back(v);
  return path;
}
}  // namespace

// Example: frame (10, 20, 100, 50), no bounds offset, scale 2. The point (0, 0) is (-50, -25) from
// the centre, scales to (-100, -50), and lands at (60 - 100, 45 - 50) = (-40, -5).
Point View::convertPointToSuperview(Point p) const {
  // A point is in its view's bounds space, so a scrolled view's own offset counts.
  const AffineTransform t = drawnTransform();
  if (t.isIdentity() || !finiteTransform(t))
    return {p.x - boundsOrigin_.x + frame_.x(), p.y - boundsOrigin_.y + frame_.y()};
  // The transform works about the view's centre, as the view is drawn.
  const Point turned =
      t.apply({p.x - boundsOrigin_.x - frame_.width() / 2, p.y - boundsOrigin_.y - frame_.height() / 2});
  return {frame_.midX() + turned.x, frame_.midY() + turned.y};
}

std::optional<Point> View::convertPointFromSuperview(Point p) const {
  const AffineTransform t = drawnTransform();
  if (t.isIdentity() || !finiteTransform(t))
    return Point{p.x - frame_.x() + boundsOrigin_.x, p.y - frame_.y() + boundsOrigin_.y};
  const double det = t.a * t.d - t.b * t.c;
  // A determinant near zero means the transform has no usable inverse, so callers must handle the
  // empty result.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  const double x = p.x - frame_.midX() - t.tx, y = p.y - frame_.midY() - t.ty;
  return Point{(t.d * x - t.c * y) / det + frame_.width() / 2 + boundsOrigin_.x,
               (-t.b * x + t.a * y) / det + frame_.height() / 2 + boundsOrigin_.y};
}

Point View::convertPointToView(Point p, const View* view) const {
  const auto up = pathToRoot(this);
  const auto down = view ? pathToRoot(view) : std::vector<const View*>{};
  // Up to the root both trees share; two trees meet in the screen, where their roots (windows)
  // lie at their frames.
  const bool sameRoot = !view || up.back() == down.back();
  // With a shared root its own step is left out, so the points meet in the root's coordinates.
  // With two roots it is included, which takes the point into the screen.
  const size_t upTo = sameRoot ? up.size() - 1 : up.size();
  for (size_t i = 0; i < upTo; ++i) p = up[i]->convertPointToSuperview(p);
  if (!view) return p;
  const size_t downFrom = sameRoot ? down.size() - 1 : down.size();
  for (size_t i = downFrom; i-- > 0;) {
    const View* v = down[i];
    auto inner = v->convertPointFromSuperview(p);
    // A view drawn flat has no point of its own for the others: its centre stands for them.
    p = inner ? *inner : Point{v->boundsOrigin_.x + v->frame_.width() / 2, v->boundsOrigin_.y + v->frame_.height() / 2};
  }
  return p;
}

Point View::convertPointFromView(Point p, const View* view) const {
  if (view) return view->convertPointToView(p, this);
  // From the coordinates of this view's root down to this view.
  const auto path = pathToRoot(this);
  // Starts at the root's child, as the point is already in the root's coordinates; for a root view
  // the loop does not run.
  for (size_t i = path.size() - 1; i-- > 0;) {
    const View* v = path[i];
    auto inner = v->convertPointFromSuperview(p);
    p = inner ? *inner : Point{v->boundsOrigin_.x + v->frame_.width() / 2, v->boundsOrigin_.y + v->frame_.height() / 2};
  }
  return p;
}

namespace {
// A rectangle's corners taken through a conversion: the rectangle itself when nothing on the way
// turns or scales it, else the smallest upright rectangle around them.
Rect convertCorners(const Rect& r, const std::function<Point(Point)>& convert) {
  const Point o = convert(r.origin);
  const Point x = convert({r.x() + r.width(), r.y()});
  const Point y = convert({r.x(), r.y() + r.height()});
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a) + std::fabs(b)); };
  // Three corners are enough to spot a pure move. Returning the given size then keeps rounding
  // noise out of it.
  if (near(x.x - o.x, r.width()) && near(x.y, o.y) && near(y.y - o.y, r.height()) && near(y.x, o.x))
    return Rect(o, r.size);
  const Point z = convert({r.x() + r.width(), r.y() + r.height()});
  const double minX = std::min({o.x, x.x, y.x, z.x}), maxX = std::max({o.x, x.x, y.x, z.x});
  const double minY = std::min({o.y, x.y, y.y, z.y}), maxY = std::max({o.y, x.y, y.y, z.y});
  return Rect(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

Rect View::convertRectToView(const Rect& r, const View* view) const {
  return convertCorners(r, [&](Point p) { return convertPointToView(p, view); });
}

bool View::pointInside(Point p, const Event*) const { return bounds().contains(p); }

View* View::hitTest(Point p, const Event* event) {
  if (hidden_ || !userInteraction_ || alpha_ <= 0.01) return nullptr;
  if (!pointInside(p, event)) return nullptr;
  // Backwards, so the topmost subview wins; one that returns null lets the next sibling below try.
  // As pointInside was tested first, a subview sticking out of these bounds gets no touches there
  // unless pointInside is overridden.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto& sub = *it;
    // A subview drawn flat takes no touches.
    auto q = sub->convertPointFromSuperview(p);
    if (!q) continue;
    if (auto* hit = sub->hitTest(*q, event)) return hit;
  }
  return this;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
  if (!r) return;
  // A recogniser belongs to one view at a time. Adding it again to the same view moves it to the
  // end of the list instead of duplicating it.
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
  // A first responder that is not a view gives null here.
  auto* view = dynamic_cast<View*>(first);
  return view && view->isDescendantOf(this) ? first : nullptr;
}

bool View::endEditing(bool force) {
  auto* first = findFirstResponder();
  if (!first) return true;
  return first->resignFirstResponder();
}

// A screen's root view passes events to its controller before its superview.
Responder* View::nextResponder() const {
  if (controller_) return controller_;
  return superview();
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion,
                   double delay, unsigned) {
  if (animations) animations();
  auto& app = Application::sharedApplication();
  ++app.motion().viewAnimations;
  foundation::RunLoop::main().performAfter(std::max(0.0, delay + duration),
                                           [completion = std::move(completion), motion = app.motionToken()] {
                                             // The count drops before the completion runs, so a
                                             // completion that reads runningViewAnimations does
                                             // not count its own animation. The lock skips the
                                             // count when the motion state is already gone.
                                             if (auto counted = motion.lock()) --counted->viewAnimations;
                                             if (completion) completion(true);
                                           });
}

int View::runningViewAnimations() { return Application::sharedApplication().motion().viewAnimations; }

// The stored location is in root coordinates, which is what a null view means to
// convertPointFromView.
Point Touch::locationInView(const View* view) const {
  if (!view) return windowLocation;
  return view->convertPointFromView(windowLocation, nullptr);
}

Point Touch::previousLocationInView(const View* view) const {
  if (!view) return previousWindowLocation;
  return view->convertPointFromView(previousWindowLocation, nullptr);
}

}  // namespace ui
