#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"

namespace ui {

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

Rect Keyboard::frame() const {
  Rect s = Screen::mainBounds();
  return Rect(0, visible_ ? s.height() - kHeight : s.height(), s.width(), kHeight);
}

void Keyboard::post(const std::string& name, const Rect& end, bool byUser) {
  Json info = {{kKeyboardFrameEndUserInfoKey, {{"x", end.x()}, {"y", end.y()}, {"width", end.width()}, {"height", end.height()}}},
               {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
               {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve}};
  if (name == kKeyboardDidHideNotification) info[kKeyboardFrameChangedByUserInteraction] = byUser;
  foundation::NotificationCenter::defaultCenter().post(name, nullptr, info);
}

void Keyboard::show() {
  if (visible_) return;
  visible_ = true;
  uint64_t change = ++change_;
  Rect end = frame();
  post(kKeyboardWillShowNotification, end, false);
  foundation::RunLoop::main().performAfter(kAnimationDuration, [this, change, end] {
    if (change_ == change) post(kKeyboardDidShowNotification, end, false);
  }, foundation::RunLoopMode::Common);
}

void Keyboard::hide(bool byUser) {
  if (!visible_) return;
  visible_ = false;
  uint64_t change = ++change_;
  Rect end = frame();
  post(kKeyboardWillHideNotification, end, byUser);
  foundation::RunLoop::main().performAfter(kAnimationDuration, [this, change, end, byUser] {
    if (change_ == change) post(kKeyboardDidHideNotification, end, byUser);
  }, foundation::RunLoopMode::Common);
}

void Keyboard::inputEnded() {
  uint64_t change = change_;
  foundation::RunLoop::main().post([this, change] {
    if (change_ != change) return;
    if (dynamic_cast<TextField*>(Responder::currentFirstResponder()) ||
        dynamic_cast<TextView*>(Responder::currentFirstResponder()))
      return;
    hide(false);
  });
}

void Keyboard::reset() {
  visible_ = false;
  ++change_;
}

}  // namespace ui
