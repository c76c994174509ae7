#pragma once

#include "lib/DataCenter/ResponseModel.h"
#include "service/AudioServiceDelegate.h"
#include "view/common/ContentEntry.h"
#include "view/common/SearchDelegate.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"
#include "view/media/MediaProgressViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

class AutoZoomImageView;
class CommentController;
class ContentModel;
class MediaContentInfoController;
class MediaProgressView;
class ResponseModel;

// The page of one on-demand audio item: it fetches the item, plays its audio through the
// application's audio player with a turning disc, a progress bar and play/pause, and shows the
// details, related items and comments as tabs. Left while the audio plays, it hands playback to
// the now-playing strip.
class MediaContentAudioController : public ViewPagerController,
                                    public ContentEntry,
                                    public ViewPagerDataSource,
                                    public WhiteTabsPagerDelegate,
                                    public SearchDelegate,
                                    public AudioServiceDelegate,
                                    public MediaProgressViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MediaContentAudioController";
  static constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
  static constexpr const char* kRefreshAction = "mob.php?m=mobile&c=norviplay&a=getvideourl&_version=v2";
  static constexpr const char* kPlayImage = "audio_play_white";
  static constexpr const char* kPauseImage = "audio_pause_white";
  static constexpr double kHeaderHeight = 240;
  // An address that fails again at once is refreshed this many times in a row, no more, so that a
  // dead item does not become an endless run of requests; playing time, the network's return or
  // the play button allow as many again.
  static constexpr int kErrorRefreshLimit = 3;

  MediaContentAudioController();
  ~MediaContentAudioController() override;

  // The comment thread of a media item.
  static std::string commentIdFor(const std::string& catid, const std::string& contentid);

  // The position to resume at, in seconds; 0 for none.
  int64_t playCurrentTime() const { return playCurrentTime_; }
  void setPlayCurrentTime(int64_t value) { playCurrentTime_ = value; }

  const std::shared_ptr<ContentModel>& contentEntity() const { return contentEntity_; }
  MediaContentInfoController* info() const { return info_.get(); }
  CommentController* comment() const { return comment_.get(); }
  MediaProgressView* progressView() const { return progressView_.get(); }
  bool isPause() const { return isPause_; }
  AutoZoomImageView* thumbImageView() const { return thumbImageView_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void playOrdPause();
  void back();
  void onNetStatusChange(const foundation::Notification& notification);

  // AudioServiceDelegate
  void onAudioPlay() override;
  void onAudioPasuse() override;
  void onAudioStop() override;
  void onAudioPlayError(const std::shared_ptr<const media::Error>& error) override;
  void totalTime(const std::string& text, double seconds) override;
  void onAudioPlayTimeUpdate(const std::string& text, double seconds) override;
  // MediaProgressViewDelegate
  void progressViewSelectCurrentTime(MediaProgressView& view, int64_t seconds) override;
  // SearchDelegate
  void onDidTouchSearchContent(const std::shared_ptr<ContentModel>& item) override;

  // ViewPagerDataSource
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override { return 3; }
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  // ViewPagerDelegate
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;

  void startAnimation();
  void stopAnimation();
  void pauseSoccer();
  void resumeSoccer();

  // Outlets of the interface file.
  std::shared_ptr<ui::ImageView> audioDiscView;
  std::shared_ptr<AutoZoomImageView> thumbImageView_;
  std::shared_ptr<ui::View> progressCollView;
  std::shared_ptr<ui::Label> currentTimeLabel, totalTimeLabel;
  std::shared_ptr<ui::Button> playOrPauseBtn, backButton;

 private:
  void loadItem();
  void showItem(const ResponseModel& response);
  void startPlayback();
  void restartPlayer(const std::string& address);
  void refreshAddress();
  void reportContentView();
  void setPlayImage(const char* name);

  int64_t playCurrentTime_ = 0;
  std::shared_ptr<ContentModel> contentEntity_;
  std::shared_ptr<MediaContentInfoController> info_;
  std::shared_ptr<CommentController> comment_;
  std::shared_ptr<MediaProgressView> progressView_;
  bool isPlayedHistoryTime_ = false;
  bool isPause_ = false;
  int errorRefreshes_ = 0;
};
