/*
 * Finds views on the shown windows and acts on them with simulated touches, then reports what the
 * screen shows. Lookups by text or tag share one front-to-back tree search, while paths are walked
 * step by step. View gestures work out a centre, pick the driver that can reach the view's window
 * and send down, moves and up through touch, which first deals with alerts and action sheets.
 * Pinching, scrolling to the top, typing and the alert and sheet buttons call their objects
 * directly. The start of a drag over an action sheet is kept in the shared Application, so
 * separate Driver objects see the same one.
 */
#include "platform/ui/Driver.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"

#include <cmath>
#include <functional>
#include <optional>

namespace ui {

namespace {
View* searchTree(View& view, const std::function<bool(const View&)>& match) {
  if (view.isHidden() || view.alpha() <= 0.01) return nullptr;
  const auto& subs = view.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto* found = searchTree(**it, match)) return found;
  if (!view.isInternal() && match(view)) return &view;
  return nullptr;
}

// A button that shows only a picture is known by the picture's name (the side-menu toggle).
std::string pictureOfUntitledButton(const View& view) {
  auto* button = dynamic_cast<const Button*>(&view);
  if (!button) return "";
  // The foreground picture wins over the background one. The result starts with a space so that
  // dumpTree can append it straight to the line.
  auto image = button->currentImage() ? button->currentImage() : button->currentBackgroundImage();
  return image && !image->name().empty() ? " image=" + image->name() : "";
}

void dumpTree(const View& view, int depth, bool details, std::string& out) {
  // An internal view drops out with its whole subtree here, whereas searchTree and readTree pass
  // over the view alone and go on to its children.
  if (view.isInternal()) return;
  out += std::string(static_cast<size_t>(depth) * 2, ' ') + view.className() + " " + toString(view.frame());
  if (auto* screen = view.viewController()) out += " <" + screen->className() + ">";
  if (view.tag() != 0) out += " tag=" + std::to_string(view.tag());
  if (auto text = view.displayedText(); !text.empty())
    out += " \"" + text + "\"";
  else if (!details)
    out += pictureOfUntitledButton(view);
  if (view.isHidden())
    out += " hidden";
  else if (view.alpha() < 1)
    out += " alpha=" + formatNumber(view.alpha());
  if (details) out += view.dumpDetails();
  out += "\n";
  // The hidden view's own line is already written; stopping here leaves out just what is inside
  // it.
  if (view.isHidden()) return;
  for (auto& sub : view.subviews()) dumpTree(*sub, depth + 1, details, out);
}

// Reads a parent before its children and subviews from first to last, so texts come out back to
// front, the reverse of the order searchTree tries them in.
void readTree(const View& view, std::vector<std::string>& out) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (!view.isInternal())
    if (auto text = view.displayedText(); !text.empty()) out.push_back(text);
  for (auto& sub : view.subviews()) readTree(*sub, out);
}

// Counts the earlier siblings of the same class, leaving out internal ones, which is how
// followPath counts too; the two must stay in step or the paths from pathOf lead elsewhere. The
// third Button among its siblings gets 2, and a view without a superview gets 0.
int siblingIndex(const View& view) {
  int index = 0;
  if (auto* super = view.superview())
    for (auto& sib : super->subviews()) {
      if (sib.get() == &view) break;
      if (!sib->isInternal() && sib->className() == view.className()) ++index;
    }
  return index;
}
// Alerts and action sheets are modal: while one is up, the screen beneath takes no touches.
bool coveredByAlert() {
  if (AlertView::frontAlert() || !ActionSheet::visibleSheets().empty()) {
    foundation::log::info("driver: an alert covers the screen");
    return true;
  }
  return false;
}
}  // namespace

Window* Driver::window() const {
  if (window_) return window_.get();
  return Application::sharedApplication().keyWindow();
}

std::vector<WindowRef> Driver::windows() const {
  if (window_) return {window_};
  return Application::sharedApplication().windows();
}

View* Driver::search(const std::function<bool(const View&)>& match) const {
  for (auto& w : windows()) {
    // Layout runs before the search so that the match sees the tree as pending layout leaves it.
    w->layoutIfNeeded();
    if (auto* found = searchTree(*w, match)) return found;
  }
  return nullptr;
}

View* Driver::find(const std::string& text) const {
  return search([&](const View& v) { return v.displayedText() == text; });
}

View* Driver::findControl(const std::string& text) const {
  return search([&](const View& v) {
    if (v.displayedText() != text) return false;
    // Climbs from the text to the nearest control, which settles the answer by its enabled state.
    // A view with interaction switched off on the way, the control included, rules the match out,
    // and so does reaching the top without meeting a control.
    for (const View* up = &v; up; up = up->superview()) {
      if (!up->isUserInteractionEnabled()) return false;
      if (auto* control = dynamic_cast<const Control*>(up)) return control->isEnabled();
    }
    return false;
  });
}

View* Driver::findContaining(const std::string& text) const {
  // An empty text is contained in every text, so it matches the first view the search reaches.
  return search([&](const View& v) { return v.displayedText().find(text) != std::string::npos; });
}

View* Driver::findTag(int64_t tag) const {
  // Tag 0 matches views whose tag is 0, which dumpTree treats as having none to print.
  return search([&](const View& v) { return v.tag() == tag; });
}

namespace {
// Starts below the given view and narrows to one view per step. Empty steps are skipped, so
// "/View//Button" reads as "View/Button" and an empty path gives the starting view itself.
View* followPath(View* current, const std::string& path) {
  for (const auto& step : foundation::split(path, "/")) {
    if (step.empty()) continue;
    if (step[0] == '#') {
      std::string id = step.substr(1);
      // Held in a std::function because the lambda calls itself. It goes depth first, testing a
      // subview before what lies inside it, and does not skip internal views.
      std::function<View*(View&)> byId = [&](View& v) -> View* {
        for (auto& sub : v.subviews()) {
          if (sub->accessibilityIdentifier() == id) return sub.get();
          if (auto* f = byId(*sub)) return f;
        }
        return nullptr;
      };
      current = byId(*current);
    } else {
      std::string cls = step;
      int index = 0;
      if (auto open = step.find('['); open != std::string::npos) {
        cls = step.substr(0, open);
        // The text converted still carries the closing bracket: "Button[1]" gives the class
        // "Button" and hands over "1]".
        index = static_cast<int>(foundation::integerValue(step.substr(open + 1)));
      }
      View* next = nullptr;
      int seen = 0;
      for (auto& sub : current->subviews()) {
        if (sub->isInternal() || sub->className() != cls) continue;
        // The count goes up for each sibling of the class, matched or not. For "Button[1]" the
        // first Button compares 0 with 1 and is passed, and the second compares 1 with 1 and is
        // taken.
        if (seen++ == index) {
          next = sub.get();
          break;
        }
      }
      current = next;
    }
    if (!current) return nullptr;
  }
  return current;
}
}  // namespace

View* Driver::findPath(const std::string& path) const {
  // Every shown window, front-most first: an overlay window (the now-playing strip) does not hide
  // the application window's views from a path.
  for (auto& w : windows()) {
    w->layoutIfNeeded();
    if (auto* found = followPath(w.get(), path)) return found;
  }
  return nullptr;
}

std::string Driver::pathOf(const View* view) {
  std::vector<std::string> steps;
  // Stops at the view without a superview, so the window is not a step, just as followPath starts
  // from the window. A null view or a window gives an empty path.
  for (const View* v = view; v && v->superview(); v = v->superview()) {
    int index = siblingIndex(*v);
    std::string step = v->className();
    if (index) step.append("[").append(std::to_string(index)).append("]");
    steps.push_back(step);
  }
  std::string path;
  // The steps were gathered from the view upwards, so they are joined in reverse.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

bool Driver::touch(TouchPhase phase, Point p, std::optional<double> time, int tapCount) {
  auto& sheetDrag = Application::sharedApplication().sheetDragFrom_;
  // A new finger forgets a sheet drag that never ended, which would otherwise swallow the touches
  // that follow.
  if (phase == TouchPhase::Began) sheetDrag.reset();
  // An alert takes precedence over a sheet: with both up, this branch is passed by and the down is
  // refused further on.
  if (phase == TouchPhase::Began && !AlertView::frontAlert() && !ActionSheet::visibleSheets().empty()) {
    // The finger is on the sheet: its buttons are tapped by their titles, and a drag may go back.
    sheetDrag = p;
    return true;
  }
  if (sheetDrag) {
    // Going back needs a lift, not a cancel, and a drag more sideways than vertical: 60 right and
    // 80 down does not count, however small kPanBackDistance is.
    if (phase == TouchPhase::Ended && p.x - sheetDrag->x > kPanBackDistance &&
        p.x - sheetDrag->x > std::abs(p.y - sheetDrag->y))
      goBack();
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) sheetDrag.reset();
    // While a sheet drag is on, moves and lifts stop here and do not reach a window.
    return true;
  }
  // Just the down is refused. Later phases pass, so a finger already down when an alert appears
  // can still lift or be cancelled.
  if (phase == TouchPhase::Began && coveredByAlert()) return false;
  if (!window_) return Application::sharedApplication().sendTouch(phase, p, tapCount, time);
  switch (phase) {
    case TouchPhase::Began: return window_->touchDown(p, tapCount, time);
    case TouchPhase::Moved: window_->touchMove(p, time); break;
    case TouchPhase::Ended: window_->touchUp(p, time); break;
    case TouchPhase::Cancelled: window_->touchCancel(); break;
    default: break;
  }
  // A move counts as taken while the window is following a touch; a lift or cancel is reported as
  // taken in any case.
  return window_->isTouching() || phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

View* Driver::hitTest(Point p) const {
  if (!window_) return Application::sharedApplication().hitTest(p);
  window_->layoutIfNeeded();
  return window_->hitTest(p, nullptr);
}

Point Driver::centerOf(const View& view) const {
  Point center = view.convertPointToView({view.bounds().midX(), view.bounds().midY()}, nullptr);
  // A driver on all windows speaks in screen points, so the window's own position is added in; a
  // driver on one window keeps that window's points.
  if (!window_)
    if (Window* w = view.window()) center = w->convertPointToScreen(center);
  return center;
}

// Callers use the one returned driver for both the centre and the whole touch sequence, since its
// points and its window belong together. A driver already bound to a window is returned as it is.
Driver Driver::driverFor(const View& view) const {
  Window* w = view.window();
  if (window_ || !w) return *this;
  for (const auto& shown : Application::sharedApplication().windows())
    if (shown.get() == w) return *this;
  // A window the application does not list (one left showing after the application was reset)
  // takes the touches on its own views itself.
  return Driver(std::static_pointer_cast<Window>(w->shared_from_this()));
}

bool Driver::tapAt(Point p, int taps) {
  // Checked here as well as in touch, because touch accepts a down over an action sheet and would
  // report it as landed.
  if (coveredByAlert()) return false;
  bool landed = false;
  for (int i = 1; i <= taps; ++i) {
    // Each down carries its number in the series: a double tap sends 1, then 2. The result is that
    // of the last down, and no taps at all gives false.
    landed = touch(TouchPhase::Began, p, std::nullopt, i);
    touch(TouchPhase::Ended, p);
  }
  return landed;
}

bool Driver::tap(View* view, int taps) {
  if (!view || !view->isVisibleOnScreen() || coveredByAlert()) return false;
  view->window()->layoutIfNeeded();
  Driver finger = driverFor(*view);
  // Where the view is drawn: its centre through every transform above it.
  Point center = finger.centerOf(*view);
  View* hit = finger.hitTest(center);
  if (!hit) return false;
  // Settled before any touch is sent, since handling the touch may change the tree.
  bool related = hit == view || hit->isDescendantOf(view) || view->isDescendantOf(hit);
  if (!related) foundation::log::info("driver: " + view->className() + " is covered by " + hit->className());
  for (int i = 1; i <= taps; ++i) {
    // The taps go out even when another view covers this one, so a false result here can still
    // mean that the covering view was tapped.
    finger.touch(TouchPhase::Began, center, std::nullopt, i);
    finger.touch(TouchPhase::Ended, center);
  }
  return related;
}

bool Driver::tap(const std::string& text, int taps) {
  // Button titles of the front alert come first, and there the number of taps plays no part. If
  // none matches, the text is looked up in the windows, where the tap is then refused because the
  // alert is up.
  if (auto a = alert()) {
    for (int64_t i = 0; i < a->numberOfButtons(); ++i)
      if (a->buttonTitleAtIndex(i) == text) return tapAlertButton(i);
  }
  auto* view = find(text);
  if (!view) {
    foundation::log::info("driver: nothing shows \"" + text + "\"");
    return false;
  }
  return tap(view, taps);
}

bool Driver::tapTag(int64_t tag, int taps) { return tap(findTag(tag), taps); }

bool Driver::type(const std::string& text) {
  auto* input = dynamic_cast<TextInput*>(Responder::currentFirstResponder());
  if (!input) return false;
  input->insertText(text);
  return true;
}

bool Driver::typeInto(View* input, const std::string& text) {
  if (!tap(input)) return false;
  // Without this check the text would go to whichever input held the focus before the tap.
  if (Responder::currentFirstResponder() != input) return false;
  return type(text);
}

bool Driver::pressReturn() {
  auto* input = dynamic_cast<TextInput*>(Responder::currentFirstResponder());
  if (!input) return false;
  input->pressReturn();
  return true;
}

bool Driver::touchDown(Point p) { return touch(TouchPhase::Began, p); }
void Driver::touchMove(Point p) { touch(TouchPhase::Moved, p); }
void Driver::touchUp(Point p) { touch(TouchPhase::Ended, p); }
void Driver::touchCancel() { touch(TouchPhase::Cancelled, {}); }

bool Driver::pan(Point from, double dx, double dy, int steps) {
  if (!touch(TouchPhase::Began, from)) return false;
  // At least one move is made, so the finger reaches the end point before it lifts.
  steps = std::max(1, steps);
  touch(TouchPhase::Moved, from);
  // The product is taken in floating point before the division, so no step is rounded to a whole
  // number: dx 100 in 10 steps moves to 10, 20 and so on, and the last move falls on the end
  // point.
  for (int i = 1; i <= steps; ++i) touch(TouchPhase::Moved, {from.x + dx * i / steps, from.y + dy * i / steps});
  touch(TouchPhase::Ended, {from.x + dx, from.y + dy});
  return true;
}

// There is no alert check here, as the down reports a refusal itself. With an action sheet up the
// down is accepted, so the pan acts on the sheet and not on the view.
bool Driver::pan(View* view, double dx, double dy, int steps) {
  if (!view || !view->isVisibleOnScreen()) return false;
  Driver finger = driverFor(*view);
  return finger.pan(finger.centerOf(*view), dx, dy, steps);
}

bool Driver::swipe(View* view, SwipeDirection direction, double distance) {
  double dx = direction == SwipeRight ? distance : direction == SwipeLeft ? -distance : 0;
  double dy = direction == SwipeDown ? distance : direction == SwipeUp ? -distance : 0;
  // Three moves: a swipe of 120 to the right passes 40, 80 and 120.
  return pan(view, dx, dy, 3);
}

bool Driver::drag(View* view, double dx, double dy, int steps) {
  if (!view || !view->isVisibleOnScreen()) return false;
  view->window()->layoutIfNeeded();
  Driver finger = driverFor(*view);
  Point from = finger.centerOf(*view);
  if (!finger.touch(TouchPhase::Began, from)) return false;
  steps = std::max(1, steps);
  finger.touch(TouchPhase::Moved, from);
  for (int i = 1; i <= steps; ++i) {
    // Time passes before each move, so the drag has a moderate speed; ten steps take 0.2 seconds.
    wait(0.02);
    finger.touch(TouchPhase::Moved, {from.x + dx * i / steps, from.y + dy * i / steps});
  }
  Point end{from.x + dx, from.y + dy};
  wait(0.1);
  // A repeated move at the same point after the pause records that the finger has stopped, so the
  // lift does not carry the drag's speed.
  finger.touch(TouchPhase::Moved, end);
  finger.touch(TouchPhase::Ended, end);
  wait(ScrollView::kDecelerationDuration);
  return true;
}

bool Driver::fling(View* view, double dx, double dy) {
  if (!view || !view->isVisibleOnScreen()) return false;
  view->window()->layoutIfNeeded();
  Driver finger = driverFor(*view);
  Point from = finger.centerOf(*view);
  if (!finger.touch(TouchPhase::Began, from)) return false;
  finger.touch(TouchPhase::Moved, from);
  const int steps = 4;
  // No waiting between the moves, unlike drag, which is what makes the lift fast. With dx -200 the
  // finger passes -50, -100, -150 and -200.
  for (int i = 1; i <= steps; ++i) finger.touch(TouchPhase::Moved, {from.x + dx * i / steps, from.y + dy * i / steps});
  finger.touch(TouchPhase::Ended, {from.x + dx, from.y + dy});
  wait(ScrollView::kDecelerationDuration);
  return true;
}

bool Driver::pinch(View* view, double scale) {
  // The cast also gives null for a null view, so one test covers both a missing view and one that
  // does not scroll.
  auto* scroll = dynamic_cast<ScrollView*>(view);
  if (!scroll || !scroll->isVisibleOnScreen()) return false;
  scroll->pinch(scale);
  return true;
}

bool Driver::tapStatusBar(View* view) {
  auto* scroll = dynamic_cast<ScrollView*>(view);
  if (!scroll || !scroll->isVisibleOnScreen()) return false;
  bool moved = scroll->scrollToTop();
  // Lets the scroll animation play out, so the caller sees the content at rest.
  wait(ScrollView::kAnimationDuration);
  return moved;
}

bool Driver::longPress(View* view, double seconds) {
  if (!view || !view->isVisibleOnScreen() || coveredByAlert()) return false;
  Driver finger = driverFor(*view);
  Point center = finger.centerOf(*view);
  if (!finger.touch(TouchPhase::Began, center)) return false;
  // The run loop runs while the finger is still down, which gives timed recognisers the chance to
  // fire before the lift.
  wait(seconds);
  finger.touch(TouchPhase::Ended, center);
  return true;
}

void Driver::dismissKeyboard() { Keyboard::shared().dismissByUser(); }

void Driver::shake() { Application::sharedApplication().sendMotion(EventSubtype::MotionShake); }

bool Driver::tapAlertButton(int64_t index) {
  // The shared pointer keeps the alert alive while it is being dismissed.
  auto a = alert();
  if (!a || index < 0 || index >= a->numberOfButtons()) return false;
  a->dismissWithClickedButtonIndex(index, true);
  return true;
}

bool Driver::tapAlertButton(const std::string& title) {
  auto a = alert();
  if (!a) return false;
  for (int64_t i = 0; i < a->numberOfButtons(); ++i)
    if (a->buttonTitleAtIndex(i) == title) return tapAlertButton(i);
  return false;
}

bool Driver::tapSheetButton(const std::string& title) {
  auto sheets = ActionSheet::visibleSheets();
  if (sheets.empty()) return false;
  // Just the last visible sheet is searched; a title on one beneath it is not found.
  auto sheet = sheets.back();
  for (int64_t i = 0; i < sheet->numberOfButtons(); ++i)
    if (sheet->buttonTitleAtIndex(i) == title) {
      sheet->dismissWithClickedButtonIndex(i, true);
      return true;
    }
  return false;
}

void Driver::wait(double seconds) {
  auto& loop = foundation::RunLoop::main();
  if (loop.clock().isManual())
    loop.advance(seconds);
  else
    loop.runUntil([] { return false; }, seconds);
}

std::vector<std::string> Driver::readScreen() const {
  std::vector<std::string> out;
  auto list = windows();
  // The windows are listed front-most first, so they are walked backwards to read from back to
  // front.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    (*it)->layoutIfNeeded();
    readTree(**it, out);
  }
  for (auto& sheet : ActionSheet::visibleSheets()) {
    if (!sheet->title().empty()) out.push_back(sheet->title());
    for (auto& b : sheet->buttonTitles()) out.push_back(b);
  }
  for (auto& a : AlertView::visibleAlerts()) {
    if (!a->title().empty()) out.push_back(a->title());
    if (!a->message().empty()) out.push_back(a->message());
    if (a->textField() && !a->textField()->displayedText().empty()) out.push_back(a->textField()->displayedText());
    for (auto& b : a->buttonTitles()) out.push_back(b);
  }
  auto& hud = ProgressHUD::shared();
  if (hud.isVisible() && !hud.status().empty()) out.push_back(hud.status());
  return out;
}

bool Driver::isShowing(const std::string& text) const {
  // Compares whole texts, and unlike find it also covers sheets, alerts and the HUD.
  for (auto& t : readScreen())
    if (t == text) return true;
  return false;
}

std::string Driver::dump(const View* root, bool details) const {
  std::string out;
  // With a root given, just that subtree is written, without a layout pass first and without
  // sheets, alerts or the HUD.
  if (root) {
    dumpTree(*root, 0, details, out);
    return out;
  }
  auto list = windows();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    (*it)->layoutIfNeeded();
    dumpTree(**it, 0, details, out);
  }
  for (auto& sheet : ActionSheet::visibleSheets()) out += "ActionSheet" + sheet->dumpDetails() + "\n";
  for (auto& a : AlertView::visibleAlerts()) {
    out += "AlertView";
    if (a->tag()) out += " tag=" + std::to_string(a->tag());
    out += " \"" + a->title() + "\"" + a->dumpDetails() + "\n";
  }
  if (auto hud = ProgressHUD::shared().describe(); !hud.empty()) out += hud + "\n";
  return out;
}

}  // namespace ui
