#pragma once

#include "platform/foundation/Json.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MenuModel;

// A pager whose tabs are the sub-entries of the side-menu entry that opened it: the live section,
// the hall of fame and the sub-menu pager share the tab strip, the statistics report and the drag
// past the first tab; a subclass decides which page a tab holds.
class MenuTabPagerController : public ViewPagerController, public ViewPagerDataSource, public WhiteTabsPagerDelegate {
 public:
  static constexpr double kTabHeight = 36;

  ~MenuTabPagerController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value);

  void viewDidLoad() override;
  void setpage();

  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) override;
  // The user dragged past the first tab: the side menu opens unless it is open already.
  void onDidFinishTransform(uint64_t index) override;

 protected:
  // `reportName` is the screen name the tab changes are reported under.
  explicit MenuTabPagerController(std::string reportName);

  // The sub-menu entry of a tab, or none past the end.
  const Json* entry(uint64_t index) const;

 private:
  std::string reportName_;
  std::shared_ptr<MenuModel> menu_;
  Json subMenus_ = Json::array();
  // The tab last reported: a tap on the tab already on show is no change and reports nothing.
  std::optional<uint64_t> reportedTab_;
};
