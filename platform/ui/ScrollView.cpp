/*
 * Turns drags, page flicks, zooms and programmatic moves into changes of the bounds origin, all
 * made by applyOffset, which tells the subclass, the delegate and then the observers. A pan runs
 * through handlePan while the finger is down and finishDrag when it lifts. Moves land at once;
 * their end message waits on the main run loop. Animations, decelerations and animated zooms
 * remember motion_ for that message and drop it if a newer motion has raised the count.
 */
#include "platform/ui/ScrollView.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Pan

void ScrollPanGestureRecognizer::touchesMoved(const std::shared_ptr<Touch>& touch, const Event& event) {
  if (state() == GestureState::Possible) {
    // The first real step decides: a drag the scroll view cannot follow is left to others.
    double dx = touch->windowLocation.x - down_.x, dy = touch->windowLocation.y - down_.y;
    // Zero movement decides nothing, and the test repeats on later moves while the state is still
    // Possible. The larger axis wins and a tie counts as horizontal: (5, 3) and (4, 4) ask about
    // horizontal scrolling, (2, -6) about vertical.
    if (dx != 0 || dy != 0) {
      bool horizontal = std::fabs(dx) >= std::fabs(dy);
      if (!(horizontal ? scrollView_->canScrollHorizontally() : scrollView_->canScrollVertically())) {
        GestureRecognizer::touchesMoved(touch, event);
        setState(GestureState::Failed);
        return;
      }
    }
  }
  PanGestureRecognizer::touchesMoved(touch, event);
}

// Scroll view

ScrollView::ScrollView() {
  // Content outside the visible part stays hidden (a banner's neighbouring pages would otherwise
  // show over the side menu when the screen slides aside).
  setClipsToBounds(true);
  pan_ = std::make_shared<ScrollPanGestureRecognizer>(this);
  pan_->addTarget(this, [this](GestureRecognizer& g) { handlePan(static_cast<PanGestureRecognizer&>(g)); });
  addGestureRecognizer(pan_);
}

// A view destroyed in mid-drag gets no release to end tracking mode, so the main run loop is taken
// out of it here; otherwise default-mode timers would keep waiting.
ScrollView::~ScrollView() {
  if (dragging_) foundation::RunLoop::main().setTracking(false);
}

void ScrollView::setContentSize(Size size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  for (auto* o : std::vector<ScrollViewObserver*>(observers_)) o->observedScrollViewDidChangeContentSize(*this);
}

void ScrollView::setContentInset(EdgeInsets inset) {
  contentInset_ = inset;
  for (auto* o : std::vector<ScrollViewObserver*>(observers_)) o->observedScrollViewDidChangeContentSize(*this);
}

void ScrollView::addObserver(ScrollViewObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void ScrollView::removeObserver(ScrollViewObserver* observer) { std::erase(observers_, observer); }

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Content 1000 high with a bottom inset of 50 in a frame of 480 ends at 570. Content that fits
// would give less than the minimum; taking the larger value keeps the bounds in order, as
// std::clamp requires.
Point ScrollView::maximumContentOffset() const {
  Point min = minimumContentOffset();
  return {std::max(min.x, contentSize_.width + contentInset_.right - frame().width()),
          std::max(min.y, contentSize_.height + contentInset_.bottom - frame().height())};
}

Point ScrollView::clampOffset(Point p) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

bool ScrollView::canScrollHorizontally() const {
  return scrollEnabled_ &&
         (alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > frame().width());
}

bool ScrollView::canScrollVertically() const {
  return scrollEnabled_ &&
         (alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > frame().height());
}

void ScrollView::applyOffset(Point p) {
  if (p == contentOffset()) return;
  // Callbacks below may drop the last outside reference to this view; the local one keeps it alive
  // until the loop is done.
  auto keep = weak_from_this().lock();
  setBounds(Rect(p, frame().size));
  didChangeContentOffset();
  if (auto* d = delegate()) d->scrollViewDidScroll(*this);
  // Runs over a copy because an observer may add or remove observers while being told; the second
  // lookup skips one that was removed earlier in the same round.
  for (auto* o : std::vector<ScrollViewObserver*>(observers_))
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->observedScrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point p) {
  // Outdates any pending end message, so an interrupted animation or deceleration reports no end.
  // In a drag the start offset shifts with the content: start 100, now 130, set to 200 gives start
  // 170, and the finger's 30 points still lead to 200.
  ++motion_;
  decelerating_ = false;
  // A finger still dragging carries on from the new offset.
  if (dragging_) dragStartOffset_ = dragStartOffset_ + (p - contentOffset());
  applyOffset(p);
}

void ScrollView::setContentOffset(Point p, bool animated) {
  if (!animated || p == contentOffset()) {
    setContentOffset(p);
    return;
  }
  // Taken before applyOffset, so that a move made by a callback in there raises motion_ further
  // and cancels this end message.
  uint64_t motion = ++motion_;
  decelerating_ = false;
  applyOffset(p);
  std::weak_ptr<Responder> weak = weak_from_this();
  foundation::RunLoop::main().performAfter(
      kAnimationDuration,
      [weak, motion] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->motion_ != motion) return;
        if (auto* d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
      },
      foundation::RunLoopMode::Common);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Point off = contentOffset();
  double w = frame().width(), h = frame().height();
  if (rect.x() < off.x || rect.width() > w)
    off.x = rect.x();
  else if (rect.maxX() > off.x + w)
    off.x = rect.maxX() - w;
  if (rect.y() < off.y || rect.height() > h)
    off.y = rect.y();
  else if (rect.maxY() > off.y + h)
    off.y = rect.maxY() - h;
  setContentOffset(clampOffset(off), animated);
}

bool ScrollView::scrollToTop() {
  if (!scrollsToTop_) return false;
  if (auto* d = delegate(); d && !d->scrollViewShouldScrollToTop(*this).value_or(true)) return false;
  setContentOffset({contentOffset().x, minimumContentOffset().y}, true);
  std::weak_ptr<Responder> weak = weak_from_this();
  foundation::RunLoop::main().performAfter(
      kAnimationDuration,
      [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        if (auto* d = self->delegate()) d->scrollViewDidScrollToTop(*self);
      },
      foundation::RunLoopMode::Common);
  return true;
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  auto keep = weak_from_this().lock();
  switch (pan.state()) {
    case GestureState::Began: {
      ++motion_;
      decelerating_ = false;
      tracking_ = dragging_ = true;
      foundation::RunLoop::main().setTracking(true);
      // Saved before the delegate hears of the drag, because a setContentOffset made in that
      // callback shifts it.
      dragStartOffset_ = contentOffset();
      if (auto* d = delegate()) d->scrollViewWillBeginDragging(*this);
      dragDidBegin();
      // The finger has already travelled when the pan begins, so that distance is applied now.
      [[fallthrough]];
    }
    case GestureState::Changed: {
      if (!dragging_) return;
      Point t = pan.translationInView(this);
      // The offset runs against the finger: start 100 with a translation of -40 gives 140. With
      // bouncing on it may pass the limits until finishDrag picks a clamped target.
      Point p = dragStartOffset_;
      if (canScrollHorizontally()) p.x -= t.x;
      if (canScrollVertically()) p.y -= t.y;
      if (!bounces_) p = clampOffset(p);
      applyOffset(p);
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      if (!dragging_) return;
      Point v = pan.velocityInView(this);
      finishDrag({-v.x, -v.y});
      break;
    }
    default: break;
  }
}

void ScrollView::finishDrag(Point v) {
  tracking_ = false;
  foundation::RunLoop::main().setTracking(false);
  // Observers are told first and the offset is read after them, so an inset or offset they change
  // here counts in the choice of target.
  for (auto* o : std::vector<ScrollViewObserver*>(observers_))
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
      o->observedScrollViewWillEndDragging(*this);
  Point cur = contentOffset();
  Point target = cur;
  bool horizontal = canScrollHorizontally(), vertical = canScrollVertically();
  if (paging_) {
    // Goes at most one page from where the drag began. With pages 320 wide, content 960 and a drag
    // from 320 to 500, a slow release rounds 1.56 to page 2 (640), while a velocity of -250 goes
    // to page 0. A size of zero or less keeps the current offset and avoids the division.
    auto page = [&](double start, double now, double velocity, double size, double content) {
      if (size <= 0) return now;
      double startPage = std::round(start / size);
      double p = velocity > kPagingFlickVelocity    ? startPage + 1
                 : velocity < -kPagingFlickVelocity ? startPage - 1
                                                    : std::round(now / size);
      p = std::clamp(p, startPage - 1, startPage + 1);
      // Index of the last page: 960 / 320 gives 2, 1000 / 320 gives 3. The small subtraction stops
      // a rounding error just above a whole number from adding a page.
      double last = std::max(0.0, std::ceil(content / size - 1e-9) - 1);
      return std::clamp(p, 0.0, last) * size;
    };
    if (horizontal) target.x = page(dragStartOffset_.x, cur.x, v.x, frame().width(), contentSize_.width);
    if (vertical) target.y = page(dragStartOffset_.y, cur.y, v.y, frame().height(), contentSize_.height);
  } else {
    if (horizontal) target.x = cur.x + v.x * kDecelerationDuration;
    if (vertical) target.y = cur.y + v.y * kDecelerationDuration;
  }
  target = clampOffset(target);
  // The subclass moves the target first and the delegate has the last word. It is not clamped
  // again, so both must leave it where the content may rest.
  adjustDragTarget(target);
  if (auto* d = delegate()) d->scrollViewWillEndDragging(*this, {v.x / 1000, v.y / 1000}, target);
  dragging_ = false;
  bool decelerate = target != cur;
  if (auto* d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
  if (!decelerate) {
    dragDidSettle();
    return;
  }
  uint64_t motion = ++motion_;
  decelerating_ = true;
  if (auto* d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  applyOffset(target);
  std::weak_ptr<Responder> weak = weak_from_this();
  foundation::RunLoop::main().performAfter(
      kDecelerationDuration,
      [weak, motion] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->motion_ != motion) return;
        self->decelerating_ = false;
        if (auto* d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
        self->dragDidSettle();
      },
      foundation::RunLoopMode::Common);
}

View* ScrollView::zoomingView() {
  auto* d = delegate();
  return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::applyZoom(double scale, bool animated, std::optional<Point> offset) {
  View* view = zoomingView();
  if (!view) return;
  auto keep = weak_from_this().lock();
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  zoomBaseSize_ = view->frame().size;
  zooming_ = true;
  if (auto* d = delegate()) d->scrollViewWillBeginZooming(*this, view);
  zoom_ = scale;
  view->setTransform(AffineTransform::scale(scale, scale));
  // The size must change before the offset is clamped, since the clamp uses the new range: 300 x
  // 200 at scale 2 becomes 600 x 400.
  setContentSize({zoomBaseSize_.width * scale, zoomBaseSize_.height * scale});
  applyOffset(clampOffset(offset.value_or(contentOffset())));
  if (auto* d = delegate()) d->scrollViewDidZoom(*this);
  zooming_ = false;
  if (!animated) {
    if (auto* d = delegate()) d->scrollViewDidEndZooming(*this, view, scale);
    return;
  }
  uint64_t motion = ++motion_;
  std::weak_ptr<Responder> weak = weak_from_this();
  foundation::RunLoop::main().performAfter(
      kAnimationDuration,
      [weak, motion, scale] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->motion_ != motion) return;
        auto* d = self->delegate();
        View* v = self->zoomingView();
        if (d && v) d->scrollViewDidEndZooming(*self, v, scale);
      },
      foundation::RunLoopMode::Common);
}

void ScrollView::setZoomScale(double scale, bool animated) { applyZoom(scale, animated, std::nullopt); }

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  double s = std::min(frame().width() / rect.width(), frame().height() / rect.height());
  // Clamped here too, so the offset below uses the scale that will really apply. A 300 x 400 view
  // and a 100 x 100 rectangle at (50, 20) give min(3, 4) = 3; a maximum of 2 makes it 2 and the
  // offset (100, 40).
  s = std::clamp(s, minZoom_, std::max(minZoom_, maxZoom_));
  // The rectangle is given in the zoomed view's unscaled coordinates.
  applyZoom(s, animated, Point{rect.x() * s, rect.y() * s});
}

void ScrollView::pinch(double scale) { applyZoom(scale, false, std::nullopt); }

std::string ScrollView::dumpDetails() const {
  std::string out = " offset=" + toString(contentOffset()) + " content=" + toString(contentSize_);
  if (paging_) out += " paging";
  if (!scrollEnabled_) out += " fixed";
  if (zoom_ != 1) out += " zoom=" + formatNumber(zoom_);
  return out;
}

}  // namespace ui
