/*
 * Turns touches into recognised gestures. The touch methods of each recogniser track the finger
 * and ask setState() for a new state; setState() checks whether the gesture may begin, holds it
 * back while a required recogniser is undecided, and sends the actions. Recognisers are tied to
 * each other by weak links in both directions, so that a failure can release those waiting for it.
 * Multi-taps and long presses also depend on run loop timers, which check a sequence number to see
 * whether they are still wanted. reset() makes a recogniser ready for the next gesture.
 */
#include "platform/ui/Gesture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Adding the same target twice makes it act twice; the pointer kept beside the action serves as
// the key for removeTarget().
void GestureRecognizer::addTarget(const void* target, Action action) {
  actions_.push_back(Entry{target, std::move(action)});
}

void GestureRecognizer::removeTarget(const void* target) {
  if (!target) {
    actions_.clear();
    return;
  }
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.target == target; }),
                 actions_.end());
}

void GestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    // Cancelled goes out before reset(), which returns to Possible without telling the targets of
    // a running gesture that it is over.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    reset();
  }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other) return;
  // Each side holds the other weakly: mustFail_ is asked when this one wants to begin, dependents_
  // lets the other report its failure.
  mustFail_.push_back(other);
  other->dependents_.push_back(weak_from_this());
}

Point GestureRecognizer::locationInView(const View* view) const {
  // A reported position wins over the finger's, and the last known one serves once the touch is
  // gone.
  Point p = reported_ ? *reported_ : touch_ ? touch_->windowLocation : lastLocation_;
  return view ? view->convertPointFromView(p, nullptr) : p;
}

void GestureRecognizer::touchesBegan(const std::shared_ptr<Touch>& touch, const Event&) {
  touch_ = touch;
  lastLocation_ = touch->windowLocation;
}

void GestureRecognizer::touchesMoved(const std::shared_ptr<Touch>& touch, const Event&) {
  lastLocation_ = touch->windowLocation;
}

void GestureRecognizer::touchesEnded(const std::shared_ptr<Touch>& touch, const Event&) {
  lastLocation_ = touch->windowLocation;
  // Lifting the finger fails a gesture not yet recognised, unless it is waiting for more touches.
  if (state_ == GestureState::Possible && !waiting_) setState(GestureState::Failed);
}

void GestureRecognizer::touchesCancelled(const std::shared_ptr<Touch>& touch, const Event&) {
  lastLocation_ = touch->windowLocation;
  if (state_ == GestureState::Began || state_ == GestureState::Changed)
    setState(GestureState::Cancelled);
  else if (state_ == GestureState::Possible)
    setState(GestureState::Failed);
}

void GestureRecognizer::reset() {
  // Set directly rather than through setState(), so a reset sends no actions and releases no
  // dependents.
  state_ = GestureState::Possible;
  pending_ = GestureState::Possible;
  touch_.reset();
  waiting_ = false;
}

void GestureRecognizer::fail() {
  // Dropped first, so that a recognition held back earlier cannot be released after this failure.
  pending_ = GestureState::Possible;
  if (state_ == GestureState::Possible)
    setState(GestureState::Failed);
  else if (state_ == GestureState::Began || state_ == GestureState::Changed)
    setState(GestureState::Cancelled);
}

bool GestureRecognizer::mayBegin() {
  if (!enabled_ || !view_) return false;
  if (auto d = delegate_.lock(); d && !d->gestureRecognizerShouldBegin(*this)) return false;
  // A control under the finger keeps its own single taps from the recognisers of its ancestors.
  if (touch_) {
    if (auto hit = touch_->view.lock()) {
      // Asks each view from the one touched up to, but not including, the recogniser's own; a
      // single refusal stops the gesture.
      for (View* v = hit.get(); v && v != view_; v = v->superview())
        if (!v->gestureRecognizerShouldBegin(*this)) return false;
    }
  }
  return true;
}

void GestureRecognizer::setState(GestureState state) {
  // Just the step out of Possible is checked; a gesture under way moves on to Changed or Ended
  // freely.
  bool starting = state_ == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended);
  if (starting) {
    if (!mayBegin()) {
      state_ = GestureState::Failed;
      // A refusal counts as a failure, so those waiting for this recogniser may go ahead.
      requirementFailed();
      return;
    }
    for (auto& weak : mustFail_) {
      auto other = weak.lock();
      // One that follows no touch and waits for none cannot hold this one back. Example: a single
      // tap that requires a double tap to fail lifts first; the double tap is still Possible, so
      // Ended is kept in pending_ and state_ stays Possible until the double tap gives up.
      if (other && other->state_ == GestureState::Possible && other->isEngaged()) {
        pending_ = state;  // recognised once the other has failed
        return;
      }
      if (other && (other->state_ == GestureState::Began || other->state_ == GestureState::Ended ||
                    other->state_ == GestureState::Changed)) {
        state_ = GestureState::Failed;
        requirementFailed();
        return;
      }
    }
  }
  // Set before the actions run, since they read state().
  state_ = state;
  if (state == GestureState::Failed) {
    requirementFailed();
    return;
  }
  // Discrete recognisers report Ended alone; continuous ones report each state that gets this far
  // except Possible.
  if (isDiscrete() ? state == GestureState::Ended : state != GestureState::Possible) sendActions();
  if (state == GestureState::Began || state == GestureState::Ended) {
    // Recognisers waiting for this one to fail never will.
    for (auto& weak : dependents_)
      if (auto dep = weak.lock(); dep && dep->pending_ != GestureState::Possible) {
        dep->pending_ = GestureState::Possible;
        dep->state_ = GestureState::Failed;
      }
  }
}

void GestureRecognizer::requirementFailed() {
  for (auto& weak : dependents_) {
    auto dep = weak.lock();
    if (!dep || dep->pending_ == GestureState::Possible) continue;
    GestureState pending = dep->pending_;
    // Taken out before any action runs, so a nested call from an action cannot release the same
    // recognition twice.
    dep->pending_ = GestureState::Possible;
    bool allFailed = true;
    // The other requirements must have failed too, or be idle; otherwise the recognition goes back
    // into pending_ for a later failure.
    for (auto& w : dep->mustFail_)
      if (auto o = w.lock(); o && o->state_ != GestureState::Failed && o->isEngaged()) allFailed = false;
    if (allFailed) {
      // mayBegin() was already passed when the recognition was held back, so the state is set
      // without asking again.
      dep->state_ = pending;
      if (!dep->isDiscrete() || pending == GestureState::Ended) dep->sendActions();
      // Without a touch a discrete recogniser is made ready again at once; one that still has its
      // touch keeps its state until reset().
      if (dep->isDiscrete() && !dep->touch_) dep->reset();
    } else {
      dep->pending_ = pending;
    }
  }
}

void GestureRecognizer::sendActions() {
  // Keeps the recogniser alive should an action drop the last other reference; it must therefore
  // be owned by a shared_ptr.
  auto keep = shared_from_this();
  // A copy, so actions may add or remove targets while the loop runs; such changes count from the
  // next send.
  auto actions = actions_;
  for (auto& e : actions) e.action(*this);
}

// Tap

void TapGestureRecognizer::touchesBegan(const std::shared_ptr<Touch>& touch, const Event& e) {
  GestureRecognizer::touchesBegan(touch, e);
  // Makes the timer left by the previous tap stale.
  ++sequence_;
  setWaiting(false);
  // Later taps of a multi-tap are measured from where the first one came down.
  if (seen_ == 0) down_ = touch->windowLocation;
}

void TapGestureRecognizer::touchesMoved(const std::shared_ptr<Touch>& touch, const Event& e) {
  GestureRecognizer::touchesMoved(touch, e);
  double dx = touch->windowLocation.x - down_.x, dy = touch->windowLocation.y - down_.y;
  // A straight-line distance: a move of (6, 8) is exactly 10 and still a tap, (6, 9) is not.
  if (state() == GestureState::Possible && std::hypot(dx, dy) > kAllowableMovement) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const std::shared_ptr<Touch>& touch, const Event& e) {
  // The base method is not called: waiting_ is still false here, so it would fail the tap before
  // it is counted.
  lastLocation_ = touch->windowLocation;
  if (state() != GestureState::Possible) return;
  ++seen_;
  if (seen_ >= taps_) {
    setState(GestureState::Ended);
    return;
  }
  // Waits for the next tap; gives up after the multi-tap interval.
  setWaiting(true);
  uint64_t seq = sequence_;
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  foundation::RunLoop::main().performAfter(kMultiTapInterval, [weak, seq] {
    auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
    // A tap begun in time has raised sequence_ past seq, and this timer then does nothing.
    if (!self || self->sequence_ != seq || self->state() != GestureState::Possible) return;
    // Failing first releases the dependents, which look for the Failed state; reset() then clears
    // the count of taps.
    self->setState(GestureState::Failed);
    self->reset();
  });
}

void TapGestureRecognizer::reset() {
  GestureRecognizer::reset();
  seen_ = 0;
}

// Pan

namespace {
// How a movement on the window reads in a view's coordinates: only the turns and scales above the
// view count, since a movement has no place. None when nothing turns or scales it.
std::optional<AffineTransform> movementIntoView(const View* view) {
  if (!view) return std::nullopt;
  const Point o = view->convertPointFromView({0, 0}, nullptr);
  const Point x = view->convertPointFromView({1, 0}, nullptr);
  const Point y = view->convertPointFromView({0, 1}, nullptr);
  // Subtracting the converted origin removes any offset and leaves where the unit steps go. In a
  // view drawn at twice its size, (1, 0) becomes (0.5, 0), so a movement of 10 reads as 5.
  const AffineTransform m{x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, 0, 0};
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  if (near(m.a, 1) && near(m.b, 0) && near(m.c, 0) && near(m.d, 1)) return std::nullopt;
  return m;
}
}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
  Point p = reported_ ? *reported_ : touch_ ? touch_->windowLocation : lastLocation_;
  // start_ is set when the pan begins, so the translation has meaning from Began on.
  const Point t{p.x - start_.x, p.y - start_.y};
  const auto m = movementIntoView(view);
  return m ? m->apply(t) : t;
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  const auto m = movementIntoView(view);
  return m ? m->apply(velocity_) : velocity_;
}

void PanGestureRecognizer::touchesBegan(const std::shared_ptr<Touch>& touch, const Event& e) {
  GestureRecognizer::touchesBegan(touch, e);
  down_ = touch->windowLocation;
}

void PanGestureRecognizer::touchesMoved(const std::shared_ptr<Touch>& touch, const Event& e) {
  // Read before the base method overwrites lastLocation_ with the new position.
  Point previous = lastLocation_;
  GestureRecognizer::touchesMoved(touch, e);
  double dt = e.timestamp - lastTime_;
  lastTime_ = e.timestamp;
  // Events with equal or backward timestamps count as one sixtieth of a second apart, which avoids
  // dividing by zero.
  double step = dt > 0 ? dt : 1.0 / 60;
  velocity_ = {(touch->windowLocation.x - previous.x) / step, (touch->windowLocation.y - previous.y) / step};
  if (state() == GestureState::Possible) {
    // A finger that has not left the spot where it came down is no pan yet: a recogniser nearer
    // the finger (a list that scrolls) gets the first real step. Then the pan begins where the
    // finger came down and follows it at once to where it is.
    if (touch->windowLocation.x == down_.x && touch->windowLocation.y == down_.y) return;
    start_ = down_;
    // A finger down at 100 and first seen at 104 reports Began at 100 with translation 0, then
    // Changed with translation 4.
    reported_ = down_;
    setState(GestureState::Began);
    reported_.reset();
    // Began may have been refused or held back, or an action may have ended the pan; no change is
    // reported then.
    if (state() == GestureState::Began) setState(GestureState::Changed);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const std::shared_ptr<Touch>& touch, const Event& e) {
  lastLocation_ = touch->windowLocation;
  // velocity_ is left as the last move set it, so the actions for Ended can read it.
  if (state() == GestureState::Began || state() == GestureState::Changed)
    setState(GestureState::Ended);
  else if (state() == GestureState::Possible)
    setState(GestureState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const std::shared_ptr<Touch>& touch, const Event& e) {
  GestureRecognizer::touchesCancelled(touch, e);
}

// Long press

void LongPressGestureRecognizer::touchesBegan(const std::shared_ptr<Touch>& touch, const Event& e) {
  GestureRecognizer::touchesBegan(touch, e);
  down_ = touch->windowLocation;
  uint64_t seq = ++sequence_;
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  foundation::RunLoop::main().performAfter(duration_, [weak, seq] {
    auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
    // The press begins from the timer, without a touch event, provided the same touch is still
    // held and has not failed by moving.
    if (!self || self->sequence_ != seq || !self->touch_ || self->state() != GestureState::Possible) return;
    self->setState(GestureState::Began);
  });
}

void LongPressGestureRecognizer::touchesMoved(const std::shared_ptr<Touch>& touch, const Event& e) {
  GestureRecognizer::touchesMoved(touch, e);
  if (state() == GestureState::Possible) {
    // The movement limit applies just until the press begins; after that each move is reported as
    // a change.
    if (std::hypot(touch->windowLocation.x - down_.x, touch->windowLocation.y - down_.y) > movement_)
      setState(GestureState::Failed);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const std::shared_ptr<Touch>& touch, const Event& e) {
  lastLocation_ = touch->windowLocation;
  if (state() == GestureState::Began || state() == GestureState::Changed)
    setState(GestureState::Ended);
  else if (state() == GestureState::Possible)
    setState(GestureState::Failed);
}

void LongPressGestureRecognizer::reset() {
  GestureRecognizer::reset();
  // Makes a timer still running stale, so it cannot begin a press for a later touch.
  ++sequence_;
}

// Swipe

void SwipeGestureRecognizer::touchesBegan(const std::shared_ptr<Touch>& touch, const Event& e) {
  GestureRecognizer::touchesBegan(touch, e);
  down_ = touch->windowLocation;
}

void SwipeGestureRecognizer::touchesEnded(const std::shared_ptr<Touch>& touch, const Event& e) {
  lastLocation_ = touch->windowLocation;
  if (state() != GestureState::Possible) return;
  double dx = touch->windowLocation.x - down_.x, dy = touch->windowLocation.y - down_.y;
  unsigned got = 0;
  // The main direction must be more than twice the other: (80, 30) is a swipe to the right, (60,
  // 40) is none. Both tests cannot hold at once.
  if (std::fabs(dx) >= kMinimumDistance && std::fabs(dy) < std::fabs(dx) / 2) got = dx > 0 ? SwipeRight : SwipeLeft;
  if (std::fabs(dy) >= kMinimumDistance && std::fabs(dx) < std::fabs(dy) / 2) got = dy > 0 ? SwipeDown : SwipeUp;
  // direction_ is a set of bits, so one recogniser can accept several directions; got stays 0 when
  // no direction fits.
  setState((got & direction_) ? GestureState::Ended : GestureState::Failed);
}

}  // namespace ui
