#include "view/services/ScreenPageViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"
#include "service/StatisticsService.h"
#include "view/common/JumpService.h"
#include "view/common/SideMenuAccess.h"
#include "view/news/NewsListController.h"
#include "view/services/ScreenFunnyViewController.h"
#include "view/services/ScreenSpecialViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace screen_pager {

std::string entryText(const Json& entry, const char* key) {
  if (!entry.is_object() || !entry.contains(key)) return {};
  const Json& v = entry[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return {};
}

}  // namespace screen_pager

ScreenPageViewController::TabKind ScreenPageViewController::tabKindFor(const std::string& type) {
  if (type == "menu8") return TabKind::NewsList;
  if (type == "menu12") return TabKind::CategoryGrid;
  if (type == "menu36") return TabKind::ContentList;
  return TabKind::Empty;
}

std::pair<std::string, std::string> ScreenPageViewController::splitTypeValue(const std::string& typeValue) {
  const auto parts = foundation::split(typeValue, ";;");
  return {parts.empty() ? std::string() : parts[0], parts.size() > 1 ? parts[1] : std::string()};
}

ScreenPageViewController::ScreenPageViewController() = default;

ScreenPageViewController::~ScreenPageViewController() = default;

void ScreenPageViewController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  // Only dictionaries can be tabs; anything else in the list is left out.
  subMenus_ = Json::array();
  if (value && value->sub_menu.is_array())
    for (const auto& item : value->sub_menu)
      if (item.is_object()) subMenus_.push_back(item);
  if (isViewLoaded()) {
    setTitle(menu_ ? menu_->name.value_or("") : std::string());
    setpage();
  }
}

void ScreenPageViewController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setTitle(menu_ ? menu_->name.value_or("") : std::string());
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
  setpage();
}

void ScreenPageViewController::setpage() {
  setDataSource(this);
  setDelegate(this);
  setUnSelectTextColor(ui::Color::rgb255(118, 118, 118));
  setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  setUnSelectBgColor(ui::Color::white());
  setSelectBgColor(ui::Color::white());
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  reloadData();
}

const Json* ScreenPageViewController::entry(uint64_t index) const {
  return index < subMenus_.size() ? &subMenus_[index] : nullptr;
}

uint64_t ScreenPageViewController::numberOfTabsForViewPager(ViewPagerController&) { return subMenus_.size(); }

std::shared_ptr<ui::View> ScreenPageViewController::viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(15));
  label->setTextAlignment(ui::TextAlignment::Center);
  if (const Json* e = entry(index)) label->setText(screen_pager::entryText(*e, "name"));
  label->sizeToFit();
  return label;
}

ui::ViewControllerRef ScreenPageViewController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                            uint64_t index) {
  const Json* e = entry(index);
  const Json item = e ? *e : Json::object();
  switch (tabKindFor(screen_pager::entryText(item, "type"))) {
    case TabKind::NewsList: {
      auto list = std::make_shared<NewsListController>();
      const auto [catid, slideid] = splitTypeValue(screen_pager::entryText(item, "type_value"));
      list->setCatname(screen_pager::entryText(item, "catname"));
      list->setCatid(catid);
      list->setSlideid(slideid);
      list->setDelegate(sharedAs<ScreenPageViewController>());
      return list;
    }
    case TabKind::CategoryGrid: {
      auto grid = std::make_shared<ScreenSpecialViewController>();
      grid->setDictInfo(item);
      grid->setNav(navigationController());
      return grid;
    }
    case TabKind::ContentList: {
      auto list = std::make_shared<ScreenFunnyViewController>();
      list->setDictInfo(item);
      list->setNav(navigationController());
      return list;
    }
    case TabKind::Empty: break;
  }
  return std::make_shared<ui::ViewController>();
}

double ScreenPageViewController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  if (option == ViewPagerDelegate::TabHeight) return kTabHeight;
  if (option == ViewPagerDelegate::TabWidth && !subMenus_.empty())
    return ui::Screen::mainBounds().width() / static_cast<double>(subMenus_.size());
  return value;
}

void ScreenPageViewController::viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) {
  if (reportedTab_ == index) return;
  reportedTab_ = index;
  const Json* e = entry(index);
  const std::string path = e ? screen_pager::entryText(*e, "full_path") : std::string();
  StatisticsService::sharedInstance().actionNavClick("ScreenPageViewController", path,
                                                     static_cast<int64_t>(foundation::now()), path);
}

void ScreenPageViewController::onDidFinishTransform(uint64_t) {
  auto menu = SideMenuAccess::menuController();
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}

void ScreenPageViewController::onDidTouchContent(const std::shared_ptr<ContentModel>& item) {
  if (!item) return;
  ui::ViewController* host = navigationController();
  JumpService::sharedInstance().direct(item, host ? host : this);
}
