#pragma once

#include "platform/ui/Button.h"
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

// The full-screen player, from the interface file "VideoFullScreenView". In this form it takes
// over the inline player's own player (the same player keeps its item and keeps playing), shows it
// over the whole window with the source's title and a button that returns ("video_screen_switch_sh"),
// and hands the player back. Opened without an inline player it shows the source and plays nothing.
class VideoFullScreenView : public ui::View {
 public:
  static constexpr const char* kInterfaceFile = "VideoFullScreenView";
  static constexpr const char* kReturnImage = "video_screen_switch_sh";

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
  // Shows the player in a layer of its own.
  void initWithMovieController(const std::shared_ptr<media::Player>& player);
  void playContentOnFullScreen(const std::shared_ptr<ContentModel>& content);
  void playSeriesOnFullScreen(const std::shared_ptr<ContentModel>& content, int index);
  void playLiveOnFullScreen(const std::shared_ptr<LiveModel>& live);
  void playReplayOnFullScreen(const std::shared_ptr<ReplayModel>& replay, int64_t currentPlayBackTime);
  // Puts the view over the key window.
  void show(bool animated);
  // Leaves full screen and tells the delegate.
  void quit();

  const std::shared_ptr<media::Player>& player() const { return player_; }
  int sitcomSelectIndex() const { return sitcomSelectIndex_; }
  // The shown position: where it was opened plus what has played since.
  double currentPlayBackTime() const;
  ui::Label& titleLabel() const { return *titleLabel_; }
  // The messages the view was sent, in order (the hand-over's order matters to the player).
  const std::vector<std::string>& received() const { return received_; }

 private:
  void build();
  void note(const std::string& message) { received_.push_back(message); }

  VideoFullScreenDelegate* delegate_ = nullptr;
  bool isFromVideoView_ = false;
  double nowTime_ = 0;
  double startedAt_ = 0;  // the player's time when full screen took it over
  int64_t intoTime_ = 0;
  int sitcomSelectIndex_ = 0;
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<media::PlayerLayer> layer_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> returnButton_;
  std::vector<std::string> received_;
};
