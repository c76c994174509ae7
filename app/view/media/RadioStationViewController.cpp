#include "view/media/RadioStationViewController.h"

#include "platform/ui/NavigationController.h"

RadioStationViewController::RadioStationViewController() : StandInController("", "广播直播") {}

RadioStationViewController::~RadioStationViewController() = default;

void RadioStationViewController::setDictInfo(const Json& value) {
  dictInfo_ = value.is_object() ? value : Json::object();
  recordInput("dictInfo", dictInfo_);
}

void RadioStationViewController::setNav(ui::NavigationController* value) {
  nav_.reset();
  if (value) nav_ = std::static_pointer_cast<ui::NavigationController>(value->weak_from_this().lock());
  recordInput("nav", value != nullptr);
}
