#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MenuModel;

// The hall-of-fame pager: the sub-entries of its menu entry are its tabs.
class MingRenTangPageViewController : public StandInController {
 public:
  MingRenTangPageViewController();
  ~MingRenTangPageViewController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);
  // The pager's delegate message: opens the side menu unless it is open already.
  void onDidFinishTransform(int64_t index);

 private:
  std::shared_ptr<MenuModel> menu_;
};
