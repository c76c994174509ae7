/*
 * Builds the full-screen player's top bar and keeps its buttons at the right edge when the width
 * changes. create makes the parts and gives the bar the screen's long side as width; setFrame and
 * setTitleWidthConstraint then lay it out again. The title's width is a stored value of its own
 * and does not follow the bar's width. No button gets an action here.
 */
#include "view/media/VideoPlayFullScreenTopView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

ui::Nib::Objects buildVideoPlayFullScreenTopView(ui::Responder*) { return {VideoPlayFullScreenTopView::create()}; }

}  // namespace

std::shared_ptr<VideoPlayFullScreenTopView> VideoPlayFullScreenTopView::create() {
  auto view = std::make_shared<VideoPlayFullScreenTopView>();
  view->build();
  return view;
}

void VideoPlayFullScreenTopView::build() {
  setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.6));
  topBackButton_ = std::make_shared<ui::Button>();
  topBackButton_->setImage(ui::Image::named("back_btn_normal.png"), ui::ControlStateNormal);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFont(16));
  titleLabel_->setTextColor(ui::Color::white());
  topShareButton_ = std::make_shared<ui::Button>();
  topShareButton_->setImage(ui::Image::named("video_full_share"), ui::ControlStateNormal);
  topFavButton_ = std::make_shared<ui::Button>();
  topFavButton_->setImage(ui::Image::named("video_fav"), ui::ControlStateNormal);
  topAirplayButton_ = std::make_shared<ui::Button>();
  topAirplayButton_->setImage(ui::Image::named("video_full_airplay"), ui::ControlStateNormal);
  topAirplayButton_->setHidden(true);
  spLine1_ = std::make_shared<ui::Label>();
  spLine2_ = std::make_shared<ui::Label>();
  for (auto& line : {spLine1_, spLine2_}) line->setBackgroundColor(ui::Color::rgb255(73, 73, 73));
  // The element type is spelled out because labels and buttons have different pointer types; each
  // is converted to a view pointer.
  for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{
           topBackButton_, titleLabel_, topShareButton_, spLine1_, topFavButton_, spLine2_, topAirplayButton_})
    addSubview(view);
  const ui::Rect screen = ui::Screen::mainBounds();
  // The longer side is the landscape width whichever way the screen bounds are reported.
  const double longSide = std::max(screen.width(), screen.height());
  // Has to be set before layoutParts reads it; a long side of 568 gives 388.
  titleWidth_ = longSide - 180;
  ui::View::setFrame(ui::Rect(0, 0, longSide, kHeight));
  layoutParts();
}

void VideoPlayFullScreenTopView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  // Skips the layout for a frame set before build has made the parts.
  if (titleLabel_) layoutParts();
}

// Needs a built bar, since it lays out at once. A negative width becomes 0.
void VideoPlayFullScreenTopView::setTitleWidthConstraint(double width) {
  titleWidth_ = std::max(0.0, width);
  layoutParts();
}

void VideoPlayFullScreenTopView::layoutParts() {
  const double w = bounds().width();
  topBackButton_->setFrame(ui::Rect(0, 0, 50, kHeight));
  titleLabel_->setFrame(ui::Rect(55, 10, titleWidth_, 30));
  // From the right: AirPlay slot, favourite, line, share, line.
  topFavButton_->setFrame(ui::Rect(std::max(0.0, w - 100), 0, 50, kHeight));
  // At a width of 568 the favourite button starts at 468 with this line at 467, and share starts
  // at 417 with its line at 416. The last 50 points stay reserved for AirPlay although that button
  // is hidden.
  spLine2_->setFrame(ui::Rect(std::max(0.0, w - 101), 15, 0.5, 20));
  topShareButton_->setFrame(ui::Rect(std::max(0.0, w - 151), 0, 50, kHeight));
  spLine1_->setFrame(ui::Rect(std::max(0.0, w - 152), 15, 0.5, 20));
  topAirplayButton_->setFrame(ui::Rect(std::max(0.0, w - 50), 0, 50, kHeight));
}

TVAPP_INTERFACE_REGISTRATIONS(VideoPlayFullScreenTopView) {
  ui::Nib::registerBuilder(VideoPlayFullScreenTopView::kInterfaceFile, buildVideoPlayFullScreenTopView);
}
