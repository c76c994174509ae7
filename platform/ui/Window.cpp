/*
 * Tracks one finger at a time through a window and keeps the application and the root controller
 * told of the window's visibility. A touch down finds the view under the point and gathers the
 * recognisers from it up to the root of the view tree; later moves, lifts and cancels update that
 * same touch. Each step ends in deliver, which serves the recognisers first and the view last, and
 * drops the touch once it has ended or been cancelled. With no touch under way, moves, lifts and
 * cancels do nothing.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace ui {

// The view and the recognisers are picked at touch down and kept until the touch ends, wherever
// the finger goes. The recognisers stand nearest view first, an order deliver relies on. Once
// viewCancelled is set, the view hears no more of this touch.
struct Window::ActiveTouch {
  std::shared_ptr<Touch> touch;
  ViewRef view;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
  bool viewCancelled = false;
};

Window::Window() : Window(Screen::mainBounds()) {}

Window::Window(const Rect& frame) {
  setFrame(frame);
  // The base version is called so that the application is not told of hiding a window that was
  // never shown.
  View::setHidden(true);
}

Window::~Window() {
  if (auto* app = Application::existingApplication()) app->windowHidden(this);
}

void Window::setRootViewController(ViewControllerRef controller) {
  if (controller == root_) return;
  bool visible = !isHidden();
  auto old = root_;
  // Set before the old controller's transition, so code run by that transition already finds the
  // new root.
  root_ = controller;
  if (old) {
    if (visible) old->beginAppearanceTransition(false, false);
    // A view that has since moved to another parent is left there.
    if (old->isViewLoaded() && old->view()->superview() == this) old->view()->removeFromSuperview();
    if (visible) old->endAppearanceTransition();
  }
  if (controller) {
    auto view = controller->viewRef();
    view->setFrame(bounds());
    addSubview(view);
    view->layoutIfNeeded();
    // In a hidden window the controller's appearance calls wait until setHidden(false) makes them.
    if (visible) {
      controller->beginAppearanceTransition(true, false);
      controller->endAppearanceTransition();
    }
  }
}

// Showing a hidden window reports it to windowShown twice, from setHidden and from makeKeyWindow,
// so that call has to bear repeats.
void Window::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  auto& app = Application::sharedApplication();
  app.windowShown(std::static_pointer_cast<Window>(shared_from_this()));
  app.setKeyWindow(this);
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow() == this; }

void Window::setHidden(bool hidden) {
  // Repeating the present state stops here, so each real change gives the root controller exactly
  // one transition.
  if (hidden == isHidden()) return;
  View::setHidden(hidden);
  auto& app = Application::sharedApplication();
  if (!hidden) {
    showOrder_ = app.nextShowOrder();
    app.windowShown(std::static_pointer_cast<Window>(shared_from_this()));
    if (root_) {
      root_->beginAppearanceTransition(true, false);
      root_->endAppearanceTransition();
    }
  } else {
    app.windowHidden(this);
    if (root_) {
      root_->beginAppearanceTransition(false, false);
      root_->endAppearanceTransition();
    }
  }
}

Responder* Window::nextResponder() const { return &Application::sharedApplication(); }

Point Window::convertPointFromScreen(Point point) const {
  auto inside = convertPointFromSuperview(point);
  // A window drawn flat has no point of its own: its centre stands for every one.
  return inside ? *inside : Point{bounds().midX(), bounds().midY()};
}

Event Window::makeEvent() const {
  Event e;
  e.type = EventType::Touches;
  e.timestamp = active_ ? active_->touch->timestamp : foundation::RunLoop::main().time();
  if (active_) e.touches.push_back(active_->touch);
  return e;
}

namespace {
double touchTime(std::optional<double> time) { return time ? *time : foundation::RunLoop::main().time(); }
}  // namespace

// The point is in the window's coordinates. False means no view was hit and no touch began; a
// touch still under way is cancelled first, even then.
bool Window::touchDown(Point point, int tapCount, std::optional<double> time) {
  if (active_) touchCancel();
  // Pending layout is done first so that the hit test sees current frames.
  layoutIfNeeded();
  View* hit = hitTest(point, nullptr);
  if (!hit) return false;
  auto at = std::make_shared<ActiveTouch>();
  at->view = std::static_pointer_cast<View>(hit->shared_from_this());
  at->touch = std::make_shared<Touch>();
  at->touch->windowLocation = at->touch->previousWindowLocation = point;
  at->touch->view = at->view;
  at->touch->window = std::static_pointer_cast<Window>(shared_from_this());
  at->touch->phase = TouchPhase::Began;
  at->touch->tapCount = tapCount;
  at->touch->timestamp = touchTime(time);
  for (View* v = hit; v; v = v->superview()) {
    for (auto& r : v->gestureRecognizers()) {
      if (!r->isEnabled()) continue;
      // A recogniser left recognised or failed by the last finger starts afresh.
      auto s = r->state();
      if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed) r->reset();
      // A recogniser refused here is left out for the whole touch, not just for this step.
      if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *at->touch)) continue;
      at->recognizers.push_back(r);
    }
  }
  // Must come before deliver, which takes the touch from active_.
  active_ = at;
  deliver(TouchPhase::Began);
  return true;
}

void Window::touchMove(Point point, std::optional<double> time) {
  if (!active_) return;
  active_->touch->previousWindowLocation = active_->touch->windowLocation;
  active_->touch->windowLocation = point;
  active_->touch->phase = TouchPhase::Moved;
  active_->touch->timestamp = touchTime(time);
  deliver(TouchPhase::Moved);
}

void Window::touchUp(Point point, std::optional<double> time) {
  if (!active_) return;
  active_->touch->previousWindowLocation = active_->touch->windowLocation;
  active_->touch->windowLocation = point;
  active_->touch->phase = TouchPhase::Ended;
  active_->touch->timestamp = touchTime(time);
  deliver(TouchPhase::Ended);
}

void Window::touchCancel() {
  if (!active_) return;
  active_->touch->phase = TouchPhase::Cancelled;
  active_->touch->timestamp = foundation::RunLoop::main().time();
  deliver(TouchPhase::Cancelled);
}

void Window::deliver(TouchPhase phase) {
  // Handlers may end this touch, start another or let go of the window; these two references keep
  // both alive until the step is done.
  auto at = active_;
  auto keep = shared_from_this();
  Event event = makeEvent();
  // One delegate's consent is enough; without any, two recognisers exclude each other.
  auto together = [](GestureRecognizer& a, GestureRecognizer& b) {
    auto d1 = a.delegate();
    auto d2 = b.delegate();
    return (d1 && d1->gestureRecognizerShouldRecognizeSimultaneously(a, b)) ||
           (d2 && d2->gestureRecognizerShouldRecognizeSimultaneously(b, a));
  };
  auto tookTouch = [](const GestureRecognizer& r) {
    auto s = r.state();
    return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
  };
  for (size_t i = 0; i < at->recognizers.size(); ++i) {
    auto& r = at->recognizers[i];
    // A recogniser taken off its view since touch down is passed over.
    if (!r->view()) continue;
    // Recognisers nearer the finger go first: once one of them has taken the touch, one further
    // up that may not work alongside it fails before it sees this step, so two never both begin.
    bool excluded = false;
    for (size_t j = 0; j < i && !excluded; ++j)
      excluded = tookTouch(*at->recognizers[j]) && !together(*at->recognizers[j], *r);
    if (excluded) {
      r->fail();
      continue;
    }
    switch (phase) {
      case TouchPhase::Began: r->touchesBegan(at->touch, event); break;
      case TouchPhase::Moved: r->touchesMoved(at->touch, event); break;
      case TouchPhase::Ended: r->touchesEnded(at->touch, event); break;
      default: r->touchesCancelled(at->touch, event); break;
    }
  }
  // A recogniser that has begun or recognised takes the touch from the others and, when it
  // cancels touches, from the view.
  for (auto& r : at->recognizers) {
    // This also reaches nearer recognisers, which the loop above cannot: if the second begins
    // while the first is still possible, the first fails here.
    if (!tookTouch(*r)) continue;
    for (auto& other : at->recognizers)
      if (other != r && !together(*r, *other)) other->fail();
    // At touch down the view has not yet had its touchesBegan, so a cancel waits for the next
    // step. A recogniser that recognises as the finger lifts turns the view's touchesEnded into
    // touchesCancelled.
    if (r->cancelsTouchesInView() && !at->viewCancelled && phase != TouchPhase::Began) {
      at->viewCancelled = true;
      at->view->touchesCancelled({at->touch.get()}, event);
    }
  }
  if (!at->viewCancelled) {
    std::vector<Touch*> touches{at->touch.get()};
    switch (phase) {
      case TouchPhase::Began: at->view->touchesBegan(touches, event); break;
      case TouchPhase::Moved: at->view->touchesMoved(touches, event); break;
      case TouchPhase::Ended: at->view->touchesEnded(touches, event); break;
      default: at->view->touchesCancelled(touches, event); break;
    }
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    // Recognisers start afresh for the next finger, except a multi-tap waiting for its next tap.
    for (auto& r : at->recognizers) {
      auto s = r->state();
      if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed ||
          (s == GestureState::Possible && !r->isEngaged()))
        r->reset();
    }
    // A handler may have begun a new touch meanwhile, which must not be dropped with this one.
    if (active_ == at) active_.reset();
  }
}

}  // namespace ui
