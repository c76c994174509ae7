#include "view/services/MingRenTangPageViewController.h"

#include "lib/DataCenter/MenuModel.h"
#include "service/StatisticsService.h"
#include "view/common/SideMenuAccess.h"
#include "view/services/MingRenTangViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace fame_pager {

std::string entryText(const Json& entry, const char* key) {
  if (!entry.is_object() || !entry.contains(key)) return {};
  const Json& v = entry[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return {};
}

}  // namespace fame_pager

MingRenTangPageViewController::MingRenTangPageViewController() = default;

MingRenTangPageViewController::~MingRenTangPageViewController() = default;

void MingRenTangPageViewController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  // Only dictionaries can be tabs; anything else in the list is left out.
  subMenus_ = Json::array();
  if (value && value->sub_menu.is_array())
    for (const auto& item : value->sub_menu)
      if (item.is_object()) subMenus_.push_back(item);
  if (isViewLoaded()) setpage();
}

void MingRenTangPageViewController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setTitle(menu_ ? menu_->name.value_or("") : std::string());
  setpage();
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
}

void MingRenTangPageViewController::setpage() {
  setDataSource(this);
  setDelegate(this);
  setUnSelectTextColor(ui::Color::rgb255(118, 118, 118));
  setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  setUnSelectBgColor(ui::Color::white());
  setSelectBgColor(ui::Color::white());
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  reloadData();
}

const Json* MingRenTangPageViewController::entry(uint64_t index) const {
  return index < subMenus_.size() ? &subMenus_[index] : nullptr;
}

uint64_t MingRenTangPageViewController::numberOfTabsForViewPager(ViewPagerController&) { return subMenus_.size(); }

std::shared_ptr<ui::View> MingRenTangPageViewController::viewPagerViewForTabAtIndex(ViewPagerController&,
                                                                                    uint64_t index) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(15));
  label->setTextAlignment(ui::TextAlignment::Center);
  if (const Json* e = entry(index)) label->setText(fame_pager::entryText(*e, "name"));
  label->sizeToFit();
  return label;
}

ui::ViewControllerRef MingRenTangPageViewController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                                 uint64_t index) {
  auto list = std::make_shared<MingRenTangViewController>();
  const Json* e = entry(index);
  list->setDictInfo(e ? *e : Json::object());
  list->setNav(navigationController());
  return list;
}

double MingRenTangPageViewController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  if (option == ViewPagerDelegate::TabHeight) return kTabHeight;
  if (option == ViewPagerDelegate::TabWidth && !subMenus_.empty())
    return ui::Screen::mainBounds().width() / static_cast<double>(subMenus_.size());
  return value;
}

void MingRenTangPageViewController::viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) {
  const Json* e = entry(index);
  const std::string path = e ? fame_pager::entryText(*e, "full_path") : std::string();
  StatisticsService::sharedInstance().actionNavClick("MingRenTangPageViewController", path,
                                                     static_cast<int64_t>(foundation::now()), path);
}

void MingRenTangPageViewController::onDidFinishTransform(uint64_t) {
  auto menu = SideMenuAccess::menuController();
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}
