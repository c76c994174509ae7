/*
 * Ends editing when a pan reaches the text view while the keyboard covers part of the window, and
 * tells observers when the measured text size differs from the last one. Keyboard notices and
 * property changes arrive through callbacks registered at construction, which capture the bare
 * object and so are tied to its lifetime. Size checks from property changes and from setFrame meet
 * in contentMayHaveChanged, which compares against one remembered size.
 */
#include "view/chat/KqDismissiveTextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

KqDismissiveTextView::KqDismissiveTextView() { observeKeyboard(); }

KqDismissiveTextView::KqDismissiveTextView(const ui::Rect& frame) : ui::TextView(frame) { observeKeyboard(); }

void KqDismissiveTextView::observeKeyboard() {
  setEditable(true);
  auto& centre = foundation::NotificationCenter::defaultCenter();
  for (const char* name :
       {ui::Keyboard::kWillShowNotification, ui::Keyboard::kDidShowNotification, ui::Keyboard::kDidHideNotification})
    centre.addObserver(
        name, [this](const foundation::Notification& note) { handleKeyboardWillShowHideNotification(note); }, this);
  addPropertyObserver(this, [this](const std::string&) { contentMayHaveChanged(); });
}

KqDismissiveTextView::~KqDismissiveTextView() {
  // The registered callbacks hold a bare this, so they must be gone before the object is.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (pan_) pan_->removeTarget(this);
}

void KqDismissiveTextView::setDismissivePanGestureRecognizer(std::shared_ptr<ui::PanGestureRecognizer> recognizer) {
  // The old recogniser is let go before pan_ is replaced, because the destructor detaches from the
  // current pan_ alone. Passing null just detaches.
  if (pan_) pan_->removeTarget(this);
  pan_ = std::move(recognizer);
  if (pan_) pan_->addTarget(this, &KqDismissiveTextView::handlePanGesture);
}

void KqDismissiveTextView::handleKeyboardWillShowHideNotification(const foundation::Notification& note) {
  if (note.name == ui::Keyboard::kDidShowNotification) {
    keyboardShown_ = true;
    if (auto d = keyboardDelegate()) d->keyboardDidShow();
  } else if (note.name == ui::Keyboard::kDidHideNotification) {
    // The device is a phone: a keyboard that went down takes the editing with it.
    if (isFirstResponder()) resignFirstResponder();
  }
}

void KqDismissiveTextView::handlePanGesture(ui::PanGestureRecognizer*) {
  if (!keyboardShown_ || !ui::Keyboard::shared().isVisible()) return;
  auto* window = ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  // With a window 568 high, a keyboard at y 352 overlaps it and editing ends; at y 568 it is below
  // the edge and nothing happens.
  if (ui::Keyboard::shared().frame().origin.y < window->frame().size.height) window->endEditing(true);
}

ui::Size KqDismissiveTextView::contentSize() const {
  double width = frame().size.width;
  return {width, sizeThatFits({width, 0}).height};
}

void KqDismissiveTextView::setContentOffset(ui::Point offset, bool) { contentOffset_ = offset; }

void KqDismissiveTextView::addContentSizeObserver(const void* owner, std::function<void(ui::Size)> observer) {
  // Nothing is measured while there are no observers, so the baseline is taken afresh here. The
  // new observer hears of later differences, not of the present size.
  lastContentSize_ = contentSize();
  sizeObservers_.emplace_back(owner, std::move(observer));
}

void KqDismissiveTextView::removeContentSizeObservers(const void* owner) {
  std::erase_if(sizeObservers_, [owner](const auto& o) { return o.first == owner; });
}

void KqDismissiveTextView::setFrame(const ui::Rect& frame) {
  // The base takes the frame first, since contentSize measures with the current width.
  ui::TextView::setFrame(frame);
  contentMayHaveChanged();
}

void KqDismissiveTextView::contentMayHaveChanged() {
  if (sizeObservers_.empty()) return;
  ui::Size now = contentSize();
  if (now == lastContentSize_) return;
  // Stored before the calls, so an observer that causes another check with the same size does not
  // start a second round.
  lastContentSize_ = now;
  // A copy is walked because an observer may add or remove entries during its call, which would
  // invalidate iterators into the member.
  auto observers = sizeObservers_;
  for (auto& [owner, fn] : observers) fn(now);
}
