#pragma once

#include "view/media/MediaProgressViewDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace media {
class Player;
}
class MediaProgressView;

// What the inline control bar asks of its player: the two buttons, and the time-shift and position
// state that the bar keeps in the player (the bar reads and writes it on every tick).
class VideoPlayControlViewDelegate {
 public:
  virtual ~VideoPlayControlViewDelegate() = default;
  virtual void buttonPlayTapping() = 0;
  virtual void buttonFullScreen() = 0;
  virtual int64_t startTime() const = 0;
  virtual void setStartTime(int64_t value) = 0;
  virtual int64_t endTime() const = 0;
  virtual void setEndTime(int64_t value) = 0;
  virtual int64_t startTimeOffset() const = 0;
  virtual void setStartTimeOffset(int64_t value) = 0;
  virtual double currentPlayBackTime() const = 0;
  virtual void setCurrentPlayBackTime(double value) = 0;
};

// The inline player's control bar, from the interface file "VideoPlayControlView": the title at the
// top, and along the bottom the play button, the position, the seek bar, the length and the
// full-screen button. Live streams show neither times nor seek bar; in time-shift mode the window
// comes from the 14-digit times of the item's address ("wsStreamTimeABS=", "wsStreamTimeABSEnd=")
// and a seek rewrites the start time and plays a new item of the rewritten address.
class VideoPlayControlView : public ui::View, public MediaProgressViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "VideoPlayControlView";
  static constexpr double kBarHeight = 40;
  static constexpr const char* kStartKey = "wsStreamTimeABS=";
  static constexpr const char* kEndKey = "wsStreamTimeABSEnd=";

  // A bar with its parts (what the interface file makes).
  static std::shared_ptr<VideoPlayControlView> create();
  VideoPlayControlView();
  ~VideoPlayControlView() override;
  void setFrame(const ui::Rect& frame) override;

  void setPlayDelegate(VideoPlayControlViewDelegate* delegate) { playDelegate_ = delegate; }
  VideoPlayControlViewDelegate* playDelegate() const { return playDelegate_; }
  void setIsShot(bool value);
  bool isShot() const { return isShot_; }
  void setIsNOFullSC(bool value);
  bool isNOFullSC() const { return isNOFullSC_; }
  void setIsLive(bool live, bool isProcessUrl);
  bool isLive() const { return isLive_; }
  bool isProcessUrl() const { return isProcessUrl_; }
  // Takes the player for its current item: in time-shift mode the window is read from the item's
  // address; the position starts again at 0.
  void setMoviePlayerController(const std::shared_ptr<media::Player>& player);
  const std::shared_ptr<media::Player>& moviePlayerController() const { return player_; }

  // The 0.2-second update of the times and the seek bar.
  void refreshView();
  // Times "00:00"; the player's start, position and offset 0.
  void reset();
  void setPlayPlaying();
  void setPlayPaused();
  // Clears the bar while the item is still undetermined or has failed.
  void setPlayStop();
  double currentPlayBackTime() const;
  void setCurrentPlayBackTime(double value);

  // Seeks to `seconds` into the item (time shift: into the window).
  void seekTo(int64_t seconds);
  void progressViewSelectCurrentTime(MediaProgressView& view, int64_t seconds) override;

  ui::Button& btnPlay() const { return *btnPlay_; }
  ui::Button& btnFullScreen() const { return *btnFullScreen_; }
  ui::Label& titleLabel() const { return *titleLabel_; }
  ui::Label& currentTimeLabel() const { return *currentTimeLabel_; }
  ui::Label& totalTimeLabel() const { return *totalTimeLabel_; }
  MediaProgressView& progressView() const { return *progress_; }
  // The picture name the play button shows: "video_pause" while playing, "video_play" otherwise.
  const std::string& playImageName() const { return playImage_; }

  // "yyyyMMddHHmmss" of a time in the device's time zone, and back; none for anything else.
  static std::string stampText(int64_t seconds);
  static std::optional<int64_t> stampSeconds(const std::string& address, const std::string& key);

 private:
  void build();
  void layoutParts();
  void setPlayImage(const std::string& name);
  static std::string clockText(double seconds);

  VideoPlayControlViewDelegate* playDelegate_ = nullptr;
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<ui::View> bottomBar_;
  std::shared_ptr<ui::Button> btnPlay_, btnFullScreen_;
  std::shared_ptr<ui::Label> titleLabel_, currentTimeLabel_, totalTimeLabel_;
  std::shared_ptr<MediaProgressView> progress_;
  std::string playImage_ = "video_play";
  bool isShot_ = false, isNOFullSC_ = false, isLive_ = false, isProcessUrl_ = false;
};
