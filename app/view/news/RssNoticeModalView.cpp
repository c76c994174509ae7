/*
 * Shows a small rounded label near the right edge and takes it away again. The builder makes the
 * parts, awakeFromNib rounds the label and attaches the tap, and show places the box before it
 * starts the timer. A touch and the timer both end in tap, which hides without animation.
 */
#include "view/news/RssNoticeModalView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

ui::Nib::Objects buildRssNoticeModalView(ui::Responder*) {
  auto view = std::make_shared<RssNoticeModalView>();
  view->noticeView = std::make_shared<ui::View>(ui::Rect(0, 0, 150, 30));
  view->noticeLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, 150, 30));
  view->noticeLabel->setText("有新的频道可以订阅");
  view->noticeLabel->setFont(ui::Font::systemFont(13));
  view->noticeLabel->setTextColor(ui::Color::white());
  view->noticeLabel->setTextAlignment(ui::TextAlignment::Center);
  view->noticeLabel->setBackgroundColor(ui::Color::rgb255(234, 25, 22, 0.9));
  view->noticeView->addSubview(view->noticeLabel);
  view->addSubview(view->noticeView);
  return {view};
}

}  // namespace

void RssNoticeModalView::awakeFromNib() {
  ModalWindowView::awakeFromNib();
  if (noticeLabel) {
    // Half the height makes the ends full half circles: 30 / 2 = 15.
    noticeLabel->layer().cornerRadius = noticeLabel->frame().height() / 2;
    noticeLabel->setClipsToBounds(true);
  }
  auto recognizer = std::make_shared<ui::TapGestureRecognizer>();
  recognizer->addTarget(this, &RssNoticeModalView::tap);
  addGestureRecognizer(recognizer);
}

void RssNoticeModalView::show(bool animated) {
  const double w = ui::Screen::mainBounds().width();
  setFrame(ui::Rect(0, 0, w, 140));
  if (noticeView) {
    const ui::Rect box = noticeView->frame();
    // Leaves one point at the right: on a screen 375 wide, x is 375 - 150 - 1 = 224.
    noticeView->setFrame(ui::Rect(w - box.width() - 1, 93, box.width(), box.height()));
  }
  ModalWindowView::show(animated);
  // Set after the base class's show, so the clear colour is the last one applied.
  setBackgroundColor(ui::Color::clear());
  std::weak_ptr<RssNoticeModalView> weak = sharedAs<RssNoticeModalView>();
  // The timer holds the view weakly, so a pending timer doesn't keep a released notice alive.
  foundation::RunLoop::main().performAfter(kShowTime, [weak] {
    if (auto self = weak.lock()) self->tap();
  });
}

void RssNoticeModalView::tap() { hide(false); }

TVAPP_INTERFACE_REGISTRATIONS(RssNoticeModalView) {
  ui::Nib::registerBuilder(RssNoticeModalView::kInterfaceFile, buildRssNoticeModalView);
}
