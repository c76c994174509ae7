#include "view/common/AlertTool.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ProgressHUD.h"

std::string AlertTool::readable(const std::string& message) {
  if (!foundation::trim(message).empty()) return message;
  foundation::log::error("AlertTool: an alert or error display was asked for without a text");
  return kEmptyMessageText;
}

std::shared_ptr<ui::AlertView> AlertTool::showMessage(const std::string& message) {
  return showMessage(message, nullptr);
}

std::shared_ptr<ui::AlertView> AlertTool::showMessage(const std::string& message,
                                                      const std::shared_ptr<ui::AlertViewDelegate>& delegate) {
  auto alert = ui::AlertView::make(kAlertTitle, readable(message), delegate, std::nullopt, {"好的"});
  // One failure, one alert: a screen whose several requests fail alike (or that asks twice) would
  // otherwise stack the same sentence over itself. An alert that waits for a choice of its own
  // (one with a delegate) is always shown.
  if (!delegate)
    for (const auto& shown : ui::AlertView::visibleAlerts())
      if (!shown->delegate() && shown->title() == alert->title() && shown->message() == alert->message() &&
          shown->buttonTitles() == alert->buttonTitles())
        return shown;
  alert->show();
  return alert;
}

std::shared_ptr<ui::AlertView> AlertTool::showMessage(const std::string& message,
                                                      const std::shared_ptr<ui::AlertViewDelegate>& delegate,
                                                      int32_t tag, const std::vector<std::string>& buttonTitles) {
  auto alert = ui::AlertView::make(kAlertTitle, readable(message), delegate, std::nullopt);
  for (const auto& title : buttonTitles) alert->addButtonWithTitle(title);
  alert->show();
  alert->setTag(tag);
  return alert;
}

bool AlertTool::canShowHUD() { return foundation::UserDefaults::standard().boolForKey(kCanShowKey); }

void AlertTool::showHUD(const std::optional<std::string>& text) {
  auto& hud = ui::ProgressHUD::shared();
  setHUDStyle(ui::ProgressHUD::StyleCustom);
  hud.setBackgroundColor(ui::Color::clear());
  hud.setForegroundColor(ui::Color::rgb255(226, 45, 30));
  if (canShowHUD()) {
    if (!text || text->empty())
      hud.show();
    else
      hud.show(*text);
  }
  // The error and success displays that follow use the light style in dark grey.
  setHUDStyle(ui::ProgressHUD::StyleLight);
  hud.setForegroundColor(ui::Color::rgb255(44, 44, 44));
}

void AlertTool::dismissHUD() { ui::ProgressHUD::shared().dismiss(); }

void AlertTool::showErrorHUD(const std::string& text) {
  if (canShowHUD()) ui::ProgressHUD::shared().showError(readable(text));
}

void AlertTool::showSuccessHUD(const std::string& text) {
  if (canShowHUD()) ui::ProgressHUD::shared().showSuccess(text);
}

void AlertTool::setHUDStyle(int style) { ui::ProgressHUD::shared().setDefaultStyle(style); }
