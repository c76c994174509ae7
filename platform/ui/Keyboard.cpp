#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
Json rectJson(const Rect& r) { return Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}}; }

double accessoryHeightOf(View* input) {
  auto* textInput = dynamic_cast<TextInput*>(input);
  return textInput && textInput->inputAccessoryView() ? textInput->inputAccessoryView()->frame().height() : 0;
}
}  // namespace

Keyboard& Keyboard::shared() { return foundation::ServiceHost::current().service<Keyboard>(); }

Rect Keyboard::frame() const {
  Rect screen = Screen::mainBounds();
  double h = (drawnOnScreen_ ? kHeight : 0) + accessoryHeight_;
  return Rect(0, visible_ ? screen.height() - h : screen.height(), screen.width(), h);
}

void Keyboard::inputBecameFirstResponder(View* input) {
  // The keyboard types into the key window: an input that begins editing in another shown window
  // makes its window key, so an overlay window that was made key (the now-playing strip) keeps
  // no hold on typing in the screen below it.
  if (Window* window = input ? input->window() : nullptr; window && !window->isHidden() && !window->isKeyWindow())
    window->makeKeyWindow();
  accessoryHeight_ = accessoryHeightOf(input);
  if (!visible_) change(true, false);
}

void Keyboard::inputResignedFirstResponder(View*) {
  // Focus moving to another input keeps the keyboard up.
  if (Responder::isChangingFirstResponder()) return;
  if (visible_) change(false, false);
}

void Keyboard::dismissByUser() {
  if (visible_) change(false, true);
}

void Keyboard::change(bool show, bool byUser) {
  Rect begin = frame();
  visible_ = show;
  Rect end = frame();
  Json info{{kFrameBeginKey, rectJson(begin)},
            {kFrameEndKey, rectJson(end)},
            {kDurationKey, kAnimationDuration},
            {kCurveKey, kAnimationCurve}};
  if (!show) info[kChangedByUserKey] = byUser;
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.post(show ? kWillShowNotification : kWillHideNotification, nullptr, info);
  uint64_t generation = ++generation_;
  foundation::RunLoop::main().performAfter(kAnimationDuration, [generation, show, info, alive = alive_.ref()] {
    if (auto* self = alive.get(); !self || self->generation_ != generation) return;
    foundation::NotificationCenter::defaultCenter().post(show ? kDidShowNotification : kDidHideNotification, nullptr,
                                                         info);
  });
}

}  // namespace ui
