#include "view/services/CountyController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/MenuModel.h"

CountyController::CountyController() : StandInController("", "区县", Chrome::SideMenuRoot) {}

CountyController::~CountyController() = default;

void CountyController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  recordInput("menu", describe(value));
  if (value && value->name && !value->name->empty()) setTitle(*value->name);
}

void CountyController::viewWillAppear(bool animated) {
  StandInController::viewWillAppear(animated);
  ConfigService::sharedInstance().setSite(std::nullopt);
}
