/*
 * Turns each sub-menu entry into the page its tab shows. The entry's type picks the page, and the
 * entry or parts of it are handed over before the page is returned. Grid and content pages also
 * get this pager's navigation controller and open things themselves, while the news list reports
 * touches back here as its delegate.
 */
#include "view/services/ScreenPageViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/common/JumpDispatcher.h"
#include "view/news/NewsListController.h"
#include "view/services/ScreenFunnyViewController.h"
#include "view/services/ScreenSpecialViewController.h"

#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"

ScreenPageViewController::TabKind ScreenPageViewController::tabKindFor(const std::string& type) {
  if (type == "menu8") return TabKind::NewsList;
  if (type == "menu12") return TabKind::CategoryGrid;
  if (type == "menu36") return TabKind::ContentList;
  return TabKind::Empty;
}

// "12;;34" gives {"12", "34"} and "12" gives {"12", ""}; parts after the second are dropped. A
// missing separator therefore means an empty slide id, not an error.
std::pair<std::string, std::string> ScreenPageViewController::splitTypeValue(const std::string& typeValue) {
  const auto parts = foundation::split(typeValue, ";;");
  return {parts.empty() ? std::string() : parts[0], parts.size() > 1 ? parts[1] : std::string()};
}

ScreenPageViewController::ScreenPageViewController() : MenuTabPagerController("ScreenPageViewController") {}

ScreenPageViewController::~ScreenPageViewController() = default;

ui::ViewControllerRef ScreenPageViewController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                            uint64_t index) {
  // An index without an entry is read as an empty object, so the null pointer is not dereferenced
  // below.
  const Json* e = entry(index);
  const Json item = e ? *e : Json::object();
  switch (tabKindFor(foundation::jsonString(item, "type"))) {
    case TabKind::NewsList: {
      auto list = std::make_shared<NewsListController>();
      const auto [catid, slideid] = splitTypeValue(foundation::jsonString(item, "type_value"));
      list->setCatname(foundation::jsonString(item, "catname"));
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
  // White like every other page: the pager's grey behind an empty page reads as a load that failed.
  auto empty = std::make_shared<ui::ViewController>();
  empty->view()->setBackgroundColor(ui::Color::white());
  return empty;
}

void ScreenPageViewController::onDidTouchContent(const std::shared_ptr<ContentModel>& item) {
  if (!item) return;
  // Without a navigation controller the pager itself is the host, so the dispatcher still gets a
  // non-null one.
  ui::ViewController* host = navigationController();
  JumpDispatcher::shared().direct(item, host ? host : this);
}
