#include "view/services/ShiShiJiaoTongViewController.h"

#include "lib/DataCenter/MenuModel.h"

ShiShiJiaoTongViewController::ShiShiJiaoTongViewController()
    : StandInController("", "实时路况", Chrome::SideMenuRoot) {}

ShiShiJiaoTongViewController::~ShiShiJiaoTongViewController() = default;

void ShiShiJiaoTongViewController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  recordInput("menu", describe(value));
  if (value && value->name && !value->name->empty()) setTitle(*value->name);
}
