/*
 * Keeps a play button, a seek bar and two time labels in step with a player, and turns a choice on
 * the seek bar into a seek. The position, the programme's start and end and the start offset live
 * in timeline_, while the bar keeps its views and the player. buildCommon must run first, as later
 * methods use the labels and button unchecked. setIsLive comes before setMoviePlayerController,
 * which reads the mode; refreshView then redraws from player and timeline, and removeFromSuperview
 * lets go of both.
 */
#include "view/media/VideoControlBar.h"

#include "view/media/MediaProgressView.h"

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Logger.h"
#include "platform/media/Player.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace video_timeline {

namespace {
constexpr const char* kStampPattern = "yyyyMMddHHmmss";
}

// The division cuts toward zero: 90500 at timescale 1000 gives 90. A timescale of 0 gives 0
// instead of dividing by it.
int64_t wholeSeconds(const media::Time& time) { return time.timescale == 0 ? 0 : time.value / time.timescale; }

// Hours appear only when there are any: 3725 gives h 1, a rest of 125, m 2 and s 5, so "01:02:05",
// while 125 gives "02:05". NaN and infinity read "00:00".
std::string timeText(double seconds) {
  float t = static_cast<float>(seconds);
  // Beyond this the hours would not fit the integer they are cut to.
  if (!std::isfinite(t) || std::fabs(t) > 3.6e12f) t = 0;
  const auto h = static_cast<long long>(t / 3600);
  const float r = t - static_cast<float>(h) * 3600;
  const auto m = static_cast<int>(r / 60);
  const auto s = static_cast<int>(r - static_cast<float>(m) * 60);
  char text[48];
  if (h != 0)
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d", h, m, s);
  else
    std::snprintf(text, sizeof text, "%02d:%02d", m, s);
  return text;
}

// The player's time is cut to whole seconds, so it can lag behind the shown one. With 12.5 shown
// and the player at 12, the result is 12.5 plus kCatchUpStep; with the player at 14 it is 14.
double nextShownPosition(double shown, int64_t playerWholeSeconds) {
  const auto now = static_cast<double>(playerWholeSeconds);
  return now >= shown ? now : shown + kCatchUpStep;
}

std::string stampText(int64_t seconds) { return foundation::formatDate(static_cast<double>(seconds), kStampPattern); }

// Nothing is returned when the key is absent or too few characters follow it; 0 when the
// characters are there but are no digits or no date.
std::optional<int64_t> stampSeconds(const std::string& address, const std::string& key) {
  const size_t at = address.find(key);
  if (at == std::string::npos || address.size() < at + key.size() + kStampLength) return std::nullopt;
  const std::string text = address.substr(at + key.size(), kStampLength);
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  auto seconds = foundation::parseDate(text, kStampPattern);
  return seconds ? static_cast<int64_t>(*seconds) : 0;
}

// Replaces only the stamp after the first start key, so the end of the window and the rest of the
// address stay. The length check keeps the replacement inside the text.
std::optional<std::string> withStart(const std::string& address, int64_t start) {
  const std::string key = kStartKey;
  const size_t at = address.find(key);
  if (at == std::string::npos || address.size() < at + key.size() + kStampLength) return std::nullopt;
  std::string rewritten = address;
  rewritten.replace(at + key.size(), kStampLength, stampText(start));
  return rewritten;
}

}  // namespace video_timeline

VideoControlBar::VideoControlBar(bool fullScreen) : fullScreen_(fullScreen) {}

VideoControlBar::~VideoControlBar() {
  // progress_ is a shared pointer and may outlive the bar, so its pointer back is cleared.
  if (progress_) progress_->setDelegate(nullptr);
}

void VideoControlBar::buildCommon() {
  setBackgroundColor(ui::Color::clear());
  bottomBar_ = std::make_shared<ui::View>();
  bottomBar_->setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.6));
  btnPlay_ = std::make_shared<ui::Button>();
  btnPlay_->setImage(ui::Image::named(playImage_), ui::ControlStateNormal);
  btnPlay_->addTarget(
      this, [this](ui::Control*, const ui::Event*) { btnPlayTapping(); }, ui::ControlEventTouchUpInside);
  progressCollectionView_ = std::make_shared<ui::View>();
  progressCollectionView_->setBackgroundColor(ui::Color::clear());
  labLeftTime_ = std::make_shared<ui::Label>();
  labRightTime_ = std::make_shared<ui::Label>();
  for (auto& label : {labLeftTime_, labRightTime_}) {
    label->setFont(ui::Font::systemFont(11));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("00:00");
  }
  bottomBar_->addSubview(btnPlay_);
  bottomBar_->addSubview(progressCollectionView_);
  bottomBar_->addSubview(labLeftTime_);
  bottomBar_->addSubview(labRightTime_);
  addSubview(bottomBar_);
}

void VideoControlBar::makeProgress(const ui::Rect& frame) {
  // The old seek bar loses its delegate before it is replaced, so it can no longer ask for a seek.
  if (progress_) {
    progress_->setDelegate(nullptr);
    progress_->removeFromSuperview();
  }
  progress_ = MediaProgressView::initWithFrame(frame);
  progress_->setDelegate(this);
  progressCollectionView_->addSubview(progress_);
}

void VideoControlBar::setIsLive(bool live, bool isProcessUrl) {
  isLive_ = live;
  isProcessUrl_ = isProcessUrl;
  layoutForMode();
}

bool VideoControlBar::isReady() const {
  const auto& item = player_ ? player_->currentItem() : nullptr;
  return item && item->status() == media::PlayerItemStatus::ReadyToPlay;
}

void VideoControlBar::setMoviePlayerController(const std::shared_ptr<media::Player>& player) {
  player_ = player;
  // Without a timeline the player is kept but no window is read, so the timeline has to be set
  // before the player.
  if (!timeline_) return;
  if (isProcessUrl_) {
    const std::string address =
        player_ && player_->currentItem() ? player_->currentItem()->asset()->url() : std::string();
    // "wsStreamTimeABS=" also begins "wsStreamTimeABSEnd=": the start is the first one.
    timeline_->setStartTime(video_timeline::stampSeconds(address, video_timeline::kStartKey).value_or(0));
    timeline_->setEndTime(video_timeline::stampSeconds(address, video_timeline::kEndKey).value_or(0));
    timeline_->setStartTimeOffset(0);
  }
  timeline_->setCurrentPlayBackTime(0);
}

void VideoControlBar::refreshView() {
  if (!timeline_) return;
  const auto& item = player_ ? player_->currentItem() : nullptr;
  // Positive only when a programme window is known; it then takes precedence over the item's own
  // length.
  const int64_t span = timeline_->endTime() - timeline_->startTime();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double itemLength = item ? item->duration().seconds() : nan;
  // 1. The seek bar's total.
  if (!isLive_ && progress_) {
    double total = 0;
    // Without a window the inline bar turns an unknown length into 0; the full-screen bar passes
    // on the item's length, or the span if there is no player.
    if (span > 0)
      total = static_cast<double>(span);
    else if (!fullScreen_)
      total = item && !std::isnan(itemLength) ? itemLength : 0;
    else
      total = player_ ? itemLength : static_cast<double>(span);
    progress_->setAllTime(static_cast<float>(total));
  }
  // 2. The shown position, which never goes back while the item is ready.
  if (isReady())
    timeline_->setCurrentPlayBackTime(video_timeline::nextShownPosition(
        timeline_->currentPlayBackTime(), video_timeline::wholeSeconds(player_->currentTime())));
  // 3. Live: the player's own time.
  if (isLive_ && (!player_ || player_->currentTime().value >= 0))
    timeline_->setCurrentPlayBackTime(
        player_ ? static_cast<double>(video_timeline::wholeSeconds(player_->currentTime())) : 0);
  // 4. The total on the right.
  double total = 0;
  if (player_ && (!fullScreen_ || isReady())) {
    if (isLive_) {
      labRightTime_->setText("00:00");
    } else {
      total = span > 0 ? static_cast<double>(span) : itemLength;
      labRightTime_->setText(video_timeline::timeText(total));
    }
  }
  // 5. The position on the left, never beyond the end.
  const float position =
      static_cast<float>(timeline_->currentPlayBackTime()) + static_cast<float>(timeline_->startTimeOffset());
  // After a time shift the new item counts from 0, so the offset is added: 600 chosen and 15
  // played give 615, shown as "10:15".
  if (progress_) progress_->setCurrentTimer(position, static_cast<float>(playableDuration()));
  // total is still 0 for a live stream or without a player, so the label then changes only at a
  // position of 0 or less. A NaN total fails the comparison and leaves the label as it is.
  if (static_cast<double>(position) <= total) labLeftTime_->setText(video_timeline::timeText(position));
}

void VideoControlBar::reset() {
  labLeftTime_->setText("00:00");
  labRightTime_->setText("00:00");
  if (!timeline_) return;
  timeline_->setStartTime(0);
  timeline_->setCurrentPlayBackTime(0);
  timeline_->setStartTimeOffset(0);
}

void VideoControlBar::setPlayImage(const std::string& name) {
  playImage_ = name;
  btnPlay_->setImage(ui::Image::named(name), ui::ControlStateNormal);
}

void VideoControlBar::setPlayPlaying() { setPlayImage("video_pause"); }

void VideoControlBar::setPlayPaused() { setPlayImage("video_play"); }

void VideoControlBar::setPlayStop() {
  // While the item is ready this does nothing, so the position and the button's image stay.
  if (isReady()) return;
  if (progress_) {
    progress_->setAllTime(0);
    progress_->setCurrentTimer(0, 0);
  }
  setPlayImage("video_play");
  if (!timeline_) return;
  timeline_->setStartTimeOffset(0);
  timeline_->setCurrentPlayBackTime(0);
}

// The button follows showPlay alone, so it can stay visible while the seek bar and times are
// hidden.
void VideoControlBar::setHiddenProgress(bool hide, bool showPlay) {
  btnPlay_->setHidden(!showPlay);
  if (progress_) progress_->setHidden(hide);
  labLeftTime_->setHidden(hide);
  labRightTime_->setHidden(hide);
}

// Reads only the first loaded range: a start of 30 and a length of 20 give 50. No item, no range
// or a NaN end gives 0.
double VideoControlBar::playableDuration() const {
  const auto& item = player_ ? player_->currentItem() : nullptr;
  if (!item || item->loadedTimeRanges().empty()) return 0;
  const auto& range = item->loadedTimeRanges().front();
  const double end =
      static_cast<double>(static_cast<float>(range.startSeconds()) + static_cast<float>(range.durationSeconds()));
  return std::isnan(end) ? 0 : end;
}

void VideoControlBar::btnPlayTapping() {
  if (timeline_) timeline_->buttonPlayTapping();
}

// Any rate other than 0 counts as playing. The bar may be null; the player is switched all the
// same.
void VideoControlBar::togglePlayback(media::Player& player, VideoControlBar* bar) {
  if (player.rate() != 0) {
    player.pause();
    if (bar) bar->setPlayPaused();
  } else {
    player.play();
    if (bar) bar->setPlayPlaying();
  }
}

double VideoControlBar::currentPlayBackTime() const { return timeline_ ? timeline_->currentPlayBackTime() : 0; }

void VideoControlBar::setCurrentPlayBackTime(double value) {
  if (timeline_) timeline_->setCurrentPlayBackTime(value);
}

void VideoControlBar::progressViewSelectCurrentTime(MediaProgressView&, int64_t seconds) { seekTo(seconds); }

void VideoControlBar::seekTo(int64_t seconds) {
  if (!player_ || !player_->currentItem() || !timeline_ || isLive_) return;
  if (!isProcessUrl_) {
    // Nanoseconds; a choice beyond what they can carry is cut to it.
    constexpr int64_t kScale = 1'000'000'000;
    // The largest number of seconds whose product with kScale still fits 64 bits, 9223372036; the
    // clamp has to come before the multiplication.
    const int64_t limit = std::numeric_limits<int64_t>::max() / kScale;
    const int64_t at = std::clamp<int64_t>(seconds, -limit, limit);
    player_->seekToTime(media::Time::make(at * kScale, static_cast<int32_t>(kScale)), [](bool) {});
    // Written directly, not through nextShownPosition, which would not let the position go back
    // after a backward seek.
    timeline_->setCurrentPlayBackTime(static_cast<double>(video_timeline::wholeSeconds(player_->currentTime())));
    return;
  }
  // Time shift: the stream of the programme from the chosen moment on, as a new item. The owner
  // follows the player's current item, so its observers move to the new one.
  auto address = video_timeline::withStart(player_->currentItem()->asset()->url(), timeline_->startTime() + seconds);
  // Returning before any change leaves the offset, item and position of the running stream intact.
  if (!address) {
    foundation::log::info("video: no time-shift window in the address; seek ignored");
    return;
  }
  // startTime stays the programme's own start, so the next choice is again counted from there and
  // not from the shifted stream.
  timeline_->setStartTimeOffset(seconds);
  player_->replaceCurrentItemWithPlayerItem(media::PlayerItem::playerItemWithURL(*address));
  timeline_->setCurrentPlayBackTime(0);
}

void VideoControlBar::removeFromSuperview() {
  ui::View::removeFromSuperview();
  // Owned here rather than by the subclasses: both bars drop the delegate first.
  timeline_ = nullptr;
  if (fullScreen_) {
    // The full-screen bar pauses a player running at normal speed; the inline bar leaves the
    // player as it is and resets only its own display.
    if (player_ && player_->rate() == 1.0) player_->pause();
  } else {
    // timeline_ is already null here, so setPlayStop cannot reset the timeline's position. player_
    // is still set, because the ready check needs it.
    setPlayStop();
  }
  player_.reset();
  if (progress_) {
    progress_->setDelegate(nullptr);
    progress_->removeFromSuperview();
    progress_.reset();
  }
}

namespace video_landscape {

// The larger side whichever way the device is held: 390 by 844 and 844 by 390 both give 844, and
// shortSide gives 390.
double longSide() {
  const ui::Rect screen = ui::Screen::mainBounds();
  return std::max(screen.width(), screen.height());
}

double shortSide() {
  const ui::Rect screen = ui::Screen::mainBounds();
  return std::min(screen.width(), screen.height());
}

}  // namespace video_landscape
