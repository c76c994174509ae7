#pragma once

#include "platform/ui/DelegateRef.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class ScrollView;

// What a scroll view tells its delegate. Every message has an empty default, so a delegate that
// forwards them all (as a container that takes over another object's scroll view does) behaves
// like one that does not answer. The one question with a default answer, should-scroll-to-top,
// says "no answer" with an empty result.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // Velocity in points per millisecond (positive: towards larger offsets); the delegate may move
  // the target offset.
  virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& targetContentOffset) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
  virtual std::optional<bool> scrollViewShouldScrollToTop(ScrollView&) { return std::nullopt; }
  virtual void scrollViewDidScrollToTop(ScrollView&) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView&, View* view) {}
  virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) {}
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// Views that follow a scroll view without being its delegate (pull-to-refresh controls): told of
// every offset, content-size and inset change and of each release of a drag, before the release
// decides where the content goes.
class ScrollViewObserver {
 public:
  virtual ~ScrollViewObserver() = default;
  virtual void observedScrollViewDidScroll(ScrollView&) {}
  virtual void observedScrollViewWillEndDragging(ScrollView&) {}
  virtual void observedScrollViewDidChangeContentSize(ScrollView&) {}
};

// The pan of a scroll view: it begins only once the finger has moved along a direction the scroll
// view can scroll in, so that a vertical list inside a horizontal pager leaves sideways drags to
// the pager. Its translation counts from where the finger came down.
class ScrollPanGestureRecognizer : public PanGestureRecognizer {
 public:
  explicit ScrollPanGestureRecognizer(ScrollView* scrollView) : scrollView_(scrollView) {}
  void touchesMoved(const std::shared_ptr<Touch>& touch, const Event& event) override;

 private:
  ScrollView* scrollView_;
};

// A view whose bounds origin is the content offset. Drags come through its own pan recogniser
// (the driver's drags and flings are real touch sequences); releases decelerate to a target
// offset (a page boundary when paging) in kDecelerationDuration of run-loop time, then report the
// end of deceleration. Animated offset changes apply the end offset at once (with did-scroll) and
// report the end of the animation kAnimationDuration later. Zooming scales the delegate's view
// for zooming by a transform and the content size with it.
//
// While a finger drags the content the main run loop is in tracking mode, so default-mode timers
// wait until it lifts.
class ScrollView : public View {
 public:
  static constexpr double kDecelerationDuration = 0.3;
  static constexpr double kAnimationDuration = 0.3;
  // Releases faster than this (points per second) flick to the next page.
  static constexpr double kPagingFlickVelocity = 200;
  static constexpr double kDecelerationRateNormal = 0.998;

  ScrollView();
  explicit ScrollView(const Rect& frame) : ScrollView() { setFrame(frame); }
  ~ScrollView() override;

  // The delegate is not owned. A delegate made by std::make_shared (a screen, a view) is held
  // weakly; others must outlive the scroll view's use of them.
  ScrollViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(ScrollViewDelegate* delegate) { delegate_.set(delegate); }

  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset);
  void setContentOffset(Point offset, bool animated);
  Size contentSize() const { return contentSize_; }
  virtual void setContentSize(Size size);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets inset);
  // Observers are not owned; they remove themselves before they go.
  void addObserver(ScrollViewObserver* observer);
  void removeObserver(ScrollViewObserver* observer);
  void setScrollIndicatorInsets(EdgeInsets inset) { indicatorInsets_ = inset; }
  // The smallest and largest offsets the content rests at (insets included).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  void scrollRectToVisible(const Rect& rect, bool animated);

  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool v) { paging_ = v; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool v) { scrollEnabled_ = v; }
  void setBounces(bool v) { bounces_ = v; }
  void setAlwaysBounceVertical(bool v) { alwaysBounceVertical_ = v; }
  void setShowsHorizontalScrollIndicator(bool v) { showsH_ = v; }
  void setShowsVerticalScrollIndicator(bool v) { showsV_ = v; }
  void setDecelerationRate(double r) { decelerationRate_ = r; }
  void setScrollsToTop(bool v) { scrollsToTop_ = v; }
  // A tap on the status bar: scrolls to the top when allowed (flag and delegate), animated.
  bool scrollToTop();

  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;
  PanGestureRecognizer& panGestureRecognizer() { return *pan_; }
  std::shared_ptr<PanGestureRecognizer> panGestureRecognizerRef() const { return pan_; }

  // Zoom.
  void setMinimumZoomScale(double s) { minZoom_ = s; }
  double maximumZoomScaleForTesting() const { return maxZoom_; }
  void setMaximumZoomScale(double s) { maxZoom_ = s; }
  double zoomScale() const { return zoom_; }
  void setZoomScale(double scale, bool animated = false);
  void zoomToRect(const Rect& rect, bool animated);
  // A pinch that ends at the given scale (the driver's pinch).
  void pinch(double scale);

  std::string dumpDetails() const override;

 protected:
  // The offset change itself, without clamping; subclasses lay out visible content here.
  virtual void didChangeContentOffset() {}
  // Hooks for scroll views with behaviour of their own (the pages of a page view controller): a
  // drag began; the release target may be moved; the content came to rest after a drag.
  virtual void dragDidBegin() {}
  virtual void adjustDragTarget(Point& target) {}
  virtual void dragDidSettle() {}
  void handlePan(PanGestureRecognizer& pan);
  Point clampOffset(Point offset) const;

 private:
  void applyOffset(Point offset);
  void finishDrag(Point velocity);
  void applyZoom(double scale, bool animated, std::optional<Point> offset);
  View* zoomingView();

  std::shared_ptr<ScrollPanGestureRecognizer> pan_;
  std::vector<ScrollViewObserver*> observers_;
  DelegateRef<ScrollViewDelegate> delegate_;
  Size contentSize_;
  EdgeInsets contentInset_, indicatorInsets_;
  Point dragStartOffset_;
  Size zoomBaseSize_;
  double decelerationRate_ = kDecelerationRateNormal;
  double minZoom_ = 1, maxZoom_ = 1, zoom_ = 1;
  uint64_t motion_ = 0;  // counts offset animations and decelerations; a newer one cancels older
  bool paging_ = false, scrollEnabled_ = true, bounces_ = true, showsH_ = true, showsV_ = true;
  bool alwaysBounceVertical_ = false, alwaysBounceHorizontal_ = false;
  bool scrollsToTop_ = true;
  bool tracking_ = false, dragging_ = false, decelerating_ = false, zooming_ = false;
};

using ScrollViewRef = std::shared_ptr<ScrollView>;

}  // namespace ui
