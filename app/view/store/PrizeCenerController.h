#pragma once

#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"
#include "view/store/PrizeListDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

// The user's prizes "我的奖品": the exchange records ("已确定") and the won items ("未确定"), one
// list each. A row opens its store item, a won item's claim button the claim form. Its openers
// create it plainly and set nothing.
class PrizeCenerController : public ViewPagerController,
                             public ViewPagerDataSource,
                             public WhiteTabsPagerDelegate,
                             public PrizeListDelegate {
 public:
  static constexpr const char* kName = "PrizeCenerController";
  // The centre has no interface file; openers that make screens by name find it under its name.
  static constexpr const char* kInterfaceFile = kName;

  PrizeCenerController() = default;
  ~PrizeCenerController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  uint64_t numberOfTabsForViewPager(ViewPagerController&) override { return 2; }
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;

  void onDidTouchCellItem(const std::string& faId) override;
  void onDidTouchReceive(const std::shared_ptr<PrizeModel>& prize) override;
};
