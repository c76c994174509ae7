/*
 * Builds the inline control bar on top of the parts that VideoControlBar makes, and places them by
 * plain arithmetic from the right and left edges. create makes the bar and its parts in one go.
 * After that, layoutForMode decides what shows for live, on-demand or a reader's own video, and
 * layoutParts computes the frames, also on a change of size. Taps on the full-screen button go to
 * the delegate.
 */
#include "view/media/VideoPlayControlView.h"

#include "view/media/MediaProgressView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

// The interface file: the bar alone; the player places it over its picture.
ui::Nib::Objects buildVideoPlayControlView(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto bar = VideoPlayControlView::create();
  bar->setFrame(ui::Rect(0, 0, width, width * 3 / 4));
  return {bar};
}

}  // namespace

std::shared_ptr<VideoPlayControlView> VideoPlayControlView::create() {
  auto bar = std::make_shared<VideoPlayControlView>();
  bar->build();
  return bar;
}

VideoPlayControlView::VideoPlayControlView() : VideoControlBar(false) {}

void VideoPlayControlView::build() {
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // Must come first: the bottom bar that takes the new buttons below is made there.
  buildCommon();
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFont(15));
  titleLabel_->setTextColor(ui::Color::white());
  fullScreenButton_ = std::make_shared<ui::Button>();
  fullScreenButton_->setImage(ui::Image::named("video_screen_switch_hs"), ui::ControlStateNormal);
  fullScreenButton_->addTarget(
      this, [this](ui::Control*, const ui::Event*) { btnFullScreenTapping(); }, ui::ControlEventTouchUpInside);
  airPlayButton_ = std::make_shared<ui::Button>();
  airPlayButton_->setImage(ui::Image::named("video_full_airplay"), ui::ControlStateNormal);
  airPlayButton_->setHidden(true);
  lineLabel_ = std::make_shared<ui::Label>();
  lineLabel_->setBackgroundColor(ui::Color::rgb255(80, 80, 80));
  bottomBar_->addSubview(airPlayButton_);
  bottomBar_->addSubview(lineLabel_);
  bottomBar_->addSubview(fullScreenButton_);
  addSubview(titleLabel_);
  layoutParts();
}

void VideoPlayControlView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  // A frame may be set before build has run; layoutParts dereferences the parts, so it has to wait
  // for them.
  if (bottomBar_) layoutParts();
}

void VideoPlayControlView::layoutParts() {
  // The zero floors below keep widths and positions from going negative while the bar has no size
  // yet, as when build lays it out.
  const double w = bounds().width(), h = bounds().height();
  // The page's back button sits at the top left.
  titleLabel_->setFrame(ui::Rect(44, 12, std::max(0.0, w - 54), 20));
  bottomBar_->setFrame(ui::Rect(0, std::max(0.0, h - kBarHeight), w, kBarHeight));
  btnPlay_->setFrame(ui::Rect(0, 0, kBarHeight, kBarHeight));
  // The seek area starts after the play button; the seek bar leaves room for the left label.
  progressCollectionView_->setFrame(ui::Rect(kBarHeight, 0, std::max(0.0, w - kBarHeight), kBarHeight));
  labLeftTime_->setFrame(ui::Rect(kBarHeight, 0, 50, kBarHeight));
  // At a width of 320 with the full-screen slot at 40, the inset is 70 and the label runs from 200
  // to 250, where the AirPlay slot begins. For a reader's own video the inset is 0 and the label
  // ends at the right edge.
  const double rightInset = isShot_ ? 0 : 70 + (kBarHeight - fullScreenSlot_);
  labRightTime_->setFrame(ui::Rect(std::max(0.0, w - rightInset - 50), 0, 50, kBarHeight));
  airPlayButton_->setFrame(ui::Rect(std::max(0.0, w - 70), 5, 30, 30));
  lineLabel_->setFrame(ui::Rect(std::max(0.0, w - fullScreenSlot_ - 1), 10, 1, kBarHeight - 20));
  fullScreenButton_->setFrame(ui::Rect(std::max(0.0, w - fullScreenSlot_), 0, fullScreenSlot_, kBarHeight));
}

void VideoPlayControlView::layoutForMode() {
  const double w = ui::Screen::mainBounds().width();
  airPlayButton_->setHidden(true);
  if (isNOFullSC_) {
    fullScreenButton_->setHidden(true);
    // Set before layoutParts runs in either branch below, so the button gets no width and the
    // separator moves to the right edge.
    fullScreenSlot_ = 0;
  }
  if (isLive_) {
    labLeftTime_->setHidden(true);
    labRightTime_->setHidden(true);
    // A live bar may never have had a seek bar made, so the pointer can be null here.
    if (progress_) progress_->setHidden(true);
    layoutParts();
    return;
  }
  labLeftTime_->setHidden(false);
  labRightTime_->setHidden(false);
  // Relative to the seek area, which starts at 40: on a screen 320 wide the bar is 110 wide and
  // runs from 90 to 200, between the two time labels.
  ui::Rect frame(50, 2, w - 210, 18);
  if (isShot_) {
    airPlayButton_->setHidden(true);
    fullScreenButton_->setHidden(true);
    lineLabel_->setHidden(true);
    frame = ui::Rect(50, 2, w - 130, 18);
  }
  makeProgress(frame);
  titleLabel_->setHidden(true);
  progressCollectionView_->setBackgroundColor(ui::Color::clear());
  layoutParts();
}

void VideoPlayControlView::btnFullScreenTapping() {
  // playDelegate() gives null once the timeline delegate is cleared, so the raw pointer is used
  // only after that check.
  if (!playDelegate() || !isReady()) return;
  playDelegate_->buttonFullScreen();
}

TVAPP_INTERFACE_REGISTRATIONS(VideoPlayControlView) {
  ui::Nib::registerBuilder(VideoPlayControlView::kInterfaceFile, buildVideoPlayControlView);
}
