#include "view/media/ZhiBoPageViewController.h"

#include "lib/DataCenter/MenuModel.h"
#include "service/StatisticsService.h"
#include "view/common/SideMenuAccess.h"
#include "view/media/RadioStationViewController.h"
#include "view/media/ZhiBoViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

std::string entryText(const Json& entry, const char* key) {
  if (!entry.is_object() || !entry.contains(key)) return {};
  const Json& v = entry[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return {};
}

}  // namespace

ZhiBoPageViewController::ZhiBoPageViewController() = default;

ZhiBoPageViewController::~ZhiBoPageViewController() = default;

void ZhiBoPageViewController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  // Only dictionaries can be tabs; anything else in the list is left out.
  subMenus_ = Json::array();
  if (value && value->sub_menu.is_array())
    for (const auto& item : value->sub_menu)
      if (item.is_object()) subMenus_.push_back(item);
  if (isViewLoaded()) setpage();
}

void ZhiBoPageViewController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setTitle(menu_ ? menu_->name.value_or("") : std::string());
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
  setpage();
}

void ZhiBoPageViewController::setpage() {
  setUnSelectTextColor(ui::Color::rgb255(118, 118, 118));
  setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  setUnSelectBgColor(ui::Color::white());
  setSelectBgColor(ui::Color::white());
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  setDataSource(this);
  setDelegate(this);
  reloadData();
}

const Json* ZhiBoPageViewController::entry(uint64_t index) const {
  return index < subMenus_.size() ? &subMenus_[index] : nullptr;
}

uint64_t ZhiBoPageViewController::numberOfTabsForViewPager(ViewPagerController&) { return subMenus_.size(); }

std::shared_ptr<ui::View> ZhiBoPageViewController::viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(15));
  label->setTextAlignment(ui::TextAlignment::Center);
  if (const Json* e = entry(index)) label->setText(entryText(*e, "name"));
  label->sizeToFit();
  return label;
}

ui::ViewControllerRef ZhiBoPageViewController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                           uint64_t index) {
  const Json* e = entry(index);
  const std::string type = e ? entryText(*e, "type") : std::string();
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
  return std::make_shared<ui::ViewController>();
}

double ZhiBoPageViewController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  if (option == ViewPagerDelegate::TabHeight) return kTabHeight;
  if (option == ViewPagerDelegate::TabWidth && !subMenus_.empty())
    return ui::Screen::mainBounds().width() / static_cast<double>(subMenus_.size());
  return value;
}

void ZhiBoPageViewController::viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) {
  const Json* e = entry(index);
  const std::string path = e ? entryText(*e, "full_path") : std::string();
  StatisticsService::sharedInstance().actionNavClick("ZhiBoPageViewController", path,
                                                     static_cast<int64_t>(foundation::now()), path);
}

void ZhiBoPageViewController::onDidFinishTransform(uint64_t) {
  auto menu = SideMenuAccess::menuController();
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}
