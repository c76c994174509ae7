#pragma once

#include "view/common/ContentEntry.h"
#include "view/common/SearchDelegate.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"
#include "view/media/MediaEpisodeController.h"
#include "view/media/VideoDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Alert.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CommentController;
class ContentModel;
class MediaContentInfoController;
class SearchRelatonController;
class VideoView;

// The on-demand video page: the item of its category and content ids plays in the inline player
// on top, under three tabs: "剧集", "详情", "评论" for a series, else "详情", "相关", "评论". Each
// appearance silences the background audio, makes a new player and fetches the item again
// (asking first over mobile data); each departure stores where a signed-in viewer stopped, so a
// later visit resumes there. A related item with a video plays in place; any other opens as the
// jump dispatcher opens it.
class MediaContentVideoController : public ViewPagerController,
                                    public ContentEntry,
                                    public ViewPagerDataSource,
                                    public WhiteTabsPagerDelegate,
                                    public SearchDelegate,
                                    public MediaEpisodeDelegate,
                                    public VideoDelegate,
                                    public ui::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MediaContentVideoController";
  static constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
  static constexpr const char* kBookmarkAction = "mob.php?m=mobile&c=member&a=addbookmark&_version=v2";
  static constexpr const char* kMobilePrompt = "是否在非wifi环境下观看视频？";
  static constexpr int32_t kPromptTag = 101;
  static constexpr int32_t kRelatedOrder = 3;

  MediaContentVideoController();
  ~MediaContentVideoController() override;

  int64_t nowTime() const { return nowTime_; }
  void setNowTime(int64_t value) { nowTime_ = value; }

  // The tab titles of an item with and without episodes.
  static std::vector<std::string> tabTitles(bool hasEpisodes);
  // The resume bookmark of a position: whole seconds, as a number.
  static Json bookmark(const std::string& catid, const std::string& contentid, double position);

  // The interface file's video area (held weakly, as the view tree owns it).
  // A retry of the failure state asks for the item again.
  void loadData() override { fetchContent(); }
  ui::View* videoCollectionView() const { return videoCollectionView_.lock().get(); }
  void setVideoCollectionView(const std::shared_ptr<ui::View>& v) { videoCollectionView_ = v; }
  // The player of this appearance; none while the page is out of view.
  VideoView* videoView() const { return videoView_.get(); }
  const std::shared_ptr<ContentModel>& contentEntity() const { return contentEntity_; }
  // The tab pages built since the last reload (none before).
  MediaEpisodeController* episodeTab() const { return episodes_.lock().get(); }
  MediaContentInfoController* infoTab() const { return info_.lock().get(); }
  SearchRelatonController* relatedTab() const { return related_.lock().get(); }
  CommentController* commentTab() const { return comments_.lock().get(); }

  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The back button, and declining playback over mobile data.
  void back();
  void backBtnPre(ui::Control* sender) override;

  // Episodes.
  void onManualTouchEpisode(int64_t index) override;
  void onDidPlaySeries(int index) override;
  // A related item.
  void onDidTouchSearchContent(const std::shared_ptr<ContentModel>& item) override;

  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;

  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) override;

 private:
  void setupViewPage();
  void setupVideoPlayView();
  void fetchContent();
  void showContent(const std::shared_ptr<ContentModel>& item);
  void showItemFailure(const std::string& sentence);
  void recordContentView(const ContentModel& item);
  void stopPlayer();
  bool hasEpisodes() const;

  int64_t nowTime_ = 0;
  std::weak_ptr<ui::View> videoCollectionView_;
  std::shared_ptr<VideoView> videoView_;
  std::shared_ptr<ContentModel> contentEntity_;
  // Where the viewer stood when the back button stopped the player before the page went away.
  std::optional<double> leftAt_;
  std::weak_ptr<MediaEpisodeController> episodes_;
  std::weak_ptr<MediaContentInfoController> info_;
  std::weak_ptr<SearchRelatonController> related_;
  std::weak_ptr<CommentController> comments_;
};
