#include "platform/window/WindowInput.h"

#include "platform/foundation/RunLoop.h"
#include "platform/render/Chrome.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

#include <algorithm>

namespace window {

namespace {

ui::TextInput* editedInput() { return dynamic_cast<ui::TextInput*>(ui::Responder::currentFirstResponder()); }

// The scroll view under a point (window coordinates) that can scroll along the axis, nearest first.
ui::ScrollView* scrollViewUnder(ui::Point point, bool vertical) {
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  if (!window) return nullptr;
  window->layoutIfNeeded();
  for (ui::View* view = window->hitTest(point, nullptr); view; view = view->superview()) {
    auto* scroll = dynamic_cast<ui::ScrollView*>(view);
    // Pages turn by a drag (the page view controllers follow the drag, not the offset).
    if (!scroll || !scroll->isScrollEnabled() || scroll->isPagingEnabled()) continue;
    if (vertical ? scroll->canScrollVertically() : scroll->canScrollHorizontally()) return scroll;
  }
  return nullptr;
}

}  // namespace

std::optional<WindowInput::OverlayPress> WindowInput::overlayButtonAt(ui::Point point) const {
  const ui::Size screen = ui::Screen::mainBounds().size;
  if (auto alert = ui::AlertView::frontAlert()) {
    const auto layout = render::alertLayout(*alert, screen);
    for (size_t i = 0; i < layout.buttons.size(); ++i)
      if (layout.buttons[i].contains(point)) return OverlayPress{false, int(i)};
    return OverlayPress{};  // on the alert (or the dimmed screen): nothing
  }
  const auto sheets = ui::ActionSheet::visibleSheets();
  if (!sheets.empty()) {
    const auto layout = render::sheetLayout(*sheets.back(), screen);
    for (size_t i = 0; i < layout.buttons.size(); ++i)
      if (layout.buttons[i].contains(point)) return OverlayPress{true, int(i)};
    return OverlayPress{true, -1};
  }
  return std::nullopt;
}

void WindowInput::press(ui::Point point) {
  if (pressed_) cancel();
  pressed_ = true;
  overlayPress_ = overlayButtonAt(point);
  if (overlayPress_) return;
  ui::Driver driver;
  touching_ = driver.touchDown(point);
  lastPoint_ = point;
  lastMoveTime_ = foundation::RunLoop::main().time();
}

void WindowInput::move(ui::Point point) {
  if (!pressed_ || !touching_) return;
  ui::Driver().touchMove(point);
  lastPoint_ = point;
  lastMoveTime_ = foundation::RunLoop::main().time();
}

void WindowInput::release(ui::Point point) {
  if (!pressed_) return;
  pressed_ = false;
  if (overlayPress_) {
    const OverlayPress began = *overlayPress_;
    overlayPress_.reset();
    const auto now = overlayButtonAt(point);
    // A button takes the click when the press began and ended on it, as a finger lifting inside.
    if (began.index < 0 || !now || now->sheet != began.sheet || now->index != began.index) return;
    if (began.sheet) {
      const auto sheets = ui::ActionSheet::visibleSheets();
      if (!sheets.empty()) sheets.back()->dismissWithClickedButtonIndex(began.index, true);
    } else if (auto alert = ui::AlertView::frontAlert()) {
      alert->dismissWithClickedButtonIndex(began.index, true);
    }
    return;
  }
  if (!touching_) return;
  if (point.x != lastPoint_.x || point.y != lastPoint_.y) move(point);
  // A pointer that came to rest before the button came up gives the finger no speed.
  if (foundation::RunLoop::main().time() - lastMoveTime_ > kStillBeforeRelease) ui::Driver().touchMove(point);
  touching_ = false;
  ui::Driver().touchUp(point);
}

void WindowInput::cancel() {
  if (!pressed_) return;
  pressed_ = false;
  overlayPress_.reset();
  if (touching_) ui::Driver().touchCancel();
  touching_ = false;
}

bool WindowInput::wheel(ui::Point point, double left, double up) {
  if (ui::AlertView::frontAlert() || !ui::ActionSheet::visibleSheets().empty()) return false;
  bool moved = false;
  for (bool vertical : {true, false}) {
    const double notches = vertical ? up : left;
    if (notches == 0) continue;
    ui::ScrollView* scroll = scrollViewUnder(point, vertical);
    if (!scroll) continue;
    ui::Point offset = scroll->contentOffset();
    const ui::Point least = scroll->minimumContentOffset(), most = scroll->maximumContentOffset();
    if (vertical)
      offset.y = std::clamp(offset.y - notches * kWheelStep, least.y, std::max(least.y, most.y));
    else
      offset.x = std::clamp(offset.x - notches * kWheelStep, least.x, std::max(least.x, most.x));
    if (offset.x == scroll->contentOffset().x && offset.y == scroll->contentOffset().y) continue;
    scroll->setContentOffset(offset);
    moved = true;
  }
  return moved;
}

bool WindowInput::text(const std::string& utf8) {
  if (utf8.empty()) return false;
  return ui::Driver().type(utf8);
}

bool WindowInput::key(Key key) {
  ui::Driver driver;
  auto& app = ui::Application::sharedApplication();
  switch (key) {
    case Key::Return: return driver.pressReturn();
    case Key::Backspace:
      if (auto* input = editedInput()) {
        input->deleteBackward();
        return true;
      }
      return false;
    case Key::Back:
      // Escape, Alt+Left and the mouse's back button take the one way back the screens' own back
      // button takes: what lies over the screen first, then the screen through its guard.
      return ui::goBack() != ui::BackOutcome::Nothing;
    case Key::Shake: driver.shake(); return true;
    case Key::BackgroundToggle:
      if (app.applicationState() == ui::ApplicationState::Background)
        app.enterForeground();
      else
        app.enterBackground();
      return true;
  }
  return false;
}

std::optional<ui::Rect> WindowInput::editedField() const {
  auto* input = editedInput();
  auto* view = dynamic_cast<ui::View*>(input);
  if (!view || !view->window()) return std::nullopt;
  return view->convertRectToView(view->bounds(), nullptr);
}

}  // namespace window
