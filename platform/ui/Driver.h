#pragma once

#include "platform/ui/Alert.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

// Drives the screens as a person would, for tests now and the simulator shell later. It finds
// views by the text they show, by tag or by path, and acts with real touch sequences delivered
// through the window (hit testing, gesture recognisers, controls), so what a test taps is what a
// finger could reach. Lookups search the shown windows front-most first and, inside a window,
// front-most first (the order of hit testing); hidden and transparent views are not found. While
// an alert or an action sheet is up, the screen beneath takes no touches.
//
// Paths are "/"-separated steps from the window, each a class name with an optional index among
// the siblings of that class ("View/NavigationBar/Button[1]"), or "#id" for the first view with
// that accessibility identifier below.
class Driver {
 public:
  // A driver on the key window (whichever window is key when it acts), or on one window.
  Driver() = default;
  explicit Driver(WindowRef window) : window_(std::move(window)) {}

  Window* window() const;

  View* find(const std::string& text) const;
  View* findContaining(const std::string& text) const;
  View* findTag(int64_t tag) const;
  View* findPath(const std::string& path) const;
  template <class T>
  T* findAs(const std::string& text) const {
    return dynamic_cast<T*>(find(text));
  }
  // The path of a view as findPath reads it.
  static std::string pathOf(const View* view);

  // Taps the centre of a view (or a point in window coordinates): touch down and up, and a
  // multi-tap as that many taps. True when the finger landed on the view, inside it or on the
  // view that contains it; false when something else covers it or nothing is there.
  bool tap(View* view, int taps = 1);
  bool tap(const std::string& text, int taps = 1);
  bool tapTag(int64_t tag, int taps = 1);
  bool tapAt(Point windowPoint, int taps = 1);

  // Types into the first responder, one character at a time, through its delegate. False when no
  // text input is first responder.
  bool type(const std::string& text);
  // Taps the input, then types.
  bool typeInto(View* input, const std::string& text);
  bool pressReturn();

  // A drag from a point (window coordinates) by (dx, dy) in `steps` moves; the finger moves once
  // on the spot first, as a real finger does, so a pan begins where the finger came down.
  bool pan(Point from, double dx, double dy, int steps = 10);
  bool pan(View* view, double dx, double dy, int steps = 10);
  // The same, by hand.
  bool touchDown(Point windowPoint);
  void touchMove(Point windowPoint);
  void touchUp(Point windowPoint);
  void touchCancel();
  bool swipe(View* view, SwipeDirection direction, double distance = 120);
  // A slow drag of a view's centre: the finger moves in steps over time and rests before it
  // lifts, so scroll content stays where it was dragged (paging settles on the nearest page).
  // Waits until scrolling content has come to rest.
  bool drag(View* view, double dx, double dy, int steps = 10);
  // A quick flick: the finger lifts while moving fast, so scroll content decelerates onwards
  // (paging turns one page). Waits until it has come to rest.
  bool fling(View* view, double dx, double dy);
  // A pinch on a scroll view that ends at the zoom scale; a tap on the status bar (scroll to top).
  bool pinch(View* scrollView, double scale);
  bool tapStatusBar(View* scrollView);
  // Holds the finger on a view for the given seconds of the run loop's (manual) clock.
  bool longPress(View* view, double seconds = 1.0);
  void shake();
  // The user puts the keyboard away.
  void dismissKeyboard();

  // The front alert and its buttons.
  std::shared_ptr<AlertView> alert() const { return AlertView::frontAlert(); }
  bool tapAlertButton(int64_t index);
  bool tapAlertButton(const std::string& title);
  bool tapSheetButton(const std::string& title);

  // Moves the run loop's manual clock (or waits that long on the system clock).
  void wait(double seconds);

  // The texts on screen in reading order: windows back to front, then sheets, alerts and the HUD.
  std::vector<std::string> readScreen() const;
  bool isShowing(const std::string& text) const;
  // The view tree, one line per view: class, frame, the screen whose root view it is (in angle
  // brackets), tag, text, and hidden/alpha marks; with
  // details, what each view adds (images, fonts, states). Hidden subtrees show their root only.
  std::string dump(const View* root = nullptr, bool details = false) const;

 private:
  std::vector<WindowRef> windows() const;
  View* search(const std::function<bool(const View&)>& match) const;
  WindowRef window_;
};

}  // namespace ui
