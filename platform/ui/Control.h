/*
 * Declares the base that the concrete controls build on. Callers register actions with a mask of
 * event bits; the touch handlers, or subclasses through sendActionsForControlEvents, send events
 * that are matched against those masks. Subclasses change their value in touchUpInside or in their
 * own touch handlers, and read the state flags kept here.
 */
#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace ui {

// Bits to be combined with |, both when registering and when sending.
enum ControlEvents : unsigned {
  ControlEventTouchDown = 1 << 0,
  ControlEventTouchDownRepeat = 1 << 1,
  ControlEventTouchDragInside = 1 << 2,
  ControlEventTouchDragOutside = 1 << 3,
  ControlEventTouchDragEnter = 1 << 4,
  ControlEventTouchDragExit = 1 << 5,
  ControlEventTouchUpInside = 1 << 6,
  ControlEventTouchUpOutside = 1 << 7,
  ControlEventTouchCancel = 1 << 8,
  ControlEventValueChanged = 1 << 12,
  ControlEventEditingDidBegin = 1 << 16,
  ControlEventEditingChanged = 1 << 17,
  ControlEventEditingDidEnd = 1 << 18,
  ControlEventEditingDidEndOnExit = 1 << 19,
  // Covers bits 0 to 11, so the touch events but neither value changed (bit 12) nor the editing
  // events.
  ControlEventAllTouchEvents = 0x00000FFF,
  ControlEventAllEvents = 0xFFFFFFFF,
};

// Flags that add up: a disabled and selected control has state 6. Normal is the absence of the
// others, not a bit to test for.
enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1 << 0,
  ControlStateDisabled = 1 << 1,
  ControlStateSelected = 1 << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into target-action events: touch down, up inside (within 70 pt of
// its bounds, as a finger is allowed to stray), up outside, cancel, value changed.
class Control : public View {
 public:
  using Action = std::function<void(Control* sender, const Event* event)>;
  static constexpr double kTouchSlop = 70;

  using View::View;

  // The target serves only as a key for removeTarget and is never called through here; whatever
  // the action captures must stay valid by itself. Adding the same target twice makes two entries,
  // and both run.
  void addTarget(const void* target, Action action, unsigned events);
  // T is the target's own type and U the class declaring the method, so inherited methods can be
  // registered as well.
  template <class T, class U>
  requires std::is_base_of_v<U, T>
  void addTarget(T* target, void (U::*method)(), unsigned events) {
    addTarget(target, bind(target, [method](T* t, Control*, const Event*) { (t->*method)(); }), events);
  }
  // The method gets the sender as S, or null when the sender is not an S.
  template <class T, class U, class S>
  requires std::is_base_of_v<U, T>
  void addTarget(T* target, void (U::*method)(S*), unsigned events) {
    addTarget(target, bind(target, [method](T* t, Control* c, const Event*) { (t->*method)(dynamic_cast<S*>(c)); }),
              events);
  }
  // The event may be null too, as sendActionsForControlEvents defaults to none.
  template <class T, class U, class S>
  requires std::is_base_of_v<U, T>
  void addTarget(T* target, void (U::*method)(S*, const Event*), unsigned events) {
    addTarget(target,
              bind(target, [method](T* t, Control* c, const Event* e) { (t->*method)(dynamic_cast<S*>(c), e); }),
              events);
  }
  // Removes a target's actions for the events (null target: every target's).
  void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
  // Counts entries whose mask shares at least one bit with the events, not distinct targets.
  size_t actionCount(unsigned events) const;
  void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  // The touch handlers set the highlight through this virtual, so an override sees each of those
  // changes.
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  bool isTracking() const { return tracking_; }
  unsigned state() const;
  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; }
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }

  void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
  bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override;
  std::string dumpDetails() const override;

 protected:
  // A finished touch-up inside; switches and sliders change their value here.
  virtual void touchUpInside(const Event& event) {}
  bool isInside(const Touch& touch) const;

 private:
  // Wraps a call so that it holds its target weakly: the control does not keep the target alive,
  // and once the target is gone the action does nothing, though its entry stays and is still
  // counted.
  template <class T, class F>
  static Action bind(T* target, F call) {
    auto weak = weakTarget(target);
    if (!weak.expired()) {
      return [weak, target, call](Control* c, const Event* e) {
        // The lock keeps the target alive until the call returns, even if the method drops its
        // last other owner.
        if (auto keep = weak.lock()) call(target, c, e);
      };
    }
    // Without a live weak reference at registration the raw pointer is used, so the target must
    // outlive the entry or be removed first.
    return [target, call](Control* c, const Event* e) { call(target, c, e); };
  }
  struct Entry {
    const void* target;
    Action action;
    unsigned events;
  };
  // Kept in the order added, which is the order they run in.
  std::vector<Entry> actions_;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
  bool enabled_ = true, selected_ = false, highlighted_ = false, tracking_ = false;
};

}  // namespace ui
