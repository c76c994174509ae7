#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

// A gesture recogniser: follows the touches that reach its view (and the view's subviews), runs
// its state machine and sends its actions. The window delivers touches; the UI driver makes them.
// Continuous gestures (pan, long press) send their actions at began, changed, ended and cancelled;
// discrete ones (tap, swipe) once, when recognised.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  virtual ~GestureRecognizer() = default;

  // Target-action. A target derived from Responder is held weakly by the method forms.
  void addTarget(const void* target, Action action);
  template <class T, class U, class R>
  requires std::is_base_of_v<U, T>
  void addTarget(T* target, void (U::*method)(R*)) {
    addTarget(target, bind(target, [method](T* t, GestureRecognizer& g) { (t->*method)(dynamic_cast<R*>(&g)); }));
  }
  template <class T, class U>
  requires std::is_base_of_v<U, T>
  void addTarget(T* target, void (U::*method)()) {
    addTarget(target, bind(target, [method](T* t, GestureRecognizer&) { (t->*method)(); }));
  }
  // Removes the actions of a target (null: all of them).
  void removeTarget(const void* target);

  View* view() const { return view_; }
  GestureState state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool v) { cancelsTouchesInView_ = v; }
  void setDelegate(const std::shared_ptr<GestureRecognizerDelegate>& d) { delegate_ = d; }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  // This recogniser waits until the other has failed before it recognises.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  Point locationInView(const View* view) const;
  virtual bool isDiscrete() const { return true; }

  // Touch delivery (the window calls these).
  virtual void touchesBegan(const std::shared_ptr<Touch>& touch, const Event& event);
  virtual void touchesMoved(const std::shared_ptr<Touch>& touch, const Event& event);
  virtual void touchesEnded(const std::shared_ptr<Touch>& touch, const Event& event);
  virtual void touchesCancelled(const std::shared_ptr<Touch>& touch, const Event& event);
  virtual void reset();
  // Forced to fail because another recogniser took the touch.
  void fail();
  bool isEngaged() const { return touch_ != nullptr || waiting_; }

  void setView(View* view) { view_ = view; }

 protected:
  // Moves to a state; begins and recognitions pass the delegate, the view and failure
  // requirements first. Sends actions as the state demands.
  void setState(GestureState state);
  void setWaiting(bool waiting) { waiting_ = waiting; }
  std::shared_ptr<Touch> touch_;
  Point lastLocation_;  // window coordinates, kept after the touch ends
  // While set, where the finger is said to be (a pan reports its beginning where the finger came
  // down).
  std::optional<Point> reported_;

 private:
  template <class T, class F>
  static Action bind(T* target, F call) {
    auto weak = weakTarget(target);
    if (!weak.expired()) {
      return [weak, target, call](GestureRecognizer& g) {
        if (auto keep = weak.lock()) call(target, g);
      };
    }
    // Targets not (yet) shared live at least as long as their own recognisers.
    return [target, call](GestureRecognizer& g) { call(target, g); };
  }
  void sendActions();
  bool mayBegin();
  void requirementFailed();

  struct Entry {
    const void* target;
    Action action;
  };
  std::vector<Entry> actions_;
  View* view_ = nullptr;
  GestureState state_ = GestureState::Possible;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
  std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
  GestureState pending_ = GestureState::Possible;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool waiting_ = false;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kAllowableMovement = 10;
  // Longest pause between the taps of a multi-tap.
  static constexpr double kMultiTapInterval = 0.35;

  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int n) { taps_ = n; }
  void setNumberOfTouchesRequired(int n) { touches_ = n; }

  void touchesBegan(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void touchesMoved(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void touchesEnded(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void reset() override;

 private:
  int taps_ = 1, touches_ = 1, seen_ = 0;
  Point down_;
  uint64_t sequence_ = 0;
};

// A pan begins once the finger has left the spot where it came down (no hysteresis): it reports
// its beginning there (translation 0), then at once a change to where the finger is. Until then a
// recogniser nearer the finger may take the touch first.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  bool isDiscrete() const override { return false; }
  // In the view's coordinates: turned and scaled as the view is drawn (null: the window's).
  Point translationInView(const View* view) const;
  Point velocityInView(const View* view) const;
  void setMaximumNumberOfTouches(size_t n) { maxTouches_ = n; }

  void touchesBegan(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void touchesMoved(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void touchesEnded(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void touchesCancelled(const std::shared_ptr<Touch>& touch, const Event& event) override;

 protected:
  Point down_;  // where the finger came down, window coordinates

 private:
  Point start_, velocity_;
  double lastTime_ = 0;
  size_t maxTouches_ = 1000;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  bool isDiscrete() const override { return false; }
  void setMinimumPressDuration(double d) { duration_ = d; }

  void touchesBegan(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void touchesMoved(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void touchesEnded(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void reset() override;

 private:
  double duration_ = 0.5, movement_ = 10;
  Point down_;
  uint64_t sequence_ = 0;
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

// A swipe is recognised when the finger lifts at least 50 pt from where it came down, mostly
// along one of the recogniser's directions.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kMinimumDistance = 50;
  unsigned direction() const { return direction_; }
  void setDirection(unsigned d) { direction_ = d; }

  void touchesBegan(const std::shared_ptr<Touch>& touch, const Event& event) override;
  void touchesEnded(const std::shared_ptr<Touch>& touch, const Event& event) override;

 private:
  unsigned direction_ = SwipeRight;
  Point down_;
};

}  // namespace ui
