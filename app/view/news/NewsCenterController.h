#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MenuModel;

// The news home with its channel pager: the first ";" piece of its menu entry's type_value is the
// parent category of its channels, the entry's name its title; a recommendation page appends no
// guess-you-like channel.
class NewsCenterController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "NewsCenterController";

  NewsCenterController();
  ~NewsCenterController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);
  bool isRecommend() const { return isRecommend_; }
  void setIsRecommend(bool value);
  // The pager's delegate message: opens the side menu unless it is open already.
  void onDidFinishTransform(int64_t index);

 private:
  std::shared_ptr<MenuModel> menu_;
  bool isRecommend_ = false;
};
