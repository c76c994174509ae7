#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class WebView;
}

// What a person does at the desktop window, turned into what a finger and the phone's buttons do.
// Points are screen points (the window's pixels divided by its scale). Main thread only.
//
// The mouse is one finger: a press and release is a tap, a press, move and release a pan or a swipe
// whose velocity is the pointer's, a press held still a long press (the gesture recognisers time it
// on the run loop's clock). Fingers go through the UI driver's point touches on the key window, so
// hit testing and the recognisers decide who takes them; while an alert or an action sheet is up,
// only its buttons take a press. The wheel scrolls the scroll view under the pointer.
namespace window {

class WindowInput {
 public:
  // How far one notch of the wheel scrolls.
  static constexpr double kWheelStep = 40;
  // A pointer that has not moved for this long before the button comes up is still: the finger
  // lifts without speed (the window gets no events while the pointer rests).
  static constexpr double kStillBeforeRelease = 0.05;

  // The left button; `clicks` counts a double (2) or triple (3) click, which in the field being
  // edited selects the word or the line under the pointer.
  void press(ui::Point point, int clicks = 1);
  // The pointer moved while the button is held (the caller passes the newest position only).
  void move(ui::Point point);
  void release(ui::Point point);
  // The window lost the pointer while the button was held.
  void cancel();
  bool isPressed() const { return pressed_; }

  // Wheel notches: positive `up` scrolls towards the top of the content, positive `left` towards
  // its left edge. False when nothing under the pointer scrolls that way.
  bool wheel(ui::Point point, double left, double up);

  // Text the window system's input (an input method included) produced: into the field being
  // edited. False when no field is being edited.
  bool text(const std::string& utf8);

  enum class Key {
    Return,            // the keyboard's return key
    Backspace,         // deletes backwards in the field being edited
    Back,              // Alt+Left, the mouse's back button: the screen before (or a presented screen goes)
    Escape,            // answers the alert on top as its cancel button does (a page's dialog too, and
                       // the page stays); with the focus in a page's field, the page keeps it; else Back
    Forward,           // Alt+Right, the mouse's forward button: the page forward in its history
    Shake,             // the device is shaken (the game)
    BackgroundToggle,  // the application goes to the background, or comes back
  };
  // False when the key had nothing to act on.
  bool key(Key key);

  // Whether a text field or view is being edited, and where it is (screen points): the window
  // then takes text input and places the input method's candidates there.
  std::optional<ui::Rect> editedField() const;

  // Keys of the field being edited, as on any desktop: the caret moves by characters, words
  // (Ctrl+Left, Ctrl+Right) and lines (with Shift the selection grows), Delete deletes forwards,
  // Ctrl+Backspace and Ctrl+Delete a word, Ctrl+Z and Ctrl+Shift+Z undo and redo, Tab goes to the
  // next field (Shift+Tab the one before), and the clipboard's keys act on the selection. False
  // when no field is edited or the key did nothing.
  using EditKey = ui::EditKey;
  bool editKey(EditKey key, bool shift);
  // The input method's composition (empty: none), shown in the field at the caret until committed.
  bool compose(const std::string& utf8, size_t cursor);
  // Keys outside a field scroll the view under the pointer: a line (kWheelStep) by an arrow, a
  // page less a line by Page Up and Page Down (and Space, Shift+Space), to the top and the end by
  // Home and End (and Ctrl+Home, Ctrl+End), as a desktop's browser does.
  enum class ScrollKey { Up, Down, Left, Right, PageUp, PageDown, Top, Bottom };
  bool scrollKey(ScrollKey key, ui::Point pointer);
  // Changes to the text, caret or selection of the field being edited; the window draws its
  // blinking caret from the last one.
  uint64_t editingChanges() const;

  // The text selected in the field being edited, for the desktop's primary selection (what a
  // middle click pastes elsewhere); none when nothing is selected or the field hides its text.
  std::optional<std::string> selectionForPrimary() const;
  // A middle click: the text at the pointer, as X11 programs paste the primary selection. A click
  // on a field not yet edited begins editing it first. False when no field is there.
  bool pasteAt(ui::Point point, const std::string& utf8);

 private:
  // Which overlay button the press began on (an alert's or a sheet's); the release inside it taps it.
  struct OverlayPress {
    bool sheet = false;
    int index = -1;
  };
  std::optional<OverlayPress> overlayButtonAt(ui::Point point) const;

  // A press inside the field being edited places its caret (a double click selects the word, a
  // triple click the line), and a drag from there selects.
  bool pressInEditedField(ui::Point point, int clicks);
  // After a click that began editing a field (or moved to another): the caret where the click was.
  void placeCaretAfterClick(ui::Point point);
  // The press of a click (`clicks` 2 or 3: the word or the line) in the field at the offset; a drag
  // from there selects.
  void beginSelecting(ui::TextInput& input, size_t offset, int clicks);
  // Escape on a page the person clicked into: back, unless the page's focus is in a field.
  void escapeFromPage(ui::WebView& page);
  // The page asked where its focus is that has not answered yet (shared with the answer, which may
  // outlive this).
  std::shared_ptr<std::weak_ptr<ui::WebView>> escapeAsked_ = std::make_shared<std::weak_ptr<ui::WebView>>();

  bool selecting_ = false;
  // The word or line a double or triple click selected: a drag grows the selection from it.
  std::optional<ui::TextRange> selectedUnit_;
  const void* editedBeforePress_ = nullptr;  // the field edited when the press began (compared only)
  bool pressed_ = false;
  bool touching_ = false;  // the press went to the windows as a touch
  ui::Point lastPoint_;
  double lastMoveTime_ = 0;  // on the run loop's clock
  std::optional<OverlayPress> overlayPress_;
  // The last click answered an alert or a sheet: the further clicks of the same double or triple
  // click are its, not the screen's that lay beneath.
  bool answeredOverlay_ = false;
};

}  // namespace window
