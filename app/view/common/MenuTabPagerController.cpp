/*
 * Turns a menu entry's sub-entries into pager tabs and reports the changes between them. setMenu()
 * copies the usable sub-entries into subMenus_, and the data source and delegate methods answer
 * from that copy, so a tab index counts the kept entries and not those of the original list.
 * setMenu() may come before or after the view loads; both ways end in setpage().
 */
#include "view/common/MenuTabPagerController.h"

#include "lib/DataCenter/MenuModel.h"
#include "service/StatisticsService.h"
#include "view/common/SideMenuAccess.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <utility>

MenuTabPagerController::MenuTabPagerController(std::string reportName) : reportName_(std::move(reportName)) {}

MenuTabPagerController::~MenuTabPagerController() = default;

void MenuTabPagerController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  // Only dictionaries can be tabs; anything else in the list is left out.
  subMenus_ = Json::array();
  if (value && value->sub_menu.is_array())
    for (const auto& item : value->sub_menu)
      if (item.is_object()) subMenus_.push_back(item);
  // Before the view has loaded the entry is only stored, and viewDidLoad() sets the title and tabs
  // from it later.
  if (isViewLoaded()) {
    setTitle(menu_ ? menu_->name.value_or("") : std::string());
    setpage();
  }
}

void MenuTabPagerController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setTitle(menu_ ? menu_->name.value_or("") : std::string());
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
  setpage();
}

void MenuTabPagerController::setpage() {
  // The pager serves as its own data source and delegate, and takes both roles before the reload.
  useHouseTabs(this, this);
  reloadData();
}

const Json* MenuTabPagerController::entry(uint64_t index) const {
  // The pointer leads into subMenus_, so it holds only until setMenu() rebuilds the list.
  return index < subMenus_.size() ? &subMenus_[index] : nullptr;
}

uint64_t MenuTabPagerController::numberOfTabsForViewPager(ViewPagerController&) { return subMenus_.size(); }

std::shared_ptr<ui::View> MenuTabPagerController::viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) {
  const Json* e = entry(index);
  return titleTab(e ? foundation::jsonString(*e, "name") : std::string());
}

double MenuTabPagerController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  if (option == ViewPagerDelegate::TabHeight) return kTabHeight;
  // The tabs share the screen's width equally: four tabs on a width of 320 get 80 each. Without
  // tabs the value passed in stands, which also avoids a division by zero.
  if (option == ViewPagerDelegate::TabWidth && !subMenus_.empty())
    return ui::Screen::mainBounds().width() / static_cast<double>(subMenus_.size());
  return value;
}

void MenuTabPagerController::viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) {
  if (reportedTab_ == index) return;
  reportedTab_ = index;
  const Json* e = entry(index);
  const std::string path = e ? foundation::jsonString(*e, "full_path") : std::string();
  StatisticsService::sharedInstance().actionNavClick(reportName_, path, static_cast<int64_t>(foundation::now()), path);
}

void MenuTabPagerController::onDidFinishTransform(uint64_t) {
  auto menu = SideMenuAccess::menuController();
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}
