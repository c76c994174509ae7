#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MenuModel;

// The public-service mini page: the list of its category, and the child menus of its menu id in the
// bottom bar's pop-up list.
class PubServiceMiniController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "PubServiceMiniController";

  PubServiceMiniController();
  ~PubServiceMiniController() override;

  const std::string& catId() const { return catId_; }
  void setCatId(const std::string& value);
  const std::string& menuId() const { return menuId_; }
  void setMenuId(const std::string& value);
  // A child entry chosen in the bottom bar's pop-up list goes through the dispatcher's checks.
  void onDidTouchMenuCell(const std::shared_ptr<MenuModel>& entry);

 private:
  std::string catId_;
  std::string menuId_;
};
