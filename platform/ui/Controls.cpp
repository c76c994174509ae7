/*
 * Gives the switch, slider, page control and spinner their behaviour on top of the base classes.
 * Value changes made by touch send value-changed, while the plain setters stay silent. The slider
 * and page control clamp what they are given, so callers may pass values out of range.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Gesture.h"

#include "platform/ui/Geometry.h"

#include <algorithm>

namespace ui {

void Switch::touchUpInside(const Event&) {
  on_ = !on_;
  sendActionsForControlEvents(ControlEventValueChanged);
}

// The inner max keeps the bounds ordered, as std::clamp requires; with a minimum above the maximum
// the value becomes the minimum.
void Slider::setValue(double value, bool) { value_ = std::clamp(value, min_, std::max(min_, max_)); }

// A state without its own image falls back to the normal one, then to null.
ImageRef Slider::thumbImageForState(unsigned state) const {
  if (auto it = thumbs_.find(state); it != thumbs_.end()) return it->second;
  if (auto it = thumbs_.find(ControlStateNormal); it != thumbs_.end()) return it->second;
  return nullptr;
}

void Slider::follow(const Touch& touch, const Event& event) {
  double w = bounds().width();
  // A slider not yet laid out has no width to divide by.
  if (w <= 0) return;
  double fraction = std::clamp(touch.locationInView(this).x / w, 0.0, 1.0);
  double old = value_;
  // With a width of 200 and a range of 10 to 20, a finger at x = 50 gives 12.5.
  setValue(min_ + fraction * (max_ - min_));
  if (value_ != old) sendActionsForControlEvents(ControlEventValueChanged, &event);
}

void Slider::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
  if (isTracking() && continuous_ && !touches.empty()) follow(*touches[0], event);
}

void Slider::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
  // Must come before the base call, which ends tracking; the final value is thus set before the
  // touch-up event goes out.
  if (isTracking() && !touches.empty()) follow(*touches[0], event);
  Control::touchesEnded(touches, event);
}

bool Slider::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const {
  if (recognizer.view() != this && isEnabled() && dynamic_cast<const PanGestureRecognizer*>(&recognizer)) return false;
  return Control::gestureRecognizerShouldBegin(recognizer);
}

std::string Slider::dumpDetails() const { return " value=" + formatNumber(value_) + Control::dumpDetails(); }

void PageControl::setNumberOfPages(int64_t n) {
  pages_ = std::max<int64_t>(0, n);
  // Clamps the current page again: on page 4 of 5, shrinking to 3 pages moves it to 2.
  setCurrentPage(current_);
}

void PageControl::setCurrentPage(int64_t page) {
  // Pages count from 0; with no pages the current one is 0.
  current_ = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, pages_ - 1));
}

std::string PageControl::dumpDetails() const {
  return " page=" + std::to_string(current_) + "/" + std::to_string(pages_);
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
  double side = style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
  setFrame(Rect(0, 0, side, side));
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

}  // namespace ui
