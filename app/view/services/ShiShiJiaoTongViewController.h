#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MenuModel;

// The real-time traffic page: its menu entry's type_value is the category of the camera categories.
class ShiShiJiaoTongViewController : public StandInController {
 public:
  ShiShiJiaoTongViewController();
  ~ShiShiJiaoTongViewController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);

 private:
  std::shared_ptr<MenuModel> menu_;
};
