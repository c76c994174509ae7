/*
 * Builds the landscape control bar from VideoControlBar's common parts plus a sound button at the
 * right end. It is sized by the screen's long side, because the overlay is turned while the screen
 * bounds may still be portrait. layoutForMode adds the seek bar for items that are not live, and
 * layoutParts places the rest for the current width.
 */
#include "view/media/VideoPlayFullScreenControlView.h"

#include "view/media/MediaProgressView.h"

#include "platform/media/Player.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

ui::Nib::Objects buildVideoPlayFullScreenControlView(ui::Responder*) {
  return {VideoPlayFullScreenControlView::create()};
}

// The landscape width: the screen's long side.
using video_landscape::longSide;

}  // namespace

std::shared_ptr<VideoPlayFullScreenControlView> VideoPlayFullScreenControlView::create() {
  auto bar = std::make_shared<VideoPlayFullScreenControlView>();
  bar->build();
  return bar;
}

VideoPlayFullScreenControlView::VideoPlayFullScreenControlView() : VideoControlBar(true) {}

void VideoPlayFullScreenControlView::build() {
  buildCommon();
  soundBtn_ = std::make_shared<ui::Button>();
  soundBtn_->setImage(ui::Image::named("video_full_sound"), ui::ControlStateNormal);
  bottomBar_->addSubview(soundBtn_);
  // Calls the base version because the parts are laid out explicitly on the next line.
  ui::View::setFrame(ui::Rect(0, 0, longSide(), kBarHeight));
  layoutParts();
}

void VideoPlayFullScreenControlView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  if (bottomBar_) layoutParts();
}

void VideoPlayFullScreenControlView::layoutParts() {
  const double w = bounds().width();
  bottomBar_->setFrame(ui::Rect(0, 0, w, kBarHeight));
  btnPlay_->setFrame(ui::Rect(0, 0, kBarHeight, kBarHeight));
  progressCollectionView_->setFrame(ui::Rect(kBarHeight, 0, std::max(0.0, w - kBarHeight), kBarHeight));
  labLeftTime_->setFrame(ui::Rect(kBarHeight, 0, 50, kBarHeight));
  // At a width of 568 the label runs from 458 to 508, and the sound button starts at 518.
  labRightTime_->setFrame(ui::Rect(std::max(0.0, w - 110), 0, 50, kBarHeight));
  soundBtn_->setFrame(ui::Rect(std::max(0.0, w - kBarHeight), 0, kBarHeight, kBarHeight));
}

void VideoPlayFullScreenControlView::layoutForMode() {
  if (isLive_) {
    labLeftTime_->setHidden(true);
    labRightTime_->setHidden(true);
    // Live returns before a seek bar is made.
    return;
  }
  labLeftTime_->setHidden(false);
  labRightTime_->setHidden(false);
  // With a long side of 568 the bar is 358 wide; from the seek area's start at 50 it covers 100 to
  // 458, ending where the right label begins.
  makeProgress(ui::Rect(50, 8, longSide() - 210, 18));
  progress_->setClipsToBounds(true);
}

// A player at any other rate, paused included, is let go without a pause call. A second call does
// nothing.
void VideoPlayFullScreenControlView::stopAVPlayer() {
  if (player_ && player_->rate() == 1.0) player_->pause();
  player_.reset();
}

TVAPP_INTERFACE_REGISTRATIONS(VideoPlayFullScreenControlView) {
  ui::Nib::registerBuilder(VideoPlayFullScreenControlView::kInterfaceFile, buildVideoPlayFullScreenControlView);
}
