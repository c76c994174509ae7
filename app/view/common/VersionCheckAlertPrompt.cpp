/*
 * Connects the update alert with VersionCheckService: show goes on to the alert, and the alert's
 * button events come back here as to its delegate. Each event locks the weak service reference and
 * is dropped if the service has gone.
 */
#include "view/common/VersionCheckAlertPrompt.h"

#include "platform/ui/Application.h"

std::shared_ptr<VersionCheckPrompt> VersionCheckAlertPrompt::create(std::weak_ptr<VersionCheckService> service) {
  auto alert = VersionCheckAlertView::loadFromNib();
  if (!alert) return nullptr;
  std::shared_ptr<VersionCheckAlertPrompt> prompt(new VersionCheckAlertPrompt(std::move(alert), std::move(service)));
  // Done after construction, because no shared pointer to the prompt exists inside its
  // constructor.
  prompt->alert_->setDelegate(prompt);
  return prompt;
}

void VersionCheckAlertPrompt::show(const std::string& title, const std::string& desc, const std::string& submitTitle,
                                   const std::optional<std::string>& cancelTitle) {
  alert_->show(title, desc, submitTitle, cancelTitle);
}

void VersionCheckAlertPrompt::openStorePage(const std::string& url) {
  ui::Application::sharedApplication().openURL(url);
}

void VersionCheckAlertPrompt::onDidTouchSubmit() {
  if (auto service = service_.lock()) service->onDidTouchSubmit();
}

void VersionCheckAlertPrompt::onDidTouchCancel() {
  if (auto service = service_.lock()) service->onDidTouchCancel();
}
