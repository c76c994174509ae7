#include "platform/window/WindowInput.h"

#include "platform/foundation/RunLoop.h"
#include "platform/render/Chrome.h"
#include "platform/render/TextEditing.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <vector>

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

ui::View* viewOf(ui::TextInput* input) { return dynamic_cast<ui::View*>(input); }

// A web page whose field is edited: its clicks and keys are the page's, which keeps its own caret.
ui::WebView* pageOf(ui::TextInput* input) { return dynamic_cast<ui::WebView*>(input); }

// The prompt's answer field when the point lies in it: drawn with its alert, in no window.
ui::TextInput* alertFieldAt(ui::Point point) {
  auto alert = ui::AlertView::frontAlert();
  if (!alert || !alert->textField()) return nullptr;
  if (!render::alertLayout(*alert, ui::Screen::mainBounds().size).field.contains(point)) return nullptr;
  return alert->textField().get();
}

// The caret's place in the field being edited for a point of the window.
size_t offsetAt(ui::TextInput& input, ui::Point point) {
  if (auto alert = ui::AlertView::frontAlert(); alert && alert->textField().get() == &input)
    return render::alertFieldOffsetAt(*alert, ui::Screen::mainBounds().size, point);
  return render::textOffsetAt(input, viewOf(&input)->convertPointFromView(point, nullptr));
}

// Whether the focus of a page's document (in a frame of the page's own origin too) is in a field
// that takes typing. Run in the program's own script world, which the page's scripts cannot change.
constexpr const char* kFocusInFieldScript =
    "(function(){var e=document.activeElement;"
    "try{while(e&&e.contentDocument&&e.contentDocument.activeElement)e=e.contentDocument.activeElement;}catch(x){}"
    "if(!e)return false;if(e.isContentEditable)return true;"
    "if(e.tagName==='TEXTAREA')return !e.readOnly&&!e.disabled;"
    "if(e.tagName!=='INPUT'||e.readOnly||e.disabled)return false;"
    "return ['button','submit','reset','checkbox','radio','image','file','hidden','range','color']"
    ".indexOf(e.type)<0;})()";

// Whether a view and its ancestors show.
bool isShown(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() <= 0.01) return false;
  return true;
}

// Whether a touch can reach a view: neither it nor a view above it has its touches off (the editor's
// category field takes its value from a picker, not from typing).
bool takesTouches(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (!v->isUserInteractionEnabled()) return false;
  return true;
}

// The front-most shown pop-up in a view's tree (what a back would close first), as goBack() finds it.
ui::View* frontPopUpIn(ui::View& view) {
  if (view.isHidden() || view.alpha() <= 0.01) return nullptr;
  const auto& subs = view.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (ui::View* found = frontPopUpIn(**it)) return found;
  auto* closing = dynamic_cast<ui::ClosesOnBack*>(&view);
  return closing && closing->standsBeforeBack() ? &view : nullptr;
}

ui::View* frontPopUp() {
  for (const auto& window : ui::Application::sharedApplication().windows())
    if (ui::View* found = frontPopUpIn(*window)) return found;
  return nullptr;
}

// Where Tab goes round: the front pop-up when one is up (the comment box), else the screen on top
// with its navigation bar (the search field sits there); what lies behind them is not where the
// person types.
std::vector<ui::View*> tabScope() {
  if (ui::View* popUp = frontPopUp()) return {popUp};
  ui::ViewController* screen = ui::screenOnTop();
  ui::View* view = screen && screen->isViewLoaded() ? screen->view() : nullptr;
  if (!view || !view->window()) {
    ui::Window* window = ui::Application::sharedApplication().keyWindow();
    return window ? std::vector<ui::View*>{window} : std::vector<ui::View*>{};
  }
  std::vector<ui::View*> roots{view};
  if (auto* nav = screen->navigationController(); nav && !nav->isNavigationBarHidden())
    roots.push_back(&nav->navigationBar());
  return roots;
}

// The fields Tab visits, in reading order (top to bottom, then left to right): those of the front
// pop-up or screen that show and that a touch reaches.
std::vector<ui::TextInput*> editableInputs() {
  std::vector<std::pair<ui::Rect, ui::TextInput*>> found;
  for (ui::View* root : tabScope()) {
    if (!isShown(*root) || !takesTouches(*root)) continue;
    std::vector<ui::View*> pending{root};
    while (!pending.empty()) {
      ui::View* view = pending.back();
      pending.pop_back();
      if (view->isHidden() || view->alpha() <= 0.01 || !view->isUserInteractionEnabled()) continue;
      if (auto* input = dynamic_cast<ui::TextInput*>(view); input && view->canBecomeFirstResponder())
        found.emplace_back(view->convertRectToView(view->bounds(), nullptr), input);
      for (const auto& sub : view->subviews())
        if (sub) pending.push_back(sub.get());
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first.y() != b.first.y()) return a.first.y() < b.first.y();
    return a.first.x() < b.first.x();
  });
  std::vector<ui::TextInput*> inputs;
  for (const auto& [frame, input] : found) inputs.push_back(input);
  return inputs;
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

void WindowInput::press(ui::Point point, int clicks) {
  if (pressed_) cancel();
  pressed_ = true;
  // A double click on an alert's button answers it once; its second click is spent with it.
  if (answeredOverlay_ && clicks >= 2) return;
  answeredOverlay_ = false;
  overlayPress_ = overlayButtonAt(point);
  if (overlayPress_) {
    // The prompt's own field takes the press as any field being edited does.
    if (auto* field = alertFieldAt(point)) {
      overlayPress_.reset();
      if (field != editedInput()) viewOf(field)->becomeFirstResponder();
      beginSelecting(*field, offsetAt(*field, point), clicks);
    }
    return;
  }
  editedBeforePress_ = editedInput();
  if (pressInEditedField(point, clicks)) return;
  ui::Driver driver;
  touching_ = driver.touchDown(point);
  lastPoint_ = point;
  lastMoveTime_ = foundation::RunLoop::main().time();
}

void WindowInput::move(ui::Point point) {
  if (selecting_) {
    auto* input = editedInput();
    if (!input) return;
    const size_t offset = offsetAt(*input, point);
    if (!selectedUnit_) {
      input->placeCaret(offset, true);
    } else if (const ui::TextRange unit = *selectedUnit_; offset > unit.location + unit.length) {
      input->placeCaret(unit.location);
      input->placeCaret(offset, true);
    } else if (offset < unit.location) {
      input->placeCaret(unit.location + unit.length);
      input->placeCaret(offset, true);
    } else {
      input->setSelectedRange(unit);
    }
    return;
  }
  if (!pressed_ || !touching_) return;
  ui::Driver().touchMove(point);
  lastPoint_ = point;
  lastMoveTime_ = foundation::RunLoop::main().time();
}

void WindowInput::release(ui::Point point) {
  if (!pressed_) return;
  pressed_ = false;
  if (selecting_) {
    move(point);
    selecting_ = false;
    return;
  }
  if (overlayPress_) {
    const OverlayPress began = *overlayPress_;
    overlayPress_.reset();
    const auto now = overlayButtonAt(point);
    // A button takes the click when the press began and ended on it, as a finger lifting inside.
    if (began.index < 0 || !now || now->sheet != began.sheet || now->index != began.index) return;
    answeredOverlay_ = true;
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
  if (editedInput() != editedBeforePress_) placeCaretAfterClick(point);
}

bool WindowInput::pressInEditedField(ui::Point point, int clicks) {
  auto* input = editedInput();
  if (pageOf(input)) return false;
  ui::View* view = viewOf(input);
  if (!view || !view->window() || !isShown(*view)) return false;
  const ui::Point local = view->convertPointFromView(point, nullptr);
  if (!view->bounds().contains(local)) return false;
  // Only when the field is what the press would reach (not covered by another view).
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  ui::View* hit = window ? window->hitTest(point, nullptr) : nullptr;
  while (hit && hit != view) hit = hit->superview();
  if (!hit) return false;
  beginSelecting(*input, render::textOffsetAt(*input, local), clicks);
  return true;
}

void WindowInput::beginSelecting(ui::TextInput& input, size_t offset, int clicks) {
  selecting_ = true;
  selectedUnit_.reset();
  if (clicks >= 2) {
    // A double click takes the word, a triple click (and more) the line; a drag from there grows
    // the selection from it, as a desktop's field does.
    if (clicks == 2)
      input.selectWordAt(offset);
    else
      input.selectLineAt(offset);
    selectedUnit_ = input.selectedRange();
    return;
  }
  input.placeCaret(offset);
}

void WindowInput::placeCaretAfterClick(ui::Point point) {
  auto* input = editedInput();
  if (pageOf(input)) return;
  ui::View* view = viewOf(input);
  if (!view || !view->window()) return;
  const ui::Point local = view->convertPointFromView(point, nullptr);
  if (view->bounds().contains(local)) input->placeCaret(render::textOffsetAt(*input, local));
}

void WindowInput::cancel() {
  if (!pressed_) return;
  pressed_ = false;
  selecting_ = false;
  selectedUnit_.reset();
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
    case Key::Return:
      // An alert takes Return before the field behind it, and Return confirms where Escape closes.
      if (auto alert = ui::AlertView::frontAlert()) {
        if (alert->defaultButtonIndex() < 0) return false;
        alert->dismissWithClickedButtonIndex(alert->defaultButtonIndex(), true);
        return true;
      }
      return driver.pressReturn();
    case Key::Backspace:
      if (auto* input = editedInput()) {
        input->deleteBackward();
        return true;
      }
      return false;
    case Key::Escape:
      // Escape answers the dialog on top by its closing button (取消, or 好的 where it only tells) and
      // goes no further: a page's dialog is answered as the page asked, and the page, with what was
      // typed into it, stays. A dialog that needs a choice stays up.
      if (auto alert = ui::AlertView::frontAlert()) {
        if (alert->closingButtonIndex() < 0) return false;
        alert->dismissWithClickedButtonIndex(alert->closingButtonIndex(), true);
        return true;
      }
      // With the focus in a page's field Escape is the field's, as in a browser: the page and what
      // was typed stay. The page is asked where its focus is; elsewhere in it Escape goes back.
      if (auto* page = pageOf(editedInput())) {
        escapeFromPage(*page);
        return true;
      }
      [[fallthrough]];
    case Key::Back:
      // Alt+Left and the mouse's back button (and Escape outside a page's field) take the one way
      // back the screens' own back button takes: what lies over the screen first (a page's dialogs
      // leave with their page), then the screen through its guard.
      return ui::goBack() != ui::BackOutcome::Nothing;
    case Key::Forward: return ui::goForward();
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

void WindowInput::escapeFromPage(ui::WebView& page) {
  // One question a page at a time: a second Escape before the answer would step back twice.
  if (escapeAsked_->lock().get() == &page) return;
  auto view = std::dynamic_pointer_cast<ui::WebView>(page.shared_from_this());
  *escapeAsked_ = view;
  page.evaluateJavaScriptApart(kFocusInFieldScript, [asked = escapeAsked_, weak = std::weak_ptr<ui::WebView>(view)](
                                                        bool ok, const std::string& inField) {
    auto shown = weak.lock();
    if (asked->lock() == shown) asked->reset();
    // A page that went, or that the person left for another field or a dialog meanwhile, is not
    // stepped back from by an Escape meant for it.
    if (!shown || !shown->window() || !shown->isFirstResponder() || ui::AlertView::frontAlert()) return;
    if (ok && inField == "true") return;
    ui::goBack();
  });
}

bool WindowInput::editKey(EditKey key, bool shift) {
  auto* input = editedInput();
  if (!input) return false;
  if (auto* page = pageOf(input)) {
    return page->pageEdit(key, shift);
  }
  using Move = ui::TextInput::CaretMove;
  switch (key) {
    case EditKey::Left: input->moveCaret(Move::Left, shift); return true;
    case EditKey::Right: input->moveCaret(Move::Right, shift); return true;
    case EditKey::Up: input->moveCaret(Move::Up, shift); return true;
    case EditKey::Down: input->moveCaret(Move::Down, shift); return true;
    case EditKey::Home: input->moveCaret(Move::LineStart, shift); return true;
    case EditKey::End: input->moveCaret(Move::LineEnd, shift); return true;
    case EditKey::Delete: input->deleteForward(); return true;
    case EditKey::WordLeft: input->moveCaret(Move::WordLeft, shift); return true;
    case EditKey::WordRight: input->moveCaret(Move::WordRight, shift); return true;
    case EditKey::DeleteWordBackward: input->deleteWordBackward(); return true;
    case EditKey::DeleteWordForward: input->deleteWordForward(); return true;
    case EditKey::Undo: return input->undo();
    case EditKey::Redo: return input->redo();
    case EditKey::SelectAll: input->selectAll(); return true;
    case EditKey::Copy: return input->copy();
    case EditKey::Cut: return input->cut();
    case EditKey::Paste: return input->paste();
    case EditKey::Tab: {
      // An alert's answer field is the only one while the alert is up: the screen behind waits.
      if (auto alert = ui::AlertView::frontAlert(); alert && alert->textField()) return true;
      const auto inputs = editableInputs();
      const auto at = std::find(inputs.begin(), inputs.end(), input);
      // A field edited outside the front pop-up or screen (or one no touch reaches) goes to the
      // first field there; the caret never leaves for a field behind.
      if (at == inputs.end()) {
        if (inputs.empty()) return false;
        auto* view = viewOf(shift ? inputs.back() : inputs.front());
        return view && view->becomeFirstResponder();
      }
      if (inputs.size() < 2) return true;  // the only field: the caret stays where it is
      const size_t index = size_t(at - inputs.begin());
      const size_t next = shift ? (index + inputs.size() - 1) % inputs.size() : (index + 1) % inputs.size();
      auto* view = viewOf(inputs[next]);
      return view && view->becomeFirstResponder();
    }
  }
  return false;
}

bool WindowInput::compose(const std::string& utf8, size_t cursor) {
  auto* input = editedInput();
  if (!input) return false;
  // A page's field shows the composition as the page's own.
  if (auto* page = pageOf(input)) return page->composeInPage(utf8, cursor);
  if (utf8.empty()) {
    if (input->markedText().empty()) return false;
    input->unmarkText();
  } else {
    input->setMarkedText(utf8, cursor);
  }
  return true;
}

bool WindowInput::scrollKey(ScrollKey key, ui::Point pointer) {
  if (ui::AlertView::frontAlert() || !ui::ActionSheet::visibleSheets().empty()) return false;
  const bool vertical = key != ScrollKey::Left && key != ScrollKey::Right;
  ui::ScrollView* scroll = scrollViewUnder(pointer, vertical);
  if (!scroll) return false;
  // A page keeps a line of what was seen, as a desktop's page keys do.
  const double page = std::max(kWheelStep, scroll->bounds().height() - kWheelStep) / kWheelStep;
  switch (key) {
    case ScrollKey::Up: return wheel(pointer, 0, 1);
    case ScrollKey::Down: return wheel(pointer, 0, -1);
    case ScrollKey::Left: return wheel(pointer, 1, 0);
    case ScrollKey::Right: return wheel(pointer, -1, 0);
    case ScrollKey::PageUp: return wheel(pointer, 0, page);
    case ScrollKey::PageDown: return wheel(pointer, 0, -page);
    case ScrollKey::Top:
    case ScrollKey::Bottom: {
      ui::Point offset = scroll->contentOffset();
      const double least = scroll->minimumContentOffset().y, most = scroll->maximumContentOffset().y;
      offset.y = key == ScrollKey::Top ? least : std::max(least, most);
      if (offset.y == scroll->contentOffset().y) return false;
      scroll->setContentOffset(offset);
      return true;
    }
  }
  return false;
}

std::optional<std::string> WindowInput::selectionForPrimary() const {
  auto* input = editedInput();
  if (!input || input->isSecureTextEntry()) return std::nullopt;
  std::string text = input->selectedText();
  if (text.empty()) return std::nullopt;
  return text;
}

bool WindowInput::pasteAt(ui::Point point, const std::string& utf8) {
  if (auto* field = alertFieldAt(point)) {
    // The prompt's field takes it where the pointer is, as any field does.
    if (field != editedInput()) viewOf(field)->becomeFirstResponder();
    field->placeCaret(offsetAt(*field, point));
    if (!utf8.empty()) field->insertText(utf8);
    return true;
  }
  if (overlayButtonAt(point)) return false;  // an alert or a sheet takes no text elsewhere
  auto fieldAt = [&]() -> ui::TextInput* {
    auto* input = editedInput();
    ui::View* view = viewOf(input);
    if (!view || !view->window() || !isShown(*view)) return nullptr;
    const ui::Point local = view->convertPointFromView(point, nullptr);
    return view->bounds().contains(local) ? input : nullptr;
  };
  if (!fieldAt()) {
    // A field that is not edited yet: a tap there begins editing it, as a click would.
    press(point);
    release(point);
  }
  auto* input = fieldAt();
  if (!input) return false;
  input->placeCaret(offsetAt(*input, point));
  if (!utf8.empty()) input->insertText(utf8);
  return true;
}

uint64_t WindowInput::editingChanges() const {
  auto* input = editedInput();
  return input ? input->editingChanges() : 0;
}

std::optional<ui::Rect> WindowInput::editedField() const {
  auto* input = editedInput();
  // An alert's answer field is drawn with the alert, in no window.
  if (auto alert = ui::AlertView::frontAlert(); alert && alert->textField() && alert->textField().get() == input)
    return render::alertLayout(*alert, ui::Screen::mainBounds().size).field;
  auto* view = dynamic_cast<ui::View*>(input);
  if (!view || !view->window()) return std::nullopt;
  // In a page, the candidates come under the caret of the page's own field.
  if (auto* page = pageOf(input); page && page->pageCaret())
    return view->convertRectToView(*page->pageCaret(), nullptr);
  return view->convertRectToView(view->bounds(), nullptr);
}

}  // namespace window
