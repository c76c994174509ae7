#include "view/common/VersionCheckAlertView.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/ViewTool.h"

#include <cmath>

namespace {

constexpr double kBoxWidth = 280;
constexpr double kButtonWidth = 110;
constexpr double kButtonHeight = 35;
constexpr double kContentTop = 46;
constexpr double kButtonGap = 15;  // between the content and the buttons

// The interface file: a 280-point box with the title, the content and two buttons side by side
// (close on the left, update on the right), on a full-screen view.
ui::Nib::Objects buildVersionCheckAlertView(ui::Responder*) {
  auto view = std::make_shared<VersionCheckAlertView>(ui::Rect(0, 0, 320, 568));
  view->bgView = std::make_shared<ui::View>(ui::Rect(20, 199, kBoxWidth, 170));
  view->bgView->setBackgroundColor(ui::Color::white());
  view->titLabel = std::make_shared<ui::Label>(ui::Rect(10, 15, VersionCheckAlertView::kContentWidth, 21));
  view->titLabel->setText("版本更新");
  view->titLabel->setFont(ui::Font::boldSystemFont(17));
  view->titLabel->setTextAlignment(ui::TextAlignment::Center);
  view->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  view->contentLabel = std::make_shared<ui::Label>(ui::Rect(10, kContentTop, VersionCheckAlertView::kContentWidth, 60));
  view->contentLabel->setFont(ui::Font::systemFont(14));
  view->contentLabel->setNumberOfLines(0);
  view->contentLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
  view->cancelBtn = std::make_shared<ui::Button>(ui::Rect(20, 121, kButtonWidth, kButtonHeight));
  view->cancelBtn->setTitle("关闭", ui::ControlStateNormal);
  view->cancelBtn->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlStateNormal);
  view->cancelBtn->titleLabel().setFont(ui::Font::systemFont(15));
  view->submitBtn = std::make_shared<ui::Button>(ui::Rect(150, 121, kButtonWidth, kButtonHeight));
  view->submitBtn->setTitle("更新", ui::ControlStateNormal);
  view->submitBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  view->submitBtn->setBackgroundColor(ui::Color::rgb255(226, 45, 30));
  view->submitBtn->titleLabel().setFont(ui::Font::systemFont(15));
  view->bgView->addSubview(view->titLabel);
  view->bgView->addSubview(view->contentLabel);
  view->bgView->addSubview(view->cancelBtn);
  view->bgView->addSubview(view->submitBtn);
  view->addSubview(view->bgView);
  view->submitBtn->addTarget(view.get(), &VersionCheckAlertView::didTouchSubmitBtn, ui::ControlEventTouchUpInside);
  view->cancelBtn->addTarget(view.get(), &VersionCheckAlertView::didTouchCancelBtn, ui::ControlEventTouchUpInside);
  return {view};
}

const ui::Nib::Registrar kRegistrar(VersionCheckAlertView::kInterfaceFile, buildVersionCheckAlertView);

}  // namespace

std::shared_ptr<VersionCheckAlertView> VersionCheckAlertView::loadFromNib() {
  return ui::Nib::loadFirst<VersionCheckAlertView>(kInterfaceFile);
}

void VersionCheckAlertView::awakeFromNib() {
  submitBtn->layer().cornerRadius = 4;
  submitBtn->setClipsToBounds(true);
  cancelBtn->layer().cornerRadius = 4;
  cancelBtn->setClipsToBounds(true);
  cancelBtn->layer().borderWidth = 1;
  cancelBtn->layer().borderColor = ui::Color::rgb255(240, 240, 240);
  bgView->layer().cornerRadius = 4;
  bgView->setClipsToBounds(true);
  setFrame(ui::Screen::mainBounds());
  setNeedsLayout();
}

void VersionCheckAlertView::layoutSubviews() {
  if (!bgView || !contentLabel || !submitBtn || !cancelBtn) return;
  ui::Rect screen = bounds();
  bgView->setFrame(ui::Rect(std::floor((screen.width() - kBoxWidth) / 2),
                            std::floor((screen.height() - bgViewHeightConstraint) / 2), kBoxWidth,
                            bgViewHeightConstraint));
  ui::Rect content = contentLabel->frame();
  contentLabel->setFrame(ui::Rect(content.x(), content.y(), content.width(), contentHeightConstraint));
  double buttonsTop = content.y() + contentHeightConstraint + kButtonGap;
  ui::Rect cancel = cancelBtn->frame();
  cancelBtn->setFrame(ui::Rect(cancel.x(), buttonsTop, cancel.width(), cancel.height()));
  ui::Rect submit = submitBtn->frame();
  submitBtn->setFrame(ui::Rect(submitLeftConstraint, buttonsTop, submit.width(), submit.height()));
}

void VersionCheckAlertView::show(const std::string& title, const std::string& content,
                                 const std::string& submitBtnTitle, const std::optional<std::string>& cancelBtnTitle) {
  auto window = std::make_shared<ui::Window>(ui::Screen::mainBounds());
  window->setWindowLevel(ui::kWindowLevelAlert);
  window->setBackgroundColor(ui::Color::clear());
  statusLevelWindow = window;
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
  window->makeKeyAndVisible();

  setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.2));

  // A long text makes the box taller by what it needs beyond the label's height.
  double needed =
      std::floor(ViewTool::heightNSString(content, static_cast<float>(kContentWidth), contentLabel->font()) + 10);
  if (contentHeightConstraint < needed) {
    bgViewHeightConstraint += needed - contentHeightConstraint;
    contentHeightConstraint = needed;
  }

  titLabel->setText(title);
  contentLabel->setText(content);
  submitBtn->setTitle(submitBtnTitle, ui::ControlStateNormal);
  if (!cancelBtnTitle || cancelBtnTitle->empty()) {
    submitLeftConstraint = kSingleSubmitLeft;
    cancelBtn->setHidden(true);
    cancelBtn->setEnabled(false);
  } else {
    cancelBtn->setTitle(*cancelBtnTitle, ui::ControlStateNormal);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void VersionCheckAlertView::dismiss() {
  removeFromSuperview();
  if (auto* appDelegate = ui::Application::sharedApplication().delegate()) {
    if (auto appWindow = appDelegate->window()) appWindow->makeKeyAndVisible();
  }
  // The empty alert window must not stay in front (the shell prints the window on top).
  if (statusLevelWindow) {
    statusLevelWindow->setHidden(true);
    statusLevelWindow.reset();
  }
}

void VersionCheckAlertView::didTouchSubmitBtn(ui::Control*) {
  if (auto d = delegate()) d->onDidTouchSubmit();
}

void VersionCheckAlertView::didTouchCancelBtn(ui::Control*) {
  if (auto d = delegate()) d->onDidTouchCancel();
  dismiss();
}
