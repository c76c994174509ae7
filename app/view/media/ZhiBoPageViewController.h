#pragma once

#include "platform/foundation/Json.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class MenuModel;

// The live section: a pager whose tabs are the sub-entries of the side-menu entry that opened it,
// a television channel list ("menu9") or the radio station list ("menu28") each.
class ZhiBoPageViewController : public ViewPagerController, public ViewPagerDataSource, public WhiteTabsPagerDelegate {
 public:
  static constexpr double kTabHeight = 36;

  ZhiBoPageViewController();
  ~ZhiBoPageViewController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);

  void viewDidLoad() override;
  void setpage();

  // The sub-menu entries that became tabs: the dictionaries of `sub_menu`, in order.
  const Json& subMenus() const { return subMenus_; }

  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) override;
  // The user dragged past the first tab: the side menu opens.
  void onDidFinishTransform(uint64_t index) override;

 private:
  const Json* entry(uint64_t index) const;

  std::shared_ptr<MenuModel> menu_;
  Json subMenus_ = Json::array();
};
