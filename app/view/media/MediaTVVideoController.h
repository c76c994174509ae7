#pragma once

#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"

#include "platform/ui/Alert.h"

#include <cstdint>
#include <memory>
#include <string>

class LiveModel;
class ReplayModel;
class VideoView;

// The page of one TV channel: the inline player on top, playing the channel live or a replay of
// one past programme, and under it the tabs "详情", "评论" and, for a live channel with a schedule,
// "回放", which opens the channel's schedule instead of a page. Opened with a channel record, a
// replay, or the channel's ids (fetched at every appearance). The player is made anew at every
// appearance and stopped when the page goes out of view.
class MediaTVVideoController : public ViewPagerController,
                               public ViewPagerDataSource,
                               public WhiteTabsPagerDelegate,
                               public ui::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MediaTVVideoController";
  static constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
  static constexpr const char* kMobilePrompt = "是否在非wifi环境下观看视频？";
  static constexpr const char* kNoScheduleText = "暂无回放节目单";
  static constexpr int32_t kPromptTag = 101;

  MediaTVVideoController();
  ~MediaTVVideoController() override;

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value) { catid_ = value; }
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& value) { contentid_ = value; }
  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  // The channel to play live, when the page is opened from a channel list.
  void setLiveModel(const std::shared_ptr<LiveModel>& value) { liveModel_ = value; }
  const std::shared_ptr<ReplayModel>& replayModel() const { return replayModel_; }
  // The past programme to replay, when the page is opened from a schedule.
  void setReplayModel(const std::shared_ptr<ReplayModel>& value) { replayModel_ = value; }
  bool isLiveJump() const { return isLiveJump_; }
  void setIsLiveJump(bool value) { isLiveJump_ = value; }
  bool isSSJT() const { return isSSJT_; }
  // A traffic camera's stream: two tabs and no play button.
  void setIsSSJT(bool value) { isSSJT_ = value; }

  // The interface file's video area (held weakly, as the view tree owns it).
  ui::View* videoCollectionView() const { return videoCollectionView_.lock().get(); }
  void setVideoCollectionView(const std::shared_ptr<ui::View>& v) { videoCollectionView_ = v; }
  // The player of this appearance; none while the page is out of view.
  VideoView* videoView() const { return videoView_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Stops the player and leaves the page.
  void back();
  void backBtnPre(ui::Control* sender) override;

  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  // Every tab but the schedule (index 2), which opens the schedule (or says there is none).
  bool isCanActiveTab(uint64_t index) override;

  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) override;

 private:
  void setupViewPage();
  void setupViedoPlayView();
  void fetchChannel();
  void showChannelFailure(const std::string& sentence, bool refused);
  void showMobilePrompt(bool fetched);
  void stopPlayer();
  bool onMobileData() const;

  std::string catid_;
  std::string contentid_;
  bool isLiveJump_ = false;
  bool isSSJT_ = false;
  std::shared_ptr<LiveModel> liveModel_;
  std::shared_ptr<ReplayModel> replayModel_;
  std::weak_ptr<ui::View> videoCollectionView_;
  std::shared_ptr<VideoView> videoView_;
  // The channel this appearance has started live (a refetch of it keeps playing).
  std::string playingChannelId_;
};
