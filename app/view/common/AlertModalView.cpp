/*
 * Fills one fixed panel for each showing and reports which button was tapped. awakeFromNib() has
 * to run before the first show(), since it records the submit button's laid-out frame, which
 * show() moves for a one-button dialog and puts back for a two-button one. Either tap tells the
 * delegate first and then hides the view, and a back takes the cancel path.
 */
#include "view/common/AlertModalView.h"

#include "view/common/AlertPanel.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a 270 × 160 panel with the title, the content and two buttons side by side
// (cancel on the left, submit on the right).
ui::Nib::Objects buildAlertModalView(ui::Responder*) {
  // A starting size; awakeFromNib() stretches the view to the screen.
  auto view = std::make_shared<AlertModalView>(ui::Rect(0, 0, 320, 568));
  buildAlertPanel(*view,
                  {ui::Rect(25, 204, 270, 160), ui::Rect(15, 15, 240, 21), ui::Rect(15, 46, 240, 54),
                   ui::Rect(15, 110, 112, 35), ui::Rect(143, 110, 112, 35)},
                  "取消", "确定");
  view->contentLabel->setTextAlignment(ui::TextAlignment::Center);
  return {view};
}

}  // namespace

std::shared_ptr<AlertModalView> AlertModalView::loadFromNib() {
  return ui::Nib::loadFirst<AlertModalView>(kInterfaceFile);
}

void AlertModalView::awakeFromNib() {
  roundAlertPanel(*bgView, *submitBtn, *cancelBtn);
  ui::Rect screen = ui::Screen::mainBounds();
  setFrame(ui::Rect(0, 0, screen.width(), screen.height()));
  ui::Size panel = bgView->frame().size;
  bgView->setFrame(
      ui::Rect((screen.width() - panel.width) / 2, (screen.height() - panel.height) / 2, panel.width, panel.height));
  // Relative to the panel, so centring the panel above does not change it.
  frame_ = submitBtn->frame();
}

void AlertModalView::show(const std::string& title, const std::string& content, const std::string& submitBtnTitle,
                          const std::optional<std::string>& cancelBtnTitle) {
  titLabel->setText(title);
  contentLabel->setText(content);
  submitBtn->setTitle(submitBtnTitle, ui::ControlStateNormal);
  if (!cancelBtnTitle || cancelBtnTitle->empty()) {
    ui::Rect f = submitBtn->frame();
    // Centred in the 270-wide panel: (270 - 112) / 2 = 79, with y and size kept.
    submitBtn->setFrame(ui::Rect((bgView->frame().width() - f.width()) / 2, f.y(), f.width(), f.height()));
    cancelBtn->setHidden(true);
    cancelBtn->setEnabled(false);
  } else {
    // Undoes the centring left by an earlier one-button showing of the same view.
    submitBtn->setFrame(frame_);
    cancelBtn->setHidden(false);
    cancelBtn->setEnabled(true);
    cancelBtn->setTitle(*cancelBtnTitle, ui::ControlStateNormal);
  }
  show(false);
}

void AlertModalView::didTouchSubmitBtn(ui::Control*) {
  // The delegate or hide() may release the last other reference, so the view holds itself until
  // the end.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->onDidTouchSubmit();
  hide(false);
}

void AlertModalView::didTouchCancelBtn(ui::Control*) {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->onDidTouchCancel();
  hide(false);
}

bool AlertModalView::closeOnBack() {
  // A one-button dialog waits for its button, as an alert without a cancel button does.
  if (!cancelBtn || cancelBtn->isHidden()) return false;
  didTouchCancelBtn(nullptr);
  return true;
}

TVAPP_INTERFACE_REGISTRATIONS(AlertModalView) {
  ui::Nib::registerBuilder(AlertModalView::kInterfaceFile, buildAlertModalView);
}
