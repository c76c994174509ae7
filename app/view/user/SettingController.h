#pragma once

#include "view/common/BaseViewController.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

// Settings: the space the cached pictures take, with the button that clears them, and the switch
// that keeps pictures from loading over mobile data.
class SettingController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "SettingController";
  static constexpr const char* kTitle = "设置";
  static constexpr const char* kWwanKey = "isNotCanWWANLoadImage";
  static constexpr const char* kClearedText = "清除成功";

  // The cache label's text for a byte total: "%.1fKB" up to 1 MiB, "%.1fM" above.
  static std::string cacheSizeText(int64_t bytes);
  // The cached pictures of a folder: its direct entries named "*.jpg" or "*.png" (that case only).
  static bool isCachedPicture(const std::string& fileName);
  // Their total size in bytes; 0 when the folder cannot be listed.
  static int64_t cachedPictureBytes(const std::string& folder);

  SettingController() : BaseViewController(kInterfaceFile) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadCache();
  void clearCache(ui::Control* sender);
  void valueChange(ui::Control* sender);

  std::shared_ptr<ui::Label> cacheLabel;
  std::shared_ptr<ui::Switch> switchControl;
};
