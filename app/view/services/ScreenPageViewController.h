#pragma once

#include "platform/foundation/Json.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"
#include "view/news/NewsListControllerDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class ContentModel;
class MenuModel;

// The sub-menu pager: one tab per sub-menu entry of its menu entry, each a news channel list
// ("menu8"), a grid of child categories ("menu12"), a list of content items ("menu36") or, for
// any other type, an empty page.
class ScreenPageViewController : public ViewPagerController,
                                 public ViewPagerDataSource,
                                 public WhiteTabsPagerDelegate,
                                 public NewsListControllerDelegate {
 public:
  static constexpr double kTabHeight = 36;

  enum class TabKind { NewsList, CategoryGrid, ContentList, Empty };
  // The page a tab of the given type holds.
  static TabKind tabKindFor(const std::string& type);
  // A news tab's "type_value": the channel's category id and the slide category id joined by
  // ";;" (the slide id empty when there is none).
  static std::pair<std::string, std::string> splitTypeValue(const std::string& typeValue);

  ScreenPageViewController();
  ~ScreenPageViewController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);
  // The sub-menu entries that became tabs: the dictionaries of `sub_menu`, in order.
  const Json& subMenus() const { return subMenus_; }

  void viewDidLoad() override;
  void setpage();

  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) override;
  // The user dragged past the first tab: the side menu opens unless it is open already.
  void onDidFinishTransform(uint64_t index) override;
  // NewsListControllerDelegate: a news row or slide opens on the pager's navigation controller,
  // the list having none of its own.
  void onDidTouchContent(const std::shared_ptr<ContentModel>& item) override;

 private:
  const Json* entry(uint64_t index) const;

  std::shared_ptr<MenuModel> menu_;
  Json subMenus_ = Json::array();
  // The tab last reported: a tap on the tab already on show is no change and reports nothing.
  std::optional<uint64_t> reportedTab_;
};
