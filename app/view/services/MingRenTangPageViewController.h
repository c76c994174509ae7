#pragma once

#include "platform/foundation/Json.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class MenuModel;

// The hall of fame: one tab per sub-menu entry of its menu entry, each a paged list of people.
class MingRenTangPageViewController : public ViewPagerController,
                                      public ViewPagerDataSource,
                                      public WhiteTabsPagerDelegate {
 public:
  static constexpr double kTabHeight = 36;

  MingRenTangPageViewController();
  ~MingRenTangPageViewController() override;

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

 private:
  const Json* entry(uint64_t index) const;

  std::shared_ptr<MenuModel> menu_;
  Json subMenus_ = Json::array();
};
