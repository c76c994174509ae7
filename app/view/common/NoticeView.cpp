/*
 * Shows a short text strip that takes itself down after a delay or at a tap. The builder supplies
 * a one-line strip, awakeFromNib rounds it and attaches the tap, and show resizes it to the text
 * and starts the timer. Timer and finger both end in tap, which removes the strip and tells
 * onDismiss.
 */
#include "view/common/NoticeView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOneLineHeight = 36;
constexpr double kTextMargin = 8;

// The interface file: a 300 × 36 dark strip with a white one-line label.
ui::Nib::Objects buildNoticeView(ui::Responder*) {
  auto view = std::make_shared<NoticeView>();
  view->setFrame(ui::Rect(0, 0, 300, 36));
  view->noticeView = std::make_shared<ui::View>(ui::Rect(0, 0, 300, 36));
  view->noticeView->setBackgroundColor(ui::Color::black().withAlpha(0.7));
  view->noticeLabel = std::make_shared<ui::Label>(ui::Rect(12, 0, 278, 36));
  view->noticeLabel->setFont(ui::Font::systemFont(14));
  view->noticeLabel->setTextColor(ui::Color::white());
  view->noticeView->addSubview(view->noticeLabel);
  view->addSubview(view->noticeView);
  return {view};
}

}  // namespace

std::shared_ptr<NoticeView> NoticeView::loadFromNib() { return ui::Nib::loadFirst<NoticeView>(kInterfaceFile); }

void NoticeView::awakeFromNib() {
  noticeView->layer().cornerRadius = 6;
  noticeView->setClipsToBounds(true);
  auto recognizer = std::make_shared<ui::TapGestureRecognizer>();
  recognizer->addTarget(this, &NoticeView::tap);
  addGestureRecognizer(recognizer);
}

void NoticeView::show(const std::string& text, float topLocation, int32_t time) {
  double width = ui::Screen::mainBounds().width() - 20;
  setAlpha(1);
  // A notice longer than a line wraps and the strip grows to hold it: a cut notice loses its point.
  const double labelX = noticeLabel->frame().x();
  // The label's left inset and 10 on the right come off the strip width: a 320 wide screen gives a
  // 300 strip and, with x at 12, a 278 label.
  const double labelWidth = width - labelX - 10;
  const double textHeight = std::ceil(ui::TextMeasurer::boundingSize(text, noticeLabel->font(), labelWidth).height);
  // Text 17 high needs 33 with its margins, so the strip stays at 36; text 34 high makes it 50.
  const double height = std::max(kOneLineHeight, textHeight + 2 * kTextMargin);
  setFrame(ui::Rect(10, topLocation, width, height));
  noticeView->setFrame(ui::Rect(0, 0, width, height));
  noticeLabel->setNumberOfLines(0);
  noticeLabel->setFrame(ui::Rect(labelX, 0, labelWidth, height));
  noticeLabel->setText(text);
  setBackgroundColor(ui::Color::clear());
  // The pending timer holds a weak reference, so it does not keep a discarded notice alive.
  std::weak_ptr<NoticeView> weak = sharedAs<NoticeView>();
  foundation::RunLoop::main().performAfter(time <= 0 ? 1.0 : time, [weak] {
    if (auto self = weak.lock()) self->tap();
  });
}

void NoticeView::tap() {
  // Read before the removal, which clears the superview. A timer firing after a tap finds none, so
  // onDismiss is not called again for the same showing.
  const bool shown = superview() != nullptr;
  removeFromSuperview();
  if (shown && onDismiss) onDismiss();
}

TVAPP_INTERFACE_REGISTRATIONS(NoticeView) { ui::Nib::registerBuilder(NoticeView::kInterfaceFile, buildNoticeView); }
