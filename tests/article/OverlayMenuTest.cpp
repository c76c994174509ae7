// The overlay menu over a blurred snapshot of a view.
#include "support/UiSandbox.h"

#include "view/content/NewsMoreMenuModalView.h"

#include "platform/ui/ImageFilter.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

// Counts calls, so the test can tell a tap on the menu's item, which raises the count to 1, from a
// tap beside it, which leaves it there.
class SnappingListener : public NewsMoreMenuModalViewDelegate {
 public:
  void touchSnapping() override { ++count; }
  int count = 0;
};

// The red and blue channels of a pixel.
std::pair<int, int> redBlue(const ui::Image& image, int x, int y) {
  // Four bytes per pixel, rows stored one after another. Coordinates are pixels, not points: pixel
  // (39, 10) of an 80-pixel row starts at byte (10 * 80 + 39) * 4 = 3356, with blue at 3358.
  const auto& px = image.rgba();
  const size_t at = (static_cast<size_t>(y) * image.pixelWidth() + x) * 4;
  return {px[at], px[at + 2]};
}

TEST(OverlayMenuTest, ShowsABlurredSnapshotAndClosesOnAnyTap) {
  testing_support::UiSandbox sb;
  auto capture = std::make_shared<ui::View>(ui::Rect(0, 0, 40, 20));
  auto left = std::make_shared<ui::View>(ui::Rect(0, 0, 20, 20));
  left->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
  auto right = std::make_shared<ui::View>(ui::Rect(20, 0, 20, 20));
  right->setBackgroundColor(ui::Color::rgb255(0, 0, 255));
  capture->addSubview(left);
  capture->addSubview(right);

  auto menu = NewsMoreMenuModalView::loadFromNib();
  ASSERT_TRUE(menu);
  EXPECT_DOUBLE_EQ(menu->menuBorderView->layer().cornerRadius, 5);
  SnappingListener listener;
  menu->setDelegate(&listener);
  menu->setCaptureView(capture);
  menu->show(false);
  EXPECT_EQ(menu->superview(), sb.window.get());
  EXPECT_EQ(menu->frame(), ui::Screen::mainBounds());
  auto picture = menu->bgImageView->image();
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->pixelWidth(), 80);  // 40 points at scale 2
  // Far from the seam the colours stay; at the seam they mix.
  EXPECT_EQ(redBlue(*picture, 2, 10), std::make_pair(255, 0));
  EXPECT_EQ(redBlue(*picture, 77, 10), std::make_pair(0, 255));
  // The seam lies at 20 points, which is pixel 40 at scale 2. Pixel 39 is the last red column, so
  // blue there can come only from the blur.
  auto [red, blue] = redBlue(*picture, 39, 10);
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);

  ASSERT_TRUE(sb.driver.tap("截屏分享"));
  EXPECT_FALSE(menu->superview());
  EXPECT_EQ(listener.count, 1);

  // The same menu is shown again, so closing must leave it reusable. This tap misses the item: the
  // menu still closes, but the listener hears nothing new.
  menu->show(false);
  ASSERT_TRUE(sb.driver.tapAt({5, 300}));
  EXPECT_FALSE(menu->superview());
  EXPECT_EQ(listener.count, 1);
}

TEST(OverlayMenuTest, BlurKeepsSizeAndFlatColour) {
  // Averaging equal pixels must give the same value. In so small an image this also covers the
  // borders, which would change if pixels outside counted as black.
  auto flat = ui::Image::filled(6, 4, 0x336699FF);
  auto blurred = ui::gaussianBlur(*flat, 1.2);
  ASSERT_TRUE(blurred);
  EXPECT_EQ(blurred->pixelWidth(), 6);
  EXPECT_EQ(blurred->pixelHeight(), 4);
  EXPECT_EQ(blurred->rgba(), flat->rgba());
}

}  // namespace
