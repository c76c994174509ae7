/*
 * Gives each tab its own list page, set up with the tab's menu entry and with this pager's
 * navigation controller, so that people open over the whole pager.
 */
#include "view/services/MingRenTangPageViewController.h"

#include "view/services/MingRenTangViewController.h"

#include "platform/ui/NavigationController.h"

MingRenTangPageViewController::MingRenTangPageViewController()
    : MenuTabPagerController("MingRenTangPageViewController") {}

MingRenTangPageViewController::~MingRenTangPageViewController() = default;

ui::ViewControllerRef MingRenTangPageViewController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                                 uint64_t index) {
  auto list = std::make_shared<MingRenTangViewController>();
  const Json* e = entry(index);
  // An index without an entry still gets a page, whose entry is an empty object.
  list->setDictInfo(e ? *e : Json::object());
  list->setNav(navigationController());
  return list;
}
