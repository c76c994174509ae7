/*
 * Shows an update message in a window of its own at alert level. The builder registered at the end
 * makes the panel, and awakeFromNib fits the view to the screen. Then show opens the window,
 * adapts the stored heights and button position to the texts, and has layoutSubviews turn them
 * into frames. Button taps go to the delegate, and dismiss takes the window away and makes the
 * app's own window key again.
 */
#include "view/common/VersionCheckAlertView.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/AlertPanel.h"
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
  // The heights add up: the content ends at 46 + 60 = 106, the gap of 15 puts the buttons at 121,
  // and they end at 156, which leaves 14 in the 170-point box.
  buildAlertPanel(*view,
                  {ui::Rect(20, 199, kBoxWidth, 170), ui::Rect(10, 15, VersionCheckAlertView::kContentWidth, 21),
                   ui::Rect(10, kContentTop, VersionCheckAlertView::kContentWidth, 60),
                   ui::Rect(20, 121, kButtonWidth, kButtonHeight), ui::Rect(150, 121, kButtonWidth, kButtonHeight)},
                  "关闭", "更新");
  view->titLabel->setText("版本更新");
  view->submitBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  return {view};
}

}  // namespace

std::shared_ptr<VersionCheckAlertView> VersionCheckAlertView::loadFromNib() {
  return ui::Nib::loadFirst<VersionCheckAlertView>(kInterfaceFile);
}

void VersionCheckAlertView::awakeFromNib() {
  roundAlertPanel(*bgView, *submitBtn, *cancelBtn);
  setFrame(ui::Screen::mainBounds());
  setNeedsLayout();
}

void VersionCheckAlertView::layoutSubviews() {
  if (!bgView || !contentLabel || !submitBtn || !cancelBtn) return;
  ui::Rect screen = bounds();
  // Rounding down keeps the box on whole points: on a screen 375 wide the left edge is 47, not
  // 47.5.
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
  // VersionCheckAlertPrompt::isShowing reads this member, so it must stay set while the alert is
  // up and be cleared by dismiss.
  statusLevelWindow = window;
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
  window->makeKeyAndVisible();

  setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.2));

  // A long text makes the box taller by what it needs beyond the label's height.
  double needed =
      std::floor(ViewTool::heightNSString(content, static_cast<float>(kContentWidth), contentLabel->font()) + 10);
  // The box grows by as much as the label, so the space under the buttons stays the same. With a
  // label height of 60 and 100 needed, both gain 40 and the buttons move down by 40. A shorter
  // text leaves the heights as they are.
  if (contentHeightConstraint < needed) {
    bgViewHeightConstraint += needed - contentHeightConstraint;
    contentHeightConstraint = needed;
  }

  titLabel->setText(title);
  contentLabel->setText(content);
  submitBtn->setTitle(submitBtnTitle, ui::ControlStateNormal);
  // An empty cancel title counts as none, and the update button then moves to its single-button
  // position.
  if (!cancelBtnTitle || cancelBtnTitle->empty()) {
    submitLeftConstraint = kSingleSubmitLeft;
    cancelBtn->setHidden(true);
    cancelBtn->setEnabled(false);
  } else {
    cancelBtn->setTitle(*cancelBtnTitle, ui::ControlStateNormal);
  }
  setNeedsLayout();
  // Runs the layout now, so the new heights and button position do not wait for the next pass.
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

// Leaves the alert up; closing it after this tap is up to the delegate.
void VersionCheckAlertView::didTouchSubmitBtn(ui::Control*) {
  if (auto d = delegate()) d->onDidTouchSubmit();
}

void VersionCheckAlertView::didTouchCancelBtn(ui::Control*) {
  // The delegate hears of the tap before the window goes, so isShowing is still true during the
  // call unless the delegate dismisses the alert itself.
  if (auto d = delegate()) d->onDidTouchCancel();
  dismiss();
}

TVAPP_INTERFACE_REGISTRATIONS(VersionCheckAlertView) {
  ui::Nib::registerBuilder(VersionCheckAlertView::kInterfaceFile, buildVersionCheckAlertView);
}
