// The notice strips as a person sees them: pictures of the game page's and the room's strip taken
// seconds apart show the announcements running through the strip.
#include "GameFixture.h"

#include "platform/render/ViewRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game_test {
namespace {

// The ticker's grey text.
const render::Color kTickerText = render::Color::rgb8(118, 118, 118);

class NoticeStripPictureTest : public GameWorld {
 protected:
  // The pixels of the strip right of its heading (where the ticker runs), at the clock's time.
  std::vector<render::Color> tickerPixels(const std::string& heading) {
    ui::View* title = sb.driver.find(heading);
    EXPECT_NE(title, nullptr) << heading;
    if (!title || !title->superview()) return {};
    const ui::View& strip = *title->superview();
    const ui::Rect area = strip.convertRectToView(strip.bounds(), nullptr);
    render::RenderOptions options;
    options.statusBar = false;
    const render::Canvas canvas = render::ViewRenderer(options).renderWindow(*sb.window);
    const double s = canvas.scale();
    std::vector<render::Color> pixels;
    for (int y = int(std::ceil(area.minY() * s)); y < int(area.maxY() * s); ++y)
      for (int x = int(std::ceil((area.minX() + ShakeDraw::kTickerLeft) * s)); x < int(area.maxX() * s); ++x)
        pixels.push_back(canvas.pixel(x, y));
    return pixels;
  }
  static int textPixels(const std::vector<render::Color>& pixels) {
    int n = 0;
    for (const auto& c : pixels)
      if (c.isCloseForTesting(kTickerText, 30)) ++n;
    return n;
  }
  // Two pictures a second and a half apart, each showing text, and not the same (both inside the
  // first run of the text, which starts past the strip's right edge).
  void expectRunningText(const std::string& heading) {
    sb.advance(2);
    const auto first = tickerPixels(heading);
    sb.advance(1.5);
    const auto second = tickerPixels(heading);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    EXPECT_GT(textPixels(first), 50) << "the announcement shows inside the strip";
    EXPECT_GT(textPixels(second), 50) << "and still does a moment later";
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
      if (!first[i].isCloseForTesting(second[i], 8)) ++differing;
    EXPECT_GT(differing, 50) << "it has moved on";
  }
};

TEST_F(NoticeStripPictureTest, TheGamePagesWinnersRunThroughItsStrip) {
  openGamePage();
  expectRunningText("中奖公告：");
}

TEST_F(NoticeStripPictureTest, TheRoomsAnnouncementsRunThroughItsStrip) {
  signIn();
  openRoom("12");
  waitFor(CycleNoticeView::kRoomAction, 1);
  expectRunningText("房间公告：");
}

}  // namespace
}  // namespace game_test
