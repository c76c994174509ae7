#include "view/media/ZhiBoViewController.h"

#include "platform/ui/NavigationController.h"

ZhiBoViewController::ZhiBoViewController() : StandInController("", "电视直播") {}

ZhiBoViewController::~ZhiBoViewController() = default;

void ZhiBoViewController::setDictInfo(const Json& value) {
  dictInfo_ = value.is_object() ? value : Json::object();
  recordInput("dictInfo", dictInfo_);
}

void ZhiBoViewController::setNav(ui::NavigationController* value) {
  nav_.reset();
  if (value) nav_ = std::static_pointer_cast<ui::NavigationController>(value->weak_from_this().lock());
  recordInput("nav", value != nullptr);
}
