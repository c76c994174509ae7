/*
 * Picks the page behind each tab of the live section from the `type` of the tab's menu entry, and
 * gives that page the entry and the pager's navigation controller to push on.
 */
#include "view/media/ZhiBoPageViewController.h"

#include "view/media/RadioStationViewController.h"
#include "view/media/ZhiBoViewController.h"

#include "platform/ui/NavigationController.h"

ZhiBoPageViewController::ZhiBoPageViewController() : MenuTabPagerController("ZhiBoPageViewController") {}

ZhiBoPageViewController::~ZhiBoPageViewController() = default;

ui::ViewControllerRef ZhiBoPageViewController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                           uint64_t index) {
  // A null entry leaves the type empty, which matches neither branch, so `*e` is dereferenced
  // below only when it exists.
  const Json* e = entry(index);
  const std::string type = e ? foundation::jsonString(*e, "type") : std::string();
  if (type == "menu9") {
    auto list = std::make_shared<ZhiBoViewController>();
    list->setDictInfo(*e);
    list->setNav(navigationController());
    return list;
  }
  if (type == "menu28") {
    auto list = std::make_shared<RadioStationViewController>();
    list->setNav(navigationController());
    list->setDictInfo(*e);
    return list;
  }
  // An entry of another type gets a blank page, so the pager still has a controller to show.
  return std::make_shared<ui::ViewController>();
}
