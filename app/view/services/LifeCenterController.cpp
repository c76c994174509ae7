#include "view/services/LifeCenterController.h"

#include "lib/DataCenter/MenuModel.h"

LifeCenterController::LifeCenterController(const std::shared_ptr<MenuModel>& menu)
    : StandInController("", "生活", Chrome::SideMenuRoot) {
  setMenu(menu);
}

LifeCenterController::~LifeCenterController() = default;

void LifeCenterController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  recordInput("menu", describe(value));
  if (value && value->name && !value->name->empty()) setTitle(*value->name);
}
