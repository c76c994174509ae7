#pragma once

#include "view/common/ModalWindowView.h"
#include "view/media/VideoPlayFullScreenControlView.h"
#include "view/media/VideoPlayFullScreenTopView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {
class Player;
class PlayerLayer;
}  // namespace media
class ContentModel;
class LiveModel;
class ReplayModel;

// Told by the full-screen player when it leaves: the address of its current item, its shown
// position, its episode index and, when the inline player handed it over, that player (else none).
class VideoFullScreenDelegate {
 public:
  virtual ~VideoFullScreenDelegate() = default;
  virtual void onDidQuitFullScreen(const std::string& url, double currentPlaybackTime, int sitcomSelectIndex,
                                   const std::shared_ptr<media::Player>& moviePlayerController) = 0;
  virtual void onDidPlaySeriesOnFullScreen(int index) {}
};

// The full-screen player, from the interface file "VideoFullScreenView": an overlay on the
// application window turned a quarter turn, so that the portrait window shows a landscape picture.
// It shows the inline player's own player in a second layer (the inline player keeps observing it,
// so recovery and the move to the next episode stay there), with a top bar (back, title, share,
// favourite) and a control bar that hide 1.5 s after opening and toggle on a tap. It lets the user
// pause, seek, set the volume, share and favourite an on-demand item, and hands the player, the
// position and the episode back exactly once when it closes.
class VideoFullScreenView : public ModalWindowView, public KeepsVideoTimeline<VideoPlayFullScreenDelegate> {
 public:
  static constexpr const char* kInterfaceFile = "VideoFullScreenView";
  // Posted when the favourite of the item changed here (no object).
  static constexpr const char* kVideoFullFavNotification = "videoFullFavNotification";
  static constexpr double kTickInterval = 0.2;
  static constexpr double kHideDelay = 1.5;
  static constexpr double kToggleDuration = 0.3;
  static constexpr int kShareRows = 3;
  // The tap area between the bars (the shell taps it by this tag).
  static constexpr int64_t kTapAreaTag = 2401;

  // A view with its parts (what the interface file makes).
  static std::shared_ptr<VideoFullScreenView> create();
  VideoFullScreenView();
  ~VideoFullScreenView() override;

  void setIsFromVideoView(bool value) {
    note("setIsFromVideoView");
    isFromVideoView_ = value;
  }
  bool isFromVideoView() const { return isFromVideoView_; }
  void setDelegate(VideoFullScreenDelegate* delegate) {
    note("setDelegate");
    delegate_ = delegate;
  }
  void setNowTime(double seconds) {
    note("setNowTime");
    nowTime_ = seconds;
  }
  double nowTime() const { return nowTime_; }
  void setIntoTime(int64_t seconds) {
    note("setIntoTime");
    intoTime_ = seconds;
  }
  int64_t intoTime() const { return intoTime_; }

  // Puts the overlay on the window, turned to landscape, with its top bar.
  void show(bool animated) override;
  // Shows the player in a layer of its own.
  void initWithMovieController(const std::shared_ptr<media::Player>& player);
  void playContentOnFullScreen(const std::shared_ptr<ContentModel>& content);
  void playSeriesOnFullScreen(const std::shared_ptr<ContentModel>& content, int index);
  void playLiveOnFullScreen(const std::shared_ptr<LiveModel>& live);
  void playReplayOnFullScreen(const std::shared_ptr<ReplayModel>& replay, int64_t currentPlayBackTime);

  // User actions.
  void back();
  void quit() { back(); }
  // A back leaves full screen as the top bar's back does; the page stays.
  bool closeOnBack() override;
  // The player is turned sideways and its bar is dragged: the back button and the keys leave it.
  bool takesPanBack() const override { return false; }
  void fav();
  void share();
  void chooseShareRow(int row);
  void sound();
  void scrub(double value);
  void tapGes();

  // The control bar's delegate.
  void buttonPlayTapping() override;

  // State, for inspection.
  const std::shared_ptr<media::Player>& player() const { return mPlayer_; }
  int sitcomSelectIndex() const { return sitcomSelectIndex_; }
  int operSelectIndex() const { return operSelectIndex_; }
  float currentVolum() const { return currentVolum_; }
  bool hasTick() const { return static_cast<bool>(timer_); }
  const std::shared_ptr<ContentModel>& contentModel() const { return contentModel_; }
  VideoPlayFullScreenControlView* videoPlayControlView() const { return videoPlayControlView_.get(); }
  VideoPlayFullScreenTopView* videoPlayFullScreenTopView() const { return topBar_.get(); }
  ui::View& topView() const { return *topView_; }
  ui::View& videoPlayCollectionView() const { return *videoPlayCollectionView_; }
  ui::View& videoPlayStatusShowView() const { return *videoPlayStatusShowView_; }
  ui::View& operView() const { return *operView_; }
  ui::Slider& slider() const { return *slider_; }
  // The share panel's row buttons, in order.
  const std::vector<std::shared_ptr<ui::Button>>& shareRows() const { return shareRows_; }
  // The top bar's title (empty before `show`).
  std::string title() const;
  // The messages the view was sent, in order (the hand-over's order matters to the player).
  const std::vector<std::string>& received() const { return received_; }

 private:
  void build();
  void note(const std::string& message) { received_.push_back(message); }
  void addVideoControl(bool isLive, bool isProgressUrl);
  void bringAreasToFront();
  void refreshPlayControl();
  void setFavImage(bool favourite);
  void reloadShareRows();
  // The hand-back, the tick stopped; `removeOverlay` also takes the overlay off the window.
  void close(bool removeOverlay);
  int handBackIndex(const std::string& address) const;

  VideoFullScreenDelegate* delegate_ = nullptr;
  bool isFromVideoView_ = false;
  bool closed_ = false;
  double nowTime_ = 0;
  int64_t intoTime_ = 0;
  int sitcomSelectIndex_ = 0;
  int operSelectIndex_ = -1;
  float currentVolum_ = 0;
  foundation::TimerRef timer_;
  std::shared_ptr<LiveModel> liveModel_;
  std::shared_ptr<ReplayModel> replayModel_;
  std::shared_ptr<ContentModel> contentModel_;
  std::shared_ptr<media::Player> mPlayer_;
  std::shared_ptr<media::PlayerLayer> layer_;
  std::shared_ptr<VideoPlayFullScreenControlView> videoPlayControlView_;
  std::shared_ptr<VideoPlayFullScreenTopView> topBar_;
  std::shared_ptr<ui::View> videoView_, videoPlayStatusShowView_, topView_, videoPlayCollectionView_, operView_;
  std::shared_ptr<ui::ImageView> loadImageView_;
  std::shared_ptr<ui::Slider> slider_;
  std::vector<std::shared_ptr<ui::Button>> shareRows_;
  std::vector<std::string> received_;
};
