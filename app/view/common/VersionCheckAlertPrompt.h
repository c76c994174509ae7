#pragma once

#include "lib/DataCenter/VersionCheckService.h"
#include "view/common/VersionCheckAlertView.h"
#include "view/common/VersionCheckAlertViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

// The update check's prompt on screen: the update alert (VersionCheckAlertView), whose buttons go
// back to the service.
class VersionCheckAlertPrompt : public VersionCheckPrompt,
                                public VersionCheckAlertViewDelegate,
                                public std::enable_shared_from_this<VersionCheckAlertPrompt> {
 public:
  // The prompt of a service; null when the alert cannot be loaded.
  static std::shared_ptr<VersionCheckPrompt> create(std::weak_ptr<VersionCheckService> service);

  void show(const std::string& title, const std::string& desc, const std::string& submitTitle,
            const std::optional<std::string>& cancelTitle) override;
  bool isShowing() const override { return alert_->statusLevelWindow != nullptr; }
  void dismiss() override { alert_->dismiss(); }
  void openStorePage(const std::string& url) override;

  void onDidTouchSubmit() override;
  void onDidTouchCancel() override;

  std::shared_ptr<VersionCheckAlertView> versionCheckAlertView() const { return alert_; }

 private:
  VersionCheckAlertPrompt(std::shared_ptr<VersionCheckAlertView> alert, std::weak_ptr<VersionCheckService> service)
      : alert_(std::move(alert)), service_(std::move(service)) {}

  std::shared_ptr<VersionCheckAlertView> alert_;
  // The service owns its prompt.
  std::weak_ptr<VersionCheckService> service_;
};
