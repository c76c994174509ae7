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
struct Time;
}  // namespace media
class MediaProgressView;

// What both control bars ask of their player: the play button, and the timeline that the bar
// keeps in the player (start and end of a time-shifted programme, the offset of the last seek, the
// shown position), so that one timeline passes between the inline and the full-screen player.
class VideoTimelineDelegate {
 public:
  virtual ~VideoTimelineDelegate() = default;
  virtual void buttonPlayTapping() = 0;
  virtual int64_t startTime() const = 0;
  virtual void setStartTime(int64_t value) = 0;
  virtual int64_t endTime() const = 0;
  virtual void setEndTime(int64_t value) = 0;
  virtual int64_t startTimeOffset() const = 0;
  virtual void setStartTimeOffset(int64_t value) = 0;
  virtual double currentPlayBackTime() const = 0;
  virtual void setCurrentPlayBackTime(double value) = 0;
};

// A player's timeline as both players keep it.
template <class Delegate>
class KeepsVideoTimeline : public Delegate {
 public:
  int64_t startTime() const override { return startTime_; }
  void setStartTime(int64_t v) override { startTime_ = v; }
  int64_t endTime() const override { return endTime_; }
  void setEndTime(int64_t v) override { endTime_ = v; }
  int64_t startTimeOffset() const override { return startTimeOffset_; }
  void setStartTimeOffset(int64_t v) override { startTimeOffset_ = v; }
  double currentPlayBackTime() const override { return currentPlayBackTime_; }
  void setCurrentPlayBackTime(double v) override { currentPlayBackTime_ = v; }

 protected:
  int64_t startTime_ = 0, endTime_ = 0, startTimeOffset_ = 0;
  double currentPlayBackTime_ = 0;
};

// The timeline arithmetic of the control bars, as pure functions.
// The landscape sizes of the screen, which the full-screen player and its bars are laid out on: the
// long side and the short one.
namespace video_landscape {
double longSide();
double shortSide();
}  // namespace video_landscape

namespace video_timeline {

inline constexpr const char* kStartKey = "wsStreamTimeABS=";
inline constexpr const char* kEndKey = "wsStreamTimeABSEnd=";
inline constexpr size_t kStampLength = 14;
// How far the shown position goes on per refresh while the player's time lags behind it.
inline constexpr double kCatchUpStep = 0.1999;

// value ÷ timescale in integers; 0 when the timescale is 0.
int64_t wholeSeconds(const media::Time& time);
// "%02d:%02d", or "%02d:%02d:%02d" from an hour on; single-precision arithmetic, truncated; a value
// that is not a number (or not finite) reads as 0.
std::string timeText(double seconds);
// The shown position after one refresh: the player's whole seconds when they reached it, else the
// shown position plus the catch-up step (it never goes back).
double nextShownPosition(double shown, int64_t playerWholeSeconds);
// "yyyyMMddHHmmss" of a time in the device's time zone.
std::string stampText(int64_t seconds);
// The 14 characters after `key` read in the device's time zone; 0 for a text that does not parse,
// none when the key or the 14 characters are missing.
std::optional<int64_t> stampSeconds(const std::string& address, const std::string& key);
// The address with the start's 14 digits replaced by those of `start` (anything after them kept);
// none when the address has no start.
std::optional<std::string> withStart(const std::string& address, int64_t start);

}  // namespace video_timeline

// The common part of the inline control bar and the full-screen one: play button, elapsed and total
// time, the seek bar, and the refresh and seek over the delegate's timeline. A live stream shows
// neither times nor seek bar; a time-shifted replay takes its window from the address and seeks by
// playing a rewritten address.
class VideoControlBar : public ui::View, public MediaProgressViewDelegate {
 public:
  ~VideoControlBar() override;

  void setIsLive(bool live, bool isProcessUrl);
  bool isLive() const { return isLive_; }
  bool isProcessUrl() const { return isProcessUrl_; }
  // Takes the player: in time-shift mode the window is read again from the current address; the
  // shown position starts again at 0.
  void setMoviePlayerController(const std::shared_ptr<media::Player>& player);
  const std::shared_ptr<media::Player>& moviePlayerController() const { return player_; }

  // One update of the total, the position, the labels and the seek bar (five times a second).
  void refreshView();
  // Both labels "00:00"; start, position and offset 0.
  void reset();
  void setPlayPlaying();
  void setPlayPaused();
  // Clears the bar unless the item is ready to play.
  void setPlayStop();
  // The play button shows only when `showPlay`; the seek bar and the labels take `hide`.
  void setHiddenProgress(bool hide, bool showPlay);
  // The end of the item's first loaded range; 0 without one.
  double playableDuration() const;
  void btnPlayTapping();
  // The play button of either player: pauses a playing player, else plays it, and shows the new
  // state on the player's bar (when it has one).
  static void togglePlayback(media::Player& player, VideoControlBar* bar);

  // Seeks to `seconds` into the item (time shift: into the programme).
  void seekTo(int64_t seconds);
  void progressViewSelectCurrentTime(MediaProgressView& view, int64_t seconds) override;

  void removeFromSuperview() override;

  double currentPlayBackTime() const;
  void setCurrentPlayBackTime(double value);

  ui::Button& btnPlay() const { return *btnPlay_; }
  ui::Label& labLeftTime() const { return *labLeftTime_; }
  ui::Label& labRightTime() const { return *labRightTime_; }
  ui::Label& currentTimeLabel() const { return *labLeftTime_; }
  ui::Label& totalTimeLabel() const { return *labRightTime_; }
  ui::View& progressCollectionView() const { return *progressCollectionView_; }
  // The seek bar; none while live or before the layout.
  MediaProgressView* videoProgressView() const { return progress_.get(); }
  // "video_pause" while playing, "video_play" otherwise.
  const std::string& playImageName() const { return playImage_; }

  static std::string stampText(int64_t seconds) { return video_timeline::stampText(seconds); }

 protected:
  explicit VideoControlBar(bool fullScreen);
  void buildCommon();
  void setTimelineDelegate(VideoTimelineDelegate* delegate) { timeline_ = delegate; }
  VideoTimelineDelegate* timelineDelegate() const { return timeline_; }
  // Lays the bar out for its mode, creating the seek bar when not live.
  virtual void layoutForMode() = 0;
  virtual void layoutParts() = 0;
  void makeProgress(const ui::Rect& frame);
  bool isReady() const;

  const bool fullScreen_;
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<ui::View> bottomBar_, progressCollectionView_;
  std::shared_ptr<ui::Button> btnPlay_;
  std::shared_ptr<ui::Label> labLeftTime_, labRightTime_;
  std::shared_ptr<MediaProgressView> progress_;
  std::string playImage_ = "video_play";
  bool isLive_ = false, isProcessUrl_ = false;

 private:
  void setPlayImage(const std::string& name);
  VideoTimelineDelegate* timeline_ = nullptr;
};
