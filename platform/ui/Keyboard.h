#pragma once

#include "platform/foundation/WeakRef.h"
#include "platform/ui/Geometry.h"

#include <cstdint>

namespace ui {

class View;

// The on-screen keyboard. It rises when a text field or text view becomes first responder and
// goes down when none is left (focus moving from one input to another keeps it up). Each change
// posts the platform's notifications on the default centre: will-show / will-hide at once,
// did-show / did-hide when the 0.25 s slide has ended, with the frames (window coordinates, as
// {"x","y","width","height"}), the duration and the curve in the user info.
class Keyboard {
 public:
  static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
  static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
  static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
  static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
  static constexpr const char* kFrameBeginKey = "UIKeyboardFrameBeginUserInfoKey";
  static constexpr const char* kFrameEndKey = "UIKeyboardFrameEndUserInfoKey";
  static constexpr const char* kDurationKey = "UIKeyboardAnimationDurationUserInfoKey";
  static constexpr const char* kCurveKey = "UIKeyboardAnimationCurveUserInfoKey";
  static constexpr const char* kChangedByUserKey = "UIKeyboardFrameChangedByUserInteraction";
  static constexpr double kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr int kAnimationCurve = 7;

  static Keyboard& shared();

  bool isVisible() const { return visible_; }
  // Where the keyboard (with the input's accessory bar on top) is, or would be, in window
  // coordinates.
  Rect frame() const;

  // A desktop types with keys of its own: no keyboard is drawn on the screen, so none takes room
  // from it (the frame holds the input's accessory bar alone) and nothing is lifted over it.
  void setDrawnOnScreen(bool drawn) { drawnOnScreen_ = drawn; }
  bool isDrawnOnScreen() const { return drawnOnScreen_; }

  // The text inputs report here.
  void inputBecameFirstResponder(View* input);
  void inputResignedFirstResponder(View* input);
  // The user puts the keyboard away (the input stays first responder).
  void dismissByUser();

 private:
  void change(bool show, bool byUser);
  bool visible_ = false;
  bool drawnOnScreen_ = true;
  double accessoryHeight_ = 0;
  uint64_t generation_ = 0;
  // A change's late notice that comes after the keyboard ended is not posted.
  foundation::AliveToken<Keyboard> alive_{this};
};

}  // namespace ui
