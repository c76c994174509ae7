#include "view/media/VideoPlayControlView.h"

#include "view/media/MediaProgressView.h"

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Logger.h"
#include "platform/media/Player.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The interface file: the bar alone; the player places it over its picture.
ui::Nib::Objects buildVideoPlayControlView(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto bar = VideoPlayControlView::create();
  bar->setFrame(ui::Rect(0, 0, width, width * 3 / 4));
  return {bar};
}

const ui::Nib::Registrar kVideoPlayControlViewRegistrar(VideoPlayControlView::kInterfaceFile,
                                                        buildVideoPlayControlView);

constexpr const char* kStampPattern = "yyyyMMddHHmmss";
constexpr size_t kStampLength = 14;

}  // namespace

std::shared_ptr<VideoPlayControlView> VideoPlayControlView::create() {
  auto bar = std::make_shared<VideoPlayControlView>();
  bar->build();
  return bar;
}

VideoPlayControlView::VideoPlayControlView() = default;

VideoPlayControlView::~VideoPlayControlView() {
  if (progress_) progress_->setDelegate(nullptr);
}

void VideoPlayControlView::build() {
  setBackgroundColor(ui::Color::clear());
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFont(15));
  titleLabel_->setTextColor(ui::Color::white());
  bottomBar_ = std::make_shared<ui::View>();
  bottomBar_->setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.6));
  btnPlay_ = std::make_shared<ui::Button>();
  btnPlay_->setImage(ui::Image::named(playImage_), ui::ControlStateNormal);
  btnPlay_->addTarget(
      this,
      [this](ui::Control*, const ui::Event*) {
        if (playDelegate_) playDelegate_->buttonPlayTapping();
      },
      ui::ControlEventTouchUpInside);
  btnFullScreen_ = std::make_shared<ui::Button>();
  btnFullScreen_->setImage(ui::Image::named("video_screen_switch_hs"), ui::ControlStateNormal);
  btnFullScreen_->addTarget(
      this,
      [this](ui::Control*, const ui::Event*) {
        if (playDelegate_) playDelegate_->buttonFullScreen();
      },
      ui::ControlEventTouchUpInside);
  currentTimeLabel_ = std::make_shared<ui::Label>();
  totalTimeLabel_ = std::make_shared<ui::Label>();
  for (auto& label : {currentTimeLabel_, totalTimeLabel_}) {
    label->setFont(ui::Font::systemFont(11));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("00:00");
  }
  progress_ = MediaProgressView::initWithFrame(ui::Rect(0, 0, 100, MediaProgressView::kHeight));
  progress_->setDelegate(this);
  bottomBar_->addSubview(btnPlay_);
  bottomBar_->addSubview(currentTimeLabel_);
  bottomBar_->addSubview(progress_);
  bottomBar_->addSubview(totalTimeLabel_);
  bottomBar_->addSubview(btnFullScreen_);
  addSubview(titleLabel_);
  addSubview(bottomBar_);
  layoutParts();
}

void VideoPlayControlView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  if (bottomBar_) layoutParts();
}

void VideoPlayControlView::layoutParts() {
  const double w = bounds().width(), h = bounds().height();
  // The page's back button sits at the top left.
  titleLabel_->setFrame(ui::Rect(44, 12, std::max(0.0, w - 54), 20));
  bottomBar_->setFrame(ui::Rect(0, std::max(0.0, h - kBarHeight), w, kBarHeight));
  double x = 0;
  btnPlay_->setFrame(ui::Rect(0, 0, btnPlay_->isHidden() ? 0 : kBarHeight, kBarHeight));
  x = btnPlay_->isHidden() ? 8 : kBarHeight;
  const double fullWidth = btnFullScreen_->isHidden() ? 8 : kBarHeight;
  btnFullScreen_->setFrame(ui::Rect(w - kBarHeight, 0, kBarHeight, kBarHeight));
  currentTimeLabel_->setFrame(ui::Rect(x, 0, 50, kBarHeight));
  totalTimeLabel_->setFrame(ui::Rect(std::max(x + 50, w - fullWidth - 50), 0, 50, kBarHeight));
  progress_->setFrame(ui::Rect(x + 50, (kBarHeight - MediaProgressView::kHeight) / 2,
                               std::max(0.0, w - fullWidth - 100 - x), MediaProgressView::kHeight));
}

void VideoPlayControlView::setIsShot(bool value) {
  isShot_ = value;
  // A reader's own video: no title line.
  titleLabel_->setHidden(value);
}

void VideoPlayControlView::setIsNOFullSC(bool value) {
  isNOFullSC_ = value;
  btnFullScreen_->setHidden(value);
  layoutParts();
}

void VideoPlayControlView::setIsLive(bool live, bool isProcessUrl) {
  isLive_ = live;
  isProcessUrl_ = isProcessUrl;
  currentTimeLabel_->setHidden(live);
  totalTimeLabel_->setHidden(live);
  progress_->setHidden(live);
  layoutParts();
}

std::string VideoPlayControlView::stampText(int64_t seconds) {
  return foundation::formatDate(static_cast<double>(seconds), kStampPattern);
}

std::optional<int64_t> VideoPlayControlView::stampSeconds(const std::string& address, const std::string& key) {
  const size_t at = address.find(key);
  if (at == std::string::npos || address.size() < at + key.size() + kStampLength) return std::nullopt;
  const std::string text = address.substr(at + key.size(), kStampLength);
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  auto seconds = foundation::parseDate(text, kStampPattern);
  if (!seconds) return std::nullopt;
  return static_cast<int64_t>(*seconds);
}

void VideoPlayControlView::setMoviePlayerController(const std::shared_ptr<media::Player>& player) {
  player_ = player;
  if (!playDelegate_) return;
  if (isProcessUrl_ && player_ && player_->currentItem()) {
    const std::string& address = player_->currentItem()->asset()->url();
    // "wsStreamTimeABS=" is also the start of "wsStreamTimeABSEnd=": the start is the first one.
    playDelegate_->setStartTime(stampSeconds(address, kStartKey).value_or(0));
    playDelegate_->setEndTime(stampSeconds(address, kEndKey).value_or(0));
    playDelegate_->setStartTimeOffset(0);
  }
  playDelegate_->setCurrentPlayBackTime(0);
}

std::string VideoPlayControlView::clockText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const auto whole = static_cast<int64_t>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(whole / 60),
                static_cast<long long>(whole % 60));
  return text;
}

void VideoPlayControlView::refreshView() {
  if (!playDelegate_ || !player_ || !player_->currentItem()) return;
  const auto& item = player_->currentItem();
  const int64_t window = playDelegate_->endTime() - playDelegate_->startTime();
  double length = 0;
  if (isProcessUrl_ && window >= 1)
    length = static_cast<double>(window);
  else if (item->duration().isNumeric())
    length = item->duration().seconds();
  // The shown position never goes backwards while an item plays.
  const double playerTime = player_->currentTime().isNumeric() ? player_->currentTime().seconds() : 0;
  double position = playDelegate_->currentPlayBackTime();
  if (playerTime >= position)
    position = playerTime;
  else if (player_->rate() != 0)
    position += 0.1999;
  playDelegate_->setCurrentPlayBackTime(position);
  const double shown = position + static_cast<double>(playDelegate_->startTimeOffset());
  currentTimeLabel_->setText(clockText(shown));
  totalTimeLabel_->setText(clockText(length));
  double loaded = 0;
  if (!item->loadedTimeRanges().empty()) loaded = item->loadedTimeRanges().front().endSeconds();
  progress_->setAllTime(length > 0 ? length : 1);
  progress_->setCurrentTimer(shown, loaded + static_cast<double>(playDelegate_->startTimeOffset()));
}

void VideoPlayControlView::reset() {
  currentTimeLabel_->setText("00:00");
  totalTimeLabel_->setText("00:00");
  if (!playDelegate_) return;
  playDelegate_->setStartTime(0);
  playDelegate_->setCurrentPlayBackTime(0);
  playDelegate_->setStartTimeOffset(0);
}

void VideoPlayControlView::setPlayImage(const std::string& name) {
  playImage_ = name;
  btnPlay_->setImage(ui::Image::named(name), ui::ControlStateNormal);
}

void VideoPlayControlView::setPlayPlaying() { setPlayImage("video_pause"); }

void VideoPlayControlView::setPlayPaused() { setPlayImage("video_play"); }

void VideoPlayControlView::setPlayStop() {
  const auto& item = player_ ? player_->currentItem() : nullptr;
  if (item && item->status() == media::PlayerItemStatus::ReadyToPlay) return;
  setPlayImage("video_play");
  currentTimeLabel_->setText("00:00");
  totalTimeLabel_->setText("00:00");
}

double VideoPlayControlView::currentPlayBackTime() const {
  return playDelegate_ ? playDelegate_->currentPlayBackTime() : 0;
}

void VideoPlayControlView::setCurrentPlayBackTime(double value) {
  if (playDelegate_) playDelegate_->setCurrentPlayBackTime(value);
}

void VideoPlayControlView::progressViewSelectCurrentTime(MediaProgressView&, int64_t seconds) { seekTo(seconds); }

void VideoPlayControlView::seekTo(int64_t seconds) {
  if (!player_ || !player_->currentItem() || !playDelegate_ || isLive_) return;
  if (seconds < 0) seconds = 0;
  if (!isProcessUrl_) {
    player_->seekToTime(media::Time::make(seconds, 1));
    return;
  }
  // Time shift: the stream of the window from the chosen moment on, as a new item.
  std::string address = player_->currentItem()->asset()->url();
  const size_t at = address.find(kStartKey);
  if (at == std::string::npos || address.size() < at + std::string(kStartKey).size() + kStampLength) {
    foundation::log::info("video: no time-shift window in the address; seek ignored");
    return;
  }
  playDelegate_->setStartTimeOffset(seconds);
  address.replace(at + std::string(kStartKey).size(), kStampLength, stampText(playDelegate_->startTime() + seconds));
  player_->replaceCurrentItemWithPlayerItem(media::PlayerItem::playerItemWithURL(address));
  playDelegate_->setCurrentPlayBackTime(0);
}
