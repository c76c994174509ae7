#pragma once

#include "platform/ui/Alert.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Message alerts titled "温馨提示" and the shared progress HUD. The HUD shows only while the
// user-defaults flag isCanShowOtherWindow is YES (the start-up advert clears it while it is up);
// message alerts always show, and never with an empty message.
class AlertTool {
 public:
  static constexpr const char* kAlertTitle = "温馨提示";
  static constexpr const char* kCanShowKey = "isCanShowOtherWindow";
  // Shown in place of an empty message or error text: a failure that says nothing leaves the user
  // guessing.
  static constexpr const char* kEmptyMessageText = "操作未能完成，请稍后再试";
  // "拍照" on a machine without a camera: the person is told at once rather than left with a tap
  // that does nothing (a desktop often has no camera at all).
  static constexpr const char* kNoCameraText = "请检查相机权限设置后重新尝试";

  static std::shared_ptr<ui::AlertView> showMessage(const std::string& message);
  static std::shared_ptr<ui::AlertView> showMessage(const std::string& message,
                                                    const std::shared_ptr<ui::AlertViewDelegate>& delegate);
  // No cancel button: the first title is button 0. The tag is set once the alert shows.
  static std::shared_ptr<ui::AlertView> showMessage(const std::string& message,
                                                    const std::shared_ptr<ui::AlertViewDelegate>& delegate, int32_t tag,
                                                    const std::vector<std::string>& buttonTitles);

  static void showHUD(const std::optional<std::string>& text);
  static void dismissHUD();
  static void showErrorHUD(const std::string& text);
  static void showSuccessHUD(const std::string& text);
  static void setHUDStyle(int style);

 private:
  static bool canShowHUD();
  static std::string readable(const std::string& message);
};
