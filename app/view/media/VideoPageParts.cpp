/*
 * Lays out the frame that pages with a player on top share, and creates and tears down that
 * player. The sizes come from the screen bounds: a 20-point strip, then a picture area 3/4 as high
 * as the screen is wide. The pager's top height is the same sum, so the two must change together.
 * placeVideoView fills the picture area and dropVideoView ends what it started.
 */
#include "view/media/VideoPageParts.h"

#include "view/common/ViewPagerController.h"
#include "view/common/ViewTool.h"
#include "view/media/VideoView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The shade under the back arrow and the player's title at the top of the video.
constexpr double kControlShadeHeight = 56;

}  // namespace

VideoPageFrame buildVideoPageFrame() {
  const ui::Rect screen = ui::Screen::mainBounds();
  VideoPageFrame frame;
  frame.root = std::make_shared<ui::View>(screen);
  frame.root->setBackgroundColor(ui::Color::white());
  auto top = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), 20));
  top->setBackgroundColor(ui::Color::black());
  top->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  frame.video = std::make_shared<ui::View>(ui::Rect(0, 20, screen.width(), screen.width() * 3 / 4));
  frame.video->setBackgroundColor(ui::Color::black());
  frame.video->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  frame.video->setClipsToBounds(true);
  frame.back = std::make_shared<ui::Button>(ui::Rect(0, 20, 44, 44));
  frame.back->setImage(ui::Image::named("back_white"), ui::ControlStateNormal);
  frame.root->addSubview(top);
  // The order of adding is the stacking order: the shade lies over the picture, and the back
  // button comes last so that neither covers it.
  frame.root->addSubview(frame.video);
  frame.root->addSubview(ViewTool::topShade(ui::Rect(0, 20, screen.width(), kControlShadeHeight)));
  frame.root->addSubview(frame.back);
  return frame;
}

void styleVideoPager(ViewPagerController& pager) {
  pager.setUnSelectTextColor(ui::Color::black());
  pager.setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  pager.setUnSelectBgColor(ui::Color::white());
  pager.setSelectBgColor(ui::Color::white());
  // The bottom edge of the picture area: on a screen 320 wide, 240 + 20 = 260.
  pager.setTopHeight(ui::Screen::mainBounds().width() * 3 / 4 + 20);
  pager.setEdgesForExtendedLayout(0);
}

std::shared_ptr<ui::Label> videoPageTabLabel(const std::string& title) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(16));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(title);
  label->sizeToFit();
  return label;
}

std::shared_ptr<VideoView> placeVideoView(ui::View* area) {
  auto player = ui::Nib::loadFirst<VideoView>(VideoView::kInterfaceFile);
  // With no area the player is still returned, but unplaced.
  if (!player || !area) return player;
  player->setFrame(area->bounds());
  player->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  area->addSubview(player);
  return player;
}

// Takes the caller's own pointer and empties it, so a second call does nothing. The player is
// stopped while it is still on the page, then removed.
void dropVideoView(std::shared_ptr<VideoView>& player) {
  if (!player) return;
  player->back();
  player->cansuo();
  player->removeFromSuperview();
  player.reset();
}
