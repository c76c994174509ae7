#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MenuModel;

// The life page: the sub-entries of its menu entry feed its top icon grid.
class LifeCenterController : public StandInController {
 public:
  explicit LifeCenterController(const std::shared_ptr<MenuModel>& menu);
  static std::shared_ptr<LifeCenterController> initWith(const std::shared_ptr<MenuModel>& menu) {
    return std::make_shared<LifeCenterController>(menu);
  }
  ~LifeCenterController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);

 private:
  std::shared_ptr<MenuModel> menu_;
};
