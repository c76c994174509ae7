#pragma once

#include "lib/DataCenter/class/netService/StreamAddressRequest.h"
#include "view/media/VideoDelegate.h"
#include "view/media/VideoFullScreenView.h"
#include "view/media/VideoPlayControlView.h"
#include "view/media/VideoSourceController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Player.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class LiveModel;
class ReplayModel;

// The embeddable video player, from the interface file "VideoView": a page places it in its video
// area and tells it what to play (a live channel, a time-shifted replay of a past programme, an
// on-demand item or one episode of its series, or a bare address). It hosts the control bar, shows
// a spinner while loading, turns the volume with vertical drags, recovers from stalls (play again
// 5 s later) and failed streams (a fresh address, the first 5.2 s after the failure, then backing
// off while the stream keeps failing), hands its player to the full-screen player and takes it
// back. What it plays, the fresh addresses, the report when playback stops and the background
// audio are its source controller's (VideoSourceController). A page calls `back` and then `cansuo`
// when it leaves; after `cansuo` nothing starts again.
class VideoView : public ui::View,
                  public KeepsVideoTimeline<VideoPlayControlViewDelegate>,
                  public VideoFullScreenDelegate {
 public:
  static constexpr const char* kInterfaceFile = "VideoView";
  static constexpr double kRecoveryDelay = VideoSourceController::kRecoveryDelay;
  static constexpr double kRefreshDelay = VideoSourceController::kRefreshDelay;
  static constexpr double kMaxRefreshInterval = VideoSourceController::kMaxRefreshInterval;
  static constexpr double kTickInterval = 0.2;  // the control bar's update
  static constexpr double kToggleDelay = 1.5;   // the bar hides this long after it appears
  // The address refresh's actions (the data layer's StreamAddressRequest sends them).
  static constexpr const char* kRefreshReplayAction = StreamAddressRequest::kReplayAction;
  static constexpr const char* kRefreshLiveAction = StreamAddressRequest::kLiveAction;
  static constexpr const char* kRefreshVideoAction = StreamAddressRequest::kVideoAction;
  // Under the spinner once an address has failed, until one plays: the retries go on meanwhile.
  static constexpr const char* kLoadFailedText = "视频加载失败，正在重试";
  // In its place, without the spinner, for an address no refresh can renew (a submission's video).
  static constexpr const char* kLoadFailedFinalText = "视频加载失败";
  // Under either, and under a page's reason it has nothing to play: a tap on the area tries now.
  static constexpr const char* kTryAgainText = "点击屏幕重新加载";

  // A player view with its parts (what the interface file makes).
  static std::shared_ptr<VideoView> create();
  VideoView();
  ~VideoView() override;

  // Play operations: each replaces the current item of the view's one player.
  void playLive(const std::shared_ptr<LiveModel>& live);
  // `hidePlayButton`: a traffic camera's stream shows no play button.
  void playLive(const std::shared_ptr<LiveModel>& live, bool hidePlayButton);
  void playReplay(const std::shared_ptr<ReplayModel>& replay);
  void playContent(const std::shared_ptr<ContentModel>& content);
  void playSeries(const std::shared_ptr<ContentModel>& content, int index);
  void playShotLive(const std::string& address);

  // The page could not get what to play (its record did not come): the area says why over the
  // cover or its placeholder, and a tap on it hides the words, spins and calls `retry`. Playing an
  // item takes the failure away.
  void showLoadFailure(const std::string& sentence, std::function<void()> retry);
  // A person's tap on a failure: the page's retry, or the refresh (or reopening) of the address at
  // once instead of after the pause.
  void tryAgainNow();

  // Stops the recovery timer and the bar's tick.
  void back();
  // Stops playback for good, with the usage report; a full-screen overlay closes first.
  void cansuo();
  // Out of the window (its page left the screen), the full-screen overlay closes.
  void didMoveToWindow() override;

  void setURL(const std::string& address);
  const std::string& URL() const { return mURL_; }
  std::string getCurrentPlayUrl() const;
  // The playback position of the current item in seconds (0 without one).
  double getCurrentPlaybackTime() const;

  // "%@&wsStreamTimeABS=%@&wsStreamTimeABSEnd=%@" with 14-digit device-local times.
  static std::string putTogetherReplayURL(const std::string& base, int64_t startTime, int64_t endTime);

  // Control bar.
  void buttonPlayTapping() override;
  void buttonFullScreen() override;

  // Full-screen player.
  void onDidQuitFullScreen(const std::string& url, double currentPlaybackTime, int sitcomSelectIndex,
                           const std::shared_ptr<media::Player>& moviePlayerController) override;
  void onDidPlaySeriesOnFullScreen(int index) override {}

  // The usage report of the first source held (live, replay, content).
  void addStatistics(int64_t videoLength, int64_t loadingLength) { source_->report(videoLength, loadingLength); }

  // Gestures.
  void tapGes();
  void panPieceGesture(ui::PanGestureRecognizer* pan);
  void showOrHiddenLoadingView(bool show);

  VideoDelegate* delegate() const { return delegate_; }
  void setDelegate(VideoDelegate* delegate) { delegate_ = delegate; }
  bool isShot() const { return isShot_; }
  void setIsShot(bool value) { isShot_ = value; }
  bool isNOFullSC() const { return isNOFullSC_; }
  bool isFullBack() const { return isFullBack_; }

  // State, for the page and for inspection.
  const std::shared_ptr<media::Player>& player() const { return mPlayer_; }
  const std::shared_ptr<media::PlayerItem>& playerItem() const { return mPlayerItem_; }
  VideoPlayControlView* controlView() const { return videoPlayControlView_.get(); }
  VideoFullScreenView* fullScreenView() const { return videoFullScreenView_.get(); }
  bool isFetchingNewUrl() const { return source_->isRenewing(); }
  bool isLoadingShown() const { return loadView_ && !loadView_->isHidden(); }
  // The text on the loading overlay ("" while there is none to read).
  std::string loadingText() const;
  // Whether the cover (or placeholder) of a failure is on show: from a failure until an item
  // plays, the view stops or a person's retry is answered.
  bool isShowingFailure() const { return posterView_ && !posterView_->isHidden(); }
  int sitcomSelectIndex() const { return source_->episodeIndex(); }
  int64_t intoTime() const { return source_->intoTime(); }
  double nowTime() const { return nowTime_; }
  // Seconds from a failure until its address refresh is asked for.
  double nextRefreshDelay() const { return source_->nextRefreshDelay(); }
  // The address refresh brought no address (no reply, a refusal, a reply without one).
  void refreshFailed(const std::string& reason);
  // Whether a failure's restart or refresh is waiting for its time.
  bool isRecoveryScheduled() const { return timerRestar_ && timerRestar_->isValid(); }
  // When that recovery starts, on the run loop's time line.
  double recoveryTime() const { return isRecoveryScheduled() ? timerRestar_->fireDate() : 0; }
  const std::shared_ptr<LiveModel>& liveModel() const { return source_->live(); }
  const std::shared_ptr<ReplayModel>& replayModel() const { return source_->replay(); }
  const std::shared_ptr<ContentModel>& contentModel() const { return source_->content(); }

  // The interface file's parts.
  ui::View& videoPlayCollectionView() const { return *videoPlayCollectionView_; }
  ui::View& volumeControlView() const { return *volumeControlView_; }
  ui::View& loadView() const { return *loadView_; }
  ui::ImageView& loadImageView() const { return *loadImageView_; }
  ui::ImageView& posterView() const { return *posterView_; }
  ui::Label& tryAgainLabel() const { return *tryAgainLabel_; }

 private:
  std::shared_ptr<VideoView> self();
  void awake();
  void prepareToPlayAsset(const std::shared_ptr<media::Asset>& asset, const std::vector<std::string>& keys);
  void assetFailedToPrepareForPlayback(const media::ErrorRef& error);
  void observePlayer(const std::shared_ptr<media::Player>& player);
  void stopObservingPlayer();
  // Follows the player's current item for status, buffer and end.
  void observeItem(const std::shared_ptr<media::PlayerItem>& item);
  void stopObservingItem();
  void itemStatusChanged();
  void bufferEmptyChanged(bool empty);
  void playerItemDidReachEnd();
  void syncPlayState();
  void addVideoControl(bool isLive, bool isProgressUrl, bool hidePlayButton);
  void startTick();
  void refreshPlayControl();
  void scheduleToggle();
  void scheduleRecovery(double delay, bool refresh);
  // An attempt to open or play the address failed: said on the overlay while the retries run.
  void showLoadFailed(bool failed);
  // The failure's face: the cover (or the placeholder) with the way to try again, or none.
  void showFailureFace(bool shown);
  void timerLoadStateStalledOut();
  void playBackEmpty();
  void reStartPlay();
  void getNewVideoUrl();
  void sitcomNext();
  void onTouchFullScreen();
  void closeFullScreen();
  // Stops and releases the player, with the report.
  void releasePlayer();
  double playableDuration() const;
  std::string escaped(const std::string& address) const;

  // The interface file's parts.
  std::shared_ptr<ui::View> videoPlayCollectionView_, volumeControlView_, loadView_;
  std::shared_ptr<ui::ImageView> volumeImageView_, loadImageView_, posterView_;
  std::shared_ptr<ui::Label> loadFailedLabel_, tryAgainLabel_;
  // The page's way to ask again for what to play, while its failure is on show.
  std::function<void()> pageRetry_;

  foundation::TimerRef timerRestar_, timer_, refreshTimer_;
  // What plays, its fresh addresses, its report and the background audio.
  std::shared_ptr<VideoSourceController> source_ = std::make_shared<VideoSourceController>();
  ui::Point beginVolumPoint_;
  float currentVolum_ = 0;
  std::shared_ptr<VideoPlayControlView> videoPlayControlView_;
  std::shared_ptr<VideoFullScreenView> videoFullScreenView_;
  double nowTime_ = 0;
  // Whether the recovery waiting on timerRestar_ asks for a fresh address (not only plays on).
  bool recoveryRefreshes_ = false;
  std::string mURL_;
  std::shared_ptr<media::Player> mPlayer_;
  std::shared_ptr<media::PlayerItem> mPlayerItem_;
  std::shared_ptr<media::PlayerLayer> playerLayer_;
  bool isNOFullSC_ = false;
  bool isFullBack_ = false;
  bool isShot_ = false;
  bool stopped_ = false;
  VideoDelegate* delegate_ = nullptr;

  std::shared_ptr<media::PlayerItem> observedItem_;
  std::vector<media::ObservationToken> itemObservations_, playerObservations_;
  foundation::ObserverToken endObserver_;
};
