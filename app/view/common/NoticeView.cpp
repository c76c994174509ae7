#include "view/common/NoticeView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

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

const ui::Nib::Registrar kNoticeViewRegistrar(NoticeView::kInterfaceFile, buildNoticeView);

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
  setFrame(ui::Rect(10, topLocation, width, noticeView->frame().height()));
  noticeView->setFrame(ui::Rect(0, 0, width, noticeView->frame().height()));
  ui::Rect label = noticeLabel->frame();
  noticeLabel->setFrame(ui::Rect(label.x(), label.y(), noticeView->frame().width() - label.x() - 10, label.height()));
  noticeLabel->setText(text);
  setBackgroundColor(ui::Color::clear());
  std::weak_ptr<NoticeView> weak = sharedAs<NoticeView>();
  foundation::RunLoop::main().performAfter(time <= 0 ? 1.0 : time, [weak] {
    if (auto self = weak.lock()) self->tap();
  });
}

void NoticeView::tap() { removeFromSuperview(); }
