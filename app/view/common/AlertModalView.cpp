#include "view/common/AlertModalView.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a 270 × 160 panel with the title, the content and two buttons side by side
// (cancel on the left, submit on the right).
ui::Nib::Objects buildAlertModalView(ui::Responder*) {
  auto view = std::make_shared<AlertModalView>(ui::Rect(0, 0, 320, 568));
  view->bgView = std::make_shared<ui::View>(ui::Rect(25, 204, 270, 160));
  view->bgView->setBackgroundColor(ui::Color::white());
  view->titLabel = std::make_shared<ui::Label>(ui::Rect(15, 15, 240, 21));
  view->titLabel->setFont(ui::Font::boldSystemFont(17));
  view->titLabel->setTextAlignment(ui::TextAlignment::Center);
  view->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  view->contentLabel = std::make_shared<ui::Label>(ui::Rect(15, 46, 240, 54));
  view->contentLabel->setFont(ui::Font::systemFont(14));
  view->contentLabel->setNumberOfLines(0);
  view->contentLabel->setTextAlignment(ui::TextAlignment::Center);
  view->contentLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
  view->cancelBtn = std::make_shared<ui::Button>(ui::Rect(15, 110, 112, 35));
  view->cancelBtn->setTitle("取消", ui::ControlStateNormal);
  view->cancelBtn->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlStateNormal);
  view->cancelBtn->titleLabel().setFont(ui::Font::systemFont(15));
  view->submitBtn = std::make_shared<ui::Button>(ui::Rect(143, 110, 112, 35));
  view->submitBtn->setTitle("确定", ui::ControlStateNormal);
  view->submitBtn->setBackgroundColor(ui::Color::rgb255(226, 45, 30));
  view->submitBtn->titleLabel().setFont(ui::Font::systemFont(15));
  view->bgView->addSubview(view->titLabel);
  view->bgView->addSubview(view->contentLabel);
  view->bgView->addSubview(view->cancelBtn);
  view->bgView->addSubview(view->submitBtn);
  view->addSubview(view->bgView);
  view->submitBtn->addTarget(view.get(), &AlertModalView::didTouchSubmitBtn, ui::ControlEventTouchUpInside);
  view->cancelBtn->addTarget(view.get(), &AlertModalView::didTouchCancelBtn, ui::ControlEventTouchUpInside);
  return {view};
}

const ui::Nib::Registrar kRegistrar(AlertModalView::kInterfaceFile, buildAlertModalView);

}  // namespace

std::shared_ptr<AlertModalView> AlertModalView::loadFromNib() {
  return ui::Nib::loadFirst<AlertModalView>(kInterfaceFile);
}

void AlertModalView::awakeFromNib() {
  submitBtn->layer().cornerRadius = 4;
  submitBtn->setClipsToBounds(true);
  cancelBtn->layer().cornerRadius = 4;
  cancelBtn->setClipsToBounds(true);
  cancelBtn->layer().borderWidth = 1;
  cancelBtn->layer().borderColor = ui::Color::rgb255(240, 240, 240);
  bgView->layer().cornerRadius = 4;
  bgView->setClipsToBounds(true);
  ui::Rect screen = ui::Screen::mainBounds();
  setFrame(ui::Rect(0, 0, screen.width(), screen.height()));
  ui::Size panel = bgView->frame().size;
  bgView->setFrame(
      ui::Rect((screen.width() - panel.width) / 2, (screen.height() - panel.height) / 2, panel.width, panel.height));
  frame_ = submitBtn->frame();
}

void AlertModalView::show(const std::string& title, const std::string& content, const std::string& submitBtnTitle,
                          const std::optional<std::string>& cancelBtnTitle) {
  titLabel->setText(title);
  contentLabel->setText(content);
  submitBtn->setTitle(submitBtnTitle, ui::ControlStateNormal);
  if (!cancelBtnTitle || cancelBtnTitle->empty()) {
    ui::Rect f = submitBtn->frame();
    submitBtn->setFrame(ui::Rect((bgView->frame().width() - f.width()) / 2, f.y(), f.width(), f.height()));
    cancelBtn->setHidden(true);
    cancelBtn->setEnabled(false);
  } else {
    submitBtn->setFrame(frame_);
    cancelBtn->setHidden(false);
    cancelBtn->setEnabled(true);
    cancelBtn->setTitle(*cancelBtnTitle, ui::ControlStateNormal);
  }
  show(false);
}

void AlertModalView::didTouchSubmitBtn(ui::Control*) {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->onDidTouchSubmit();
  hide(false);
}

void AlertModalView::didTouchCancelBtn(ui::Control*) {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->onDidTouchCancel();
  hide(false);
}
