#pragma once

#include "lib/DataCenter/models/media/PlaybillModel.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"
#include "view/media/MediaPlaybillListDelegate.h"

#include <memory>
#include <string>
#include <vector>

class LiveModel;
class ResponseModel;

// The programme schedule of one TV channel ("回放节目单"): one tab per broadcast day (the last day
// first on show), each a list of the day's programmes. A past programme opens the channel's page
// on a time-shifted replay of it; the running one goes back to live playback (back to the channel's
// page when the schedule was opened from it).
class MediaPlaybillController : public ViewPagerController,
                                public ViewPagerDataSource,
                                public WhiteTabsPagerDelegate,
                                public MediaPlaybillListDelegate {
 public:
  static constexpr const char* kTitle = "回放节目单";
  static constexpr const char* kPlaybillAction = "mob.php?m=mobile&c=norviplay&a=playbill&_version=v2";
  static constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";

  MediaPlaybillController();
  ~MediaPlaybillController() override;

  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setLiveModel(const std::shared_ptr<LiveModel>& value) { liveModel_ = value; }
  bool isLiveToBill() const { return isLiveToBill_; }
  // Opened from the channel's own live TV page.
  void setIsLiveToBill(bool value) { isLiveToBill_ = value; }
  const std::vector<std::shared_ptr<PlaybillModel>>& playbills() const { return playbills_; }
  // The day of the selected tab.
  const std::shared_ptr<PlaybillModel>& playbillModel() const { return playbillModel_; }

  void viewDidLoad() override;

  // MediaPlaybillListDelegate
  void onDidTouchPlaybill(const std::shared_ptr<BillcontentModel>& programme) override;
  void onDidTouchPlayLive(const std::shared_ptr<BillcontentModel>& programme) override;

  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) override;

 private:
  void fetchPlaybill();
  void showPlaybill(const ResponseModel& response);

  std::shared_ptr<LiveModel> liveModel_;
  bool isLiveToBill_ = false;
  std::vector<std::shared_ptr<PlaybillModel>> playbills_;
  std::string playbillid_;
  std::shared_ptr<PlaybillModel> playbillModel_;
};
