#pragma once

#include "platform/ui/Geometry.h"

#include <string>

namespace ui {

// Notification names and user-info keys of the keyboard.
inline const std::string kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline const std::string kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
inline const std::string kKeyboardFrameChangedByUserInteraction = "UIKeyboardFrameChangedByUserInteraction";

// The on-screen keyboard: raised when a text input becomes first responder, lowered when none is
// left. Showing and hiding post the will/did notifications on the default notification centre,
// with the end frame (window coordinates, as {"x","y","width","height"}), the duration and the
// curve; the did-show follows the will-show after the animation duration.
class Keyboard {
 public:
  static constexpr double kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr int kAnimationCurve = 7;

  static Keyboard& shared();

  bool isVisible() const { return visible_; }
  // The frame on screen (shown) or just below the screen (hidden).
  Rect frame() const;
  void show();
  // byUser: the person dismissed it (the did-hide notification says so).
  void hide(bool byUser = false);
  // Text inputs call these; lowering waits for the main loop to see whether another input took
  // over.
  void inputBegan() { show(); }
  void inputEnded();
  void reset();

 private:
  void post(const std::string& name, const Rect& end, bool byUser);
  bool visible_ = false;
  uint64_t change_ = 0;
};

}  // namespace ui
