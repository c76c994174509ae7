#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MenuModel;

// The county page: the sub-entries of its menu entry are the county tiles. Each time it appears it
// clears the chosen site.
class CountyController : public StandInController {
 public:
  CountyController();
  ~CountyController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);
  void viewWillAppear(bool animated) override;

 private:
  std::shared_ptr<MenuModel> menu_;
};
