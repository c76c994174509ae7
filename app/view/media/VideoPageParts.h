#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class VideoView;
class ViewPagerController;

// What the item pages with the inline player on top share (the live TV page and the on-demand
// video page): their interface file's layout, the pager's look under the player, a tab's title,
// and the player of one appearance.

struct VideoPageFrame {
  std::shared_ptr<ui::View> root;
  // The area that holds the player, under the status bar, the screen's width and 3/4 of it high.
  std::shared_ptr<ui::View> video;
  // The way out, over the picture (the pages hide the navigation bar).
  std::shared_ptr<ui::Button> back;
};
VideoPageFrame buildVideoPageFrame();

// Black text on white, the selected tab red; the tabs start under the player.
void styleVideoPager(ViewPagerController& pager);

// A tab's title: system font 16, centred, on a clear background, sized to fit.
std::shared_ptr<ui::Label> videoPageTabLabel(const std::string& title);

// A new player from its interface file, filling the area (none when the file makes none).
std::shared_ptr<VideoView> placeVideoView(ui::View* area);
// Stops the player for good and takes it off the page.
void dropVideoView(std::shared_ptr<VideoView>& player);
