/*
 * Draws a navigation bar whose title is too long for it and counts dark pixels to see where the
 * text lands. The test builds a screen with a custom left button and a text button on the right,
 * lays the window out, renders the whole application into a canvas, and then measures areas taken
 * from the views themselves. Layout has to come before those areas are read.
 */
#include "platform/device/Device.h"
#include "platform/foundation/Clock.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using render::Canvas;
using render::Color;

namespace {

int darkPixelsIn(const Canvas& canvas, const ui::Rect& area) {
  double s = canvas.scale();
  int n = 0;
  // Points become whole pixels, rounded outwards: at scale 2, an edge at 100.3 pt starts at pixel
  // 200. Nothing is clamped, so the area has to lie on the canvas.
  for (int y = static_cast<int>(std::floor(area.minY() * s)); y < static_cast<int>(std::ceil(area.maxY() * s)); ++y)
    for (int x = static_cast<int>(std::floor(area.minX() * s)); x < static_cast<int>(std::ceil(area.maxX() * s)); ++x) {
      Color c = canvas.pixel(x, y);
      // One bright channel is enough to fail, so red (200, 30, 40) does not count.
      n += c.red8() < 90 && c.green8() < 90 && c.blue8() < 90;
    }
  return n;
}

ui::Rect inWindow(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

class NavigationBarDrawing : public ::testing::Test {
 protected:
  void SetUp() override { foundation::Clock::install(&clock_); }
  // The clock is a member of the fixture, so it is taken out of use before the fixture is
  // destroyed.
  void TearDown() override { foundation::Clock::install(nullptr); }
  foundation::ManualClock clock_{1.7e9};
};

}  // namespace

// A title too long for the bar is drawn cut between the buttons: none of its black ink lands on
// the back button (white title on a red picture) or on the right button (blue title).
TEST_F(NavigationBarDrawing, LongTitleIsCutBetweenTheButtons) {
  auto screen = std::make_shared<ui::ViewController>();
  auto back = std::make_shared<ui::Button>(ui::Rect(0, 0, 60, 44));
  back->setTitle("返回", ui::ControlStateNormal);
  back->setBackgroundColor(ui::Color::rgb255(200, 30, 40));
  screen->navigationItem().setLeftBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(back)});
  screen->navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle("分享"));
  auto title = std::make_shared<ui::Label>();
  title->setFont(ui::Font::boldSystemFont(20));
  title->setText("这是一条非常非常非常非常非常非常非常非常长的新闻标题");
  title->sizeToFit();
  screen->navigationItem().setTitleView(title);
  auto nav = std::make_shared<ui::NavigationController>(screen);
  nav->navigationBar().setTranslucent(false);
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();

  Canvas canvas = render::ViewRenderer().renderApplication();
  ui::Rect titleArea = inWindow(*title);
  ui::View* share = screen->navigationItem().rightBarButtonItemForTesting()->barView().get();
  EXPECT_GT(darkPixelsIn(canvas, titleArea), 200);
  // The cut text reaches the end of its narrowed box (an ellipsis there), and goes no further.
  EXPECT_GT(darkPixelsIn(canvas, ui::Rect(titleArea.maxX() - 24, titleArea.y(), 24, titleArea.height())), 4);
  EXPECT_EQ(darkPixelsIn(canvas, inWindow(*back)), 0);
  EXPECT_EQ(darkPixelsIn(canvas, inWindow(*share)), 0);
  // The strip starts half a point past the title, one pixel at scale 2, so ink on the title's own
  // edge is not counted.
  EXPECT_EQ(
      darkPixelsIn(canvas, ui::Rect(titleArea.maxX() + 0.5, 20, inWindow(*share).minX() - titleArea.maxX() - 0.5, 44)),
      0);
}
