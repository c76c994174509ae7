#pragma once

#include "platform/ui/Alert.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// Drives the screens as a person would, for tests now and the simulator shell later. It finds
// views by the text they show, by tag or by path, and acts with real touch sequences delivered
// through the windows (hit testing through every view's transform, gesture recognisers,
// controls), so what a test taps is what a finger could reach. A finger at a point goes to the
// topmost view under it in any shown window, as on the phone: an overlay window (the now-playing
// strip) covers only what it covers. Lookups search the shown windows front-most first and, inside
// a window, front-most first (the order of hit testing); hidden and transparent views are not
// found. While an alert or an action sheet is up, the screen beneath takes no touches.
//
// Points are in the screen's coordinates, which are those of the application window that covers
// it. Paths are "/"-separated steps from a window (the front-most in which the path leads to a
// view), each a class name with an optional index among the siblings of that class
// ("View/NavigationBar/Button[1]"), or "#id" for the first view with that accessibility
// identifier below.
class Driver {
 public:
  // A driver on every shown window, or on one window only (its points are then that window's).
  Driver() = default;
  explicit Driver(WindowRef window) : window_(std::move(window)) {}

  // The key window, or the driver's one window.
  Window* window() const;

  // One finger at a point of the screen, as a touch screen or a mouse gives it: down, moved, up
  // or cancelled, at `time` on the main run loop's clock (none: now). It comes down on the topmost
  // view under the point in any shown window and stays with that window until it lifts. A down is
  // false when no view takes it or an alert covers the screen. Over an action sheet the finger
  // lands on the sheet, and a drag from there to the right past kPanBackDistance goes back (the
  // sheet goes by its cancel button). Every touch the driver makes goes through here.
  bool touch(TouchPhase phase, Point point, std::optional<double> time = std::nullopt, int tapCount = 1);
  // The view a finger coming down at the point would land on.
  View* hitTest(Point point) const;
  // The centre of a view in the driver's points (through every transform above it).
  Point centerOf(const View& view) const;

  View* find(const std::string& text) const;
  // The first view showing exactly the text that is, or lies in, an enabled control taking touches
  // (a button before a navigation title of the same words).
  View* findControl(const std::string& text) const;
  View* findContaining(const std::string& text) const;
  View* findTag(int64_t tag) const;
  View* findPath(const std::string& path) const;
  // The path of a view as findPath reads it.
  static std::string pathOf(const View* view);

  // Taps the centre of a view where it is drawn (or a point): touch down and up, and a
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

  // A drag from a point by (dx, dy) in `steps` moves; the finger moves once
  // on the spot first, as a real finger does, so a pan begins where the finger came down.
  bool pan(Point from, double dx, double dy, int steps = 10);
  bool pan(View* view, double dx, double dy, int steps = 10);
  // The same, by hand (through `touch`).
  bool touchDown(Point point);
  void touchMove(Point point);
  void touchUp(Point point);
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
  // The driver whose touches reach a view: this one, or one on the view's own window when the
  // application does not list that window.
  Driver driverFor(const View& view) const;
  View* search(const std::function<bool(const View&)>& match) const;
  WindowRef window_;
};

}  // namespace ui
