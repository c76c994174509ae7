/*
 * Keeps a control's list of actions and drives it from touches. A touch down on an enabled control
 * starts tracking; moves, ends and cancels do nothing without it, and an end or cancel closes it.
 * Each step updates the highlight first and then sends its events, so actions read the new state.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Gesture.h"

#include <algorithm>

namespace ui {

void Control::addTarget(const void* target, Action action, unsigned events) {
  actions_.push_back(Entry{target, std::move(action), events});
}

void Control::removeTarget(const void* target, unsigned events) {
  // Only the given bits are cleared: an entry added for touch down and touch up inside stays for
  // the second when the first is removed. Entries with no bits left are then erased.
  for (auto& e : actions_)
    if (!target || e.target == target) e.events &= ~events;
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                 actions_.end());
}

size_t Control::actionCount(unsigned events) const {
  return static_cast<size_t>(
      std::count_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.events & events; }));
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event) {
  // An action may release the last owner of this control, so it holds itself until the loop ends.
  // This needs the control to be owned by a shared_ptr.
  auto keep = shared_from_this();
  // Looping over a copy lets actions add or remove targets; such changes count from the next send.
  // An entry runs once even if several of its bits match.
  auto actions = actions_;
  for (auto& e : actions)
    if (e.events & events) e.action(this, event);
}

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

bool Control::isInside(const Touch& touch) const {
  Point p = touch.locationInView(this);
  Rect b = bounds();
  // The slop widens all four sides: for a 100 by 40 control with bounds at the origin, (-60, 20)
  // still counts as inside.
  return Rect(b.x() - kTouchSlop, b.y() - kTouchSlop, b.width() + 2 * kTouchSlop, b.height() + 2 * kTouchSlop)
      .contains(p);
}

void Control::touchesBegan(const std::vector<Touch*>& touches, const Event& event) {
  if (!enabled_ || touches.empty()) return;
  tracking_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(
      touches[0]->tapCount > 1 ? ControlEventTouchDown | ControlEventTouchDownRepeat : ControlEventTouchDown, &event);
}

void Control::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
  if (!tracking_ || touches.empty()) return;
  bool inside = isInside(*touches[0]);
  // Enter and exit are sent only when the finger crosses the widened edge, ahead of the drag event
  // that every move sends.
  if (inside != highlighted_) {
    setHighlighted(inside);
    sendActionsForControlEvents(inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit, &event);
  }
  sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside, &event);
}

void Control::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
  if (!tracking_ || touches.empty()) return;
  tracking_ = false;
  setHighlighted(false);
  if (isInside(*touches[0])) {
    // Needed across both calls, since touchUpInside may itself run actions that release the
    // control. The hook comes first, so touch-up actions see the changed value.
    auto keep = shared_from_this();
    touchUpInside(event);
    sendActionsForControlEvents(ControlEventTouchUpInside, &event);
  } else {
    sendActionsForControlEvents(ControlEventTouchUpOutside, &event);
  }
}

void Control::touchesCancelled(const std::vector<Touch*>&, const Event& event) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchCancel, &event);
}

bool Control::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const {
  // A control's own tap wins over a single-tap recogniser of a view behind it.
  auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
  // Recognisers on the control itself, and taps needing more than one touch, are not held back.
  if (tap && recognizer.view() != this && tap->numberOfTapsRequired() == 1 && enabled_ &&
      actionCount(ControlEventAllTouchEvents))
    return false;
  return true;
}

std::string Control::dumpDetails() const {
  std::string s;
  if (!enabled_) s += " disabled";
  if (selected_) s += " selected";
  if (highlighted_) s += " highlighted";
  return s;
}

}  // namespace ui
