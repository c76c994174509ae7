#pragma once

#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"
#include "view/media/AudieoPlayBillListDelegate.h"

#include <cstdint>
#include <memory>

class LiveModel;

// The replay schedule of one radio station ("回放节目单"): one tab per schedule day of the station
// record, each the day's programmes. A past programme opens the radio page on its replay, the one
// on air opens it live. The pager opens on the station's today. A station without schedule days
// shows a page without tabs.
class AudieoPlayBillViewController : public ViewPagerController,
                                     public ViewPagerDataSource,
                                     public WhiteTabsPagerDelegate,
                                     public AudieoPlayBillListDelegate {
 public:
  static constexpr const char* kTitle = "回放节目单";
  static constexpr double kTabHeight = 44;

  AudieoPlayBillViewController();
  ~AudieoPlayBillViewController() override;

  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setLiveModel(const std::shared_ptr<LiveModel>& value) { liveModel_ = value; }
  // The day of the tab on show.
  int64_t selectCounts() const { return selectCounts_; }

  void viewDidLoad() override;
  void setpage();

  // AudieoPlayBillListDelegate
  void onDidTouchFMPlayLive(const Json& programme, int64_t row) override;
  void onDidTouchFMPlayLiving() override;

  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) override;

 private:
  // The tab of the station's today, where the list opens.
  int64_t todaysTab() const;

  std::shared_ptr<LiveModel> liveModel_;
  int64_t selectCounts_ = 0;
};
