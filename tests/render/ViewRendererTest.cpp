/*
 * Builds small view trees, renders them into a canvas and checks the picture by single pixels and
 * by counts of matching pixels in an area. Flat fills are compared at a point, while text and
 * marks are checked by how much ink of a colour falls inside a box, so the tests do not depend on
 * exact glyph shapes. Boxes come from the views after layout, from the layout functions for
 * alerts, sheets and the HUD, or from fixed coordinates. Most tests share a fixture that holds the
 * clock still; layout must run before positions are read.
 */
#include "platform/render/ViewRenderer.h"

#include "platform/device/Device.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/render/Chrome.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

using render::Canvas;
using render::Color;
using render::ViewRenderer;

namespace {

// The three colours are far enough apart to tell by one pixel, and each has a channel above 100,
// so none of them counts as dark ink in isDark.
const Color kScreenBg = Color::rgb8(230, 240, 250);
const Color kButtonRed = Color::rgb8(220, 30, 40);
const Color kImageGreen = Color::rgb8(0, 180, 0);

// Lets one constant serve both to colour a view and to state the pixel expected from it.
ui::Color uiColor(const Color& c) { return ui::Color(c.r, c.g, c.b, c.a); }

::testing::AssertionResult colorIs(const Color& actual, const Color& expected, int tolerance = 3) {
  // On a mismatch the message gives both colours as 8-bit channels, because a bare true or false
  // would not show how far off the pixel was.
  if (actual.isCloseForTesting(expected, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << actual.red8() << "," << actual.green8() << "," << actual.blue8()
                                       << "," << actual.alpha8() << ") expected (" << expected.red8() << ","
                                       << expected.green8() << "," << expected.blue8() << "," << expected.alpha8()
                                       << ")";
}

// Pixels inside `area` (points) that match.
int countWhere(const Canvas& canvas, const ui::Rect& area, const std::function<bool(const Color&)>& match) {
  // Edges are rounded outwards to whole pixels and then held to the canvas. At scale 2 the area
  // from y 226 to 274 covers pixel rows 452 to 547. An area that is empty or off the canvas gives
  // 0, so a zero count only tells something when the area is known to lie on the picture.
  double s = canvas.scale();
  int x0 = std::max(0, static_cast<int>(std::floor(area.minX() * s)));
  int y0 = std::max(0, static_cast<int>(std::floor(area.minY() * s)));
  int x1 = std::min(canvas.pixelWidth(), static_cast<int>(std::ceil(area.maxX() * s)));
  int y1 = std::min(canvas.pixelHeight(), static_cast<int>(std::ceil(area.maxY() * s)));
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (match(canvas.pixel(x, y))) ++n;
  return n;
}

// Counts pixels of whatever colour that differ from the background, for drawings whose ink is not
// dark enough for isDark or whose colour does not matter. The tolerance of 8 keeps slight shade
// differences from counting as ink.
int inkIn(const Canvas& canvas, const ui::Rect& area, const Color& background) {
  return countWhere(canvas, area, [&](const Color& c) { return !c.isCloseForTesting(background, 8); });
}

// All three channels must be low, so saturated blue or red text is not dark, and neither are the
// paler pixels at the smoothed edges of black text.
bool isDark(const Color& c) { return c.red8() < 100 && c.green8() < 100 && c.blue8() < 100; }

// Converts the bounds, which are in the view's own coordinates, up to the window. The frame would
// be relative to the superview and would miss the offsets of the views above it. For a window at
// the screen's origin the result can be used directly as canvas points.
ui::Rect inWindow(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

// A small screen as the application builds them: a window with a navigation controller whose top
// screen holds a label, a coloured button and an image view.
struct TestScreen {
  // renderApplication takes no window and finds it through the application, so a test keeps this
  // struct in scope while it draws, even if it reads none of its fields.
  ui::WindowRef window;
  std::shared_ptr<ui::NavigationController> navigation;
  std::shared_ptr<ui::ViewController> screen;
  std::shared_ptr<ui::Label> label;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::ImageView> image;
};

// Fills the screen's view first, then wraps it in the navigation controller and the window, and
// ends with a layout pass. Tests that change the bar or its items afterwards run layout again
// before they read positions.
TestScreen makeScreen() {
  TestScreen s;
  s.screen = std::make_shared<ui::ViewController>();
  s.screen->setTitle("首页 Home");
  ui::View* root = s.screen->view();
  root->setBackgroundColor(uiColor(kScreenBg));

  s.label = std::make_shared<ui::Label>(ui::Rect(20, 100, 220, 30));
  s.label->setText("新闻联播 Evening News");
  s.label->setFont(ui::Font::systemFont(17));
  root->addSubview(s.label);

  s.button = std::make_shared<ui::Button>(ui::Rect(20, 160, 140, 44));
  s.button->setBackgroundColor(uiColor(kButtonRed));
  s.button->setTitle("播放 Play", ui::ControlStateNormal);
  root->addSubview(s.button);

  s.image = std::make_shared<ui::ImageView>(ui::Rect(200, 160, 80, 60));
  // 160 × 120 pixels at scale 2 make 80 × 60 points, exactly the frame, so the picture covers the
  // view without being stretched.
  s.image->setImage(ui::Image::filled(160, 120, kImageGreen.packed(), 2));
  root->addSubview(s.image);

  s.navigation = std::make_shared<ui::NavigationController>(s.screen);
  s.window = std::make_shared<ui::Window>();
  s.window->setBackgroundColor(ui::Color::white());
  s.window->setRootViewController(s.navigation);
  s.window->makeKeyAndVisible();
  // Drawing does not lay views out, as RenderingLeavesTheModelAsItWas checks, so positions have to
  // be settled here.
  s.window->layoutIfNeeded();
  return s;
}

// Gives each test a clock that stands still, so whatever the drawing reads from it is the same in
// every run.
class ViewRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { foundation::Clock::install(&clock_); }
  // The installed pointer refers to a member of this fixture, so it is cleared before the member
  // is destroyed.
  void TearDown() override { foundation::Clock::install(nullptr); }
  // 2023-11-14 22:13:20 UTC: 06:13 in Shanghai.
  foundation::ManualClock clock_{1.7e9};
};

}  // namespace

// Checks one ordinary screen from end to end: size of the picture, flat colours, and text that
// lies inside its view and nowhere around it.
TEST_F(ViewRendererTest, ScreenShowsBackgroundButtonImageAndLabelText) {
  TestScreen s = makeScreen();
  Canvas canvas = ViewRenderer().renderApplication();
  // The screen of 375 × 667 points at scale 2. This is an ASSERT because the points sampled below
  // mean nothing on a canvas of another size.
  ASSERT_EQ(canvas.pixelWidth(), 750);
  ASSERT_EQ(canvas.pixelHeight(), 1334);

  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(300, 500), kScreenBg));

  ui::Rect button = inWindow(*s.button);
  // Two opposite corners, 3 pt in, show that the fill covers the whole frame and not just its
  // start.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(button.x() + 3, button.y() + 3), kButtonRed));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(button.maxX() - 3, button.maxY() - 3), kButtonRed));
  // The title, white by default on a custom button, is drawn inside the button.
  auto white = [](const Color& c) { return c.red8() > 200 && c.green8() > 200 && c.blue8() > 200; };
  // The screen's background (230, 240, 250) would also pass as white here, so the count is limited
  // to the button, whose red fill fails on green and blue.
  EXPECT_GT(countWhere(canvas, button, white), 30);

  ui::Rect image = inWindow(*s.image);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(image.midX(), image.midY()), kImageGreen));
  // Just 2 pt past the right edge the background must be back, so the picture has not spilled out
  // of its view.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(image.maxX() + 2, image.midY()), kScreenBg));

  // The label's text: dark ink inside its frame, none in a band around it.
  ui::Rect label = inWindow(*s.label);
  EXPECT_GT(countWhere(canvas, label, isDark), 50);
  // A negative inset grows the rectangle by 12 pt on each side, and subtracting the inner count
  // leaves the band alone. In the screen's view the label ends at y 130 and the button starts at
  // 160, so the band reaches no other text.
  ui::Rect around = label.insetBy(-12, -12);
  int outside = countWhere(canvas, around, isDark) - countWhere(canvas, label, isDark);
  EXPECT_EQ(outside, 0);
}

// The status bar's 20 pt and the bar's 44 pt make one coloured area of 64 pt. Samples at y 1 and y
// 62 lie in it, and y 70 lies below it.
TEST_F(ViewRendererTest, NavigationBarReachesUnderStatusBarAndShowsTitle) {
  TestScreen s = makeScreen();
  auto& bar = s.navigation->navigationBar();
  // An opaque bar lets the pixels be compared with the exact tint, whatever lies behind it.
  bar.setTranslucent(false);
  bar.setBarTintColor(ui::Color::rgb255(200, 30, 40));
  bar.setTitleColor(ui::Color::white());
  // The bar was changed after makeScreen had done its layout, so layout runs again before the
  // picture is taken.
  s.window->layoutIfNeeded();
  Canvas canvas = ViewRenderer().renderApplication();

  const Color barRed = Color::rgb8(200, 30, 40);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(120, 1), barRed));    // behind the status bar
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(5, 62), barRed));     // bottom of the bar
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(5, 70), kScreenBg));  // the screen below
  // The title, in the middle of the bar, in white.
  auto white = [](const Color& c) { return c.red8() > 220 && c.green8() > 220 && c.blue8() > 220; };
  // The area runs from x 100 to 275, centred on 187.5, the middle of the 375 pt screen. It has to
  // stay within the bar, since the screen's pale background would pass as white.
  EXPECT_GT(countWhere(canvas, ui::Rect(100, 20, 175, 44), white), 30);
  // Status bar content in the default (dark) style.
  EXPECT_GT(countWhere(canvas, ui::Rect(0, 0, 375, 20), isDark), 30);
}

TEST_F(ViewRendererTest, NavigationBarPictureCoversStatusBarAndBar) {
  TestScreen s = makeScreen();
  // A 64 pt bar picture: top half green, bottom half blue.
  Canvas picture(375, 64, 2);
  // The colours change at y 32, which is inside the bar and not at the status bar's edge at 20.
  // Samples at 30 and 34 on either side of it therefore show that the picture starts at the top of
  // the screen and is not squeezed into the lower 44 pt.
  picture.fillRect({0, 0, 375, 32}, Color::rgb8(0, 160, 0));
  picture.fillRect({0, 32, 375, 32}, Color::rgb8(0, 0, 200));
  auto& bar = s.navigation->navigationBar();
  // The scale of 2 matches the canvas the picture was made on: its 128 pixel rows become 64 points
  // again.
  bar.setBackgroundImage(ui::Image::withData(picture.pngData(), 2));
  bar.setShadowImage(std::make_shared<ui::Image>());
  Canvas canvas = ViewRenderer().renderApplication();
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(120, 1), Color::rgb8(0, 160, 0)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(5, 30), Color::rgb8(0, 160, 0)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(5, 34), Color::rgb8(0, 0, 200)));
  // At scale 2, y 63.5 lies in pixel row 127, the last of the bar, and y 64.25 in row 128, the
  // first below it, where a hairline would show.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(5, 63.5), Color::rgb8(0, 0, 200)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(5, 64.25), kScreenBg));  // an empty shadow picture: no hairline
}

TEST_F(ViewRendererTest, StatusBarFollowsStyleAndHiding) {
  TestScreen s = makeScreen();
  // With the bar hidden, the screen's own view lies behind the status bar. It is set to a dark
  // grey because the usual background is pale enough to be counted as white content.
  s.navigation->setNavigationBarHidden(true);
  s.screen->view()->setBackgroundColor(ui::Color::rgb255(40, 40, 40));
  auto white = [](const Color& c) { return c.red8() > 200 && c.green8() > 200 && c.blue8() > 200; };
  ui::Rect statusBar(0, 0, 375, 20);
  auto& app = ui::Application::sharedApplication();

  app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
  EXPECT_GT(countWhere(ViewRenderer().renderApplication(), statusBar, white), 30);

  // The style is still light here, so a count of zero comes from the hiding alone.
  app.setStatusBarHidden(true);
  EXPECT_EQ(countWhere(ViewRenderer().renderApplication(), statusBar, white), 0);
}

// The alert is shown but belongs to no view of the screen, so the picture gets it as an overlay,
// which can be switched off through the options.
TEST_F(ViewRendererTest, AlertIsDrawnOverTheScreenWithItsTitle) {
  TestScreen s = makeScreen();
  auto alert = ui::AlertView::make("提示 Notice", "网络不可用 The network is not reachable", nullptr, "取消",
                                   std::vector<std::string>{"确定 OK"});
  alert->show();
  Canvas canvas = ViewRenderer().renderApplication();

  // The boxes come from the layout function for the same 375 × 667 screen instead of from fixed
  // numbers, so the test checks that drawing and layout agree and still holds when the metrics
  // change.
  render::AlertLayout layout = render::alertLayout(*alert, {375, 667});
  // The screen behind is dimmed.
  Color dimmed = canvas.pixelAtPointForTesting(300, 600);
  // The background's red is 230, so it must drop below 170; a slight tint would not be enough.
  EXPECT_LT(dimmed.red8(), kScreenBg.red8() - 60);
  // The box is light, with the title in dark ink and the buttons in blue.
  EXPECT_TRUE(
      colorIs(canvas.pixelAtPointForTesting(layout.box.x() + 4, layout.box.midY()), Color::rgb8(248, 248, 248), 6));
  EXPECT_GT(countWhere(canvas, layout.title, isDark), 40);
  EXPECT_GT(countWhere(canvas, layout.message, isDark), 40);
  // Two buttons sit side by side, with the cancel button at index 0 on the left. It is an ASSERT
  // because the entries are indexed below.
  ASSERT_EQ(layout.buttons.size(), 2u);
  auto blue = [](const Color& c) { return c.blue8() > 180 && c.red8() < 120; };
  EXPECT_GT(countWhere(canvas, layout.buttons[0], blue), 20);
  EXPECT_GT(countWhere(canvas, layout.buttons[1], blue), 20);
  EXPECT_LT(layout.buttons[0].x(), layout.buttons[1].x());

  // Without overlays, the screen is as it was.
  render::RenderOptions plain;
  // The alert is still showing, yet neither its box nor its dimming may reach this picture.
  plain.overlays = false;
  EXPECT_TRUE(colorIs(ViewRenderer(plain).renderApplication().pixelAtPointForTesting(300, 600), kScreenBg));
}

// With three buttons the alert stacks them, and index and position differ: index 0 is Cancel,
// which lies at the bottom, while 1 and 2 are the others from the top down. A tap or drawing that
// goes by index has to allow for that.
TEST_F(ViewRendererTest, AlertButtonsStackWithCancelLast) {
  auto alert = ui::AlertView::make("Title", "", nullptr, "Cancel", std::vector<std::string>{"One", "Two"});
  // The layout needs only the alert and a size; the alert is never shown in this test.
  render::AlertLayout layout = render::alertLayout(*alert, {375, 667});
  ASSERT_EQ(layout.buttons.size(), 3u);
  EXPECT_LT(layout.buttons[1].y(), layout.buttons[2].y());
  EXPECT_LT(layout.buttons[2].y(), layout.buttons[0].y());
  // Cancel ends exactly at the bottom of the box, so no padding may be added under the last
  // button.
  EXPECT_DOUBLE_EQ(layout.buttons[0].maxY(), layout.box.maxY());
  EXPECT_NEAR(layout.box.midY(), 667 / 2.0, 1);
  // An empty message takes up no box at all, instead of an empty line.
  EXPECT_TRUE(layout.message.isEmpty());
}

// Unlike an alert, a sheet lists its cancel button last: index 0 is the destructive button, 1 the
// other one and 2 Cancel, which forms a group of its own under the rest.
TEST_F(ViewRendererTest, ActionSheetRisesFromTheBottom) {
  TestScreen s = makeScreen();
  auto sheet = std::make_shared<ui::ActionSheet>("分享到", nullptr, "取消", "删除", std::vector<std::string>{"微信"});
  sheet->showInView(s.window.get());
  Canvas canvas = ViewRenderer().renderApplication();
  render::SheetLayout layout = render::sheetLayout(*sheet, {375, 667});
  ASSERT_EQ(layout.buttons.size(), 3u);
  EXPECT_EQ(layout.buttons[2], layout.cancelGroup);
  // The cancel group ends 8 pt above the screen's bottom edge, at y 659.
  EXPECT_DOUBLE_EQ(layout.cancelGroup.maxY(), 667 - 8);
  EXPECT_LT(layout.group.maxY(), layout.cancelGroup.y());
  auto red = [](const Color& c) { return c.red8() > 200 && c.green8() < 120 && c.blue8() < 120; };
  auto blue = [](const Color& c) { return c.blue8() > 180 && c.red8() < 120; };
  EXPECT_GT(countWhere(canvas, layout.buttons[0], red), 20);  // destructive
  EXPECT_GT(countWhere(canvas, layout.buttons[1], blue), 20);
  EXPECT_GT(countWhere(canvas, layout.buttons[2], blue), 20);
  // The title's ink is counted against the sheet's light fill, whatever its colour, because the
  // title need not be dark.
  EXPECT_GT(inkIn(canvas, layout.title, Color::rgb8(248, 248, 248)), 20);
}

// The alert is shown after the HUD and still must not cover it, so the order on the picture does
// not follow the order of the show calls.
TEST_F(ViewRendererTest, HudIsDrawnOnTopInItsStyle) {
  TestScreen s = makeScreen();
  auto& hud = ui::ProgressHUD::shared();
  hud.show(std::string("加载中 Loading"));
  auto alert = ui::AlertView::make("Behind the HUD", "", nullptr, "OK");
  alert->show();

  Canvas light = ViewRenderer().renderApplication();
  // This layout is used for all three pictures, so the same corner is looked at with the HUD
  // light, dark and gone.
  render::HUDLayout layout = render::hudLayout(hud, {375, 667});
  // The sample near the left edge of the box, 5 pt in and 20 pt down, meets the fill and not the
  // text.
  EXPECT_TRUE(colorIs(light.pixelAtPointForTesting(layout.box.x() + 5, layout.box.y() + 20), Color::white(), 8));
  EXPECT_GT(countWhere(light, layout.indicator, isDark), 20);
  EXPECT_GT(countWhere(light, layout.status, isDark), 20);

  hud.setDefaultStyle(ui::ProgressHUD::StyleDark);
  Canvas dark = ViewRenderer().renderApplication();
  EXPECT_TRUE(isDark(dark.pixelAtPointForTesting(layout.box.x() + 5, layout.box.y() + 20)));

  hud.dismiss();
  // What is left at the corner depends on the dimming, so no fixed colour is expected. The pixel
  // is compared with one 20 pt to the left of the old box instead.
  Canvas none = ViewRenderer().renderApplication();
  // Only the alert's dimming remains at the HUD's corner.
  EXPECT_TRUE(colorIs(none.pixelAtPointForTesting(layout.box.x() + 5, layout.box.y() + 20),
                      none.pixelAtPointForTesting(layout.box.x() - 20, layout.box.y() + 20), 2));
}

// Both marks go through the one shared HUD, the success mark replacing the error without a dismiss
// between them. The box is laid out anew each time, since the two texts differ in length.
TEST_F(ViewRendererTest, HudShowsErrorAndSuccessMarks) {
  TestScreen s = makeScreen();
  auto& hud = ui::ProgressHUD::shared();
  for (bool error : {true, false}) {
    if (error)
      hud.showError("出错了");
    else
      hud.showSuccess("成功");
    Canvas canvas = ViewRenderer().renderApplication();
    render::HUDLayout layout = render::hudLayout(hud, {375, 667});
    EXPECT_GT(countWhere(canvas, layout.indicator, isDark), 40) << (error ? "error" : "success");
  }
}

// A server's message of any length makes a HUD that fits on the screen, its text cut with "…".
TEST_F(ViewRendererTest, AHudOfAVeryLongMessageFitsOnTheScreen) {
  TestScreen s = makeScreen();
  auto& hud = ui::ProgressHUD::shared();
  // The phrase has 11 characters, so 20000 repeats make 220,000 characters, or 660,000 bytes of
  // UTF-8. Laying out text of that size in full would give a box far taller than the screen.
  std::string message;
  for (int i = 0; i < 20000; ++i) message += "服务器出错了请稍后再试";
  hud.showError(message);
  // The ellipsis is already in the HUD's stored status, so the text is shortened when it is set
  // and layout never sees the whole message.
  EXPECT_TRUE(foundation::endsWith(hud.status(), "…"));
  render::HUDLayout layout = render::hudLayout(hud, {375, 667});
  // The box keeps at least 20 pt from the top and from the bottom, that is, between y 20 and 647.
  EXPECT_GE(layout.box.y(), 20);
  EXPECT_LE(layout.box.maxY(), 667 - 20);
  Canvas canvas = ViewRenderer().renderApplication();
  EXPECT_GT(countWhere(canvas, layout.status, isDark), 200);
  // TVAPP_TOUR_PICTURES keeps the picture, to look at it.
  if (const char* keep = std::getenv("TVAPP_TOUR_PICTURES"); keep && *keep) {
    EXPECT_TRUE(canvas.writePng(std::string(keep) + "/long-hud.png"));
  }
  // The HUD is shared by the whole program, so it is taken down here and not left over for a later
  // test.
  hud.dismiss();
}

// Four separate cases share one window, placed far enough apart that each sample point meets only
// its own view.
TEST_F(ViewRendererTest, WalkerAppliesClippingBoundsOriginAlphaAndHiding) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();

  // A clipping container scrolled down by 50: its child at y 50…150 shows from the container's top,
  // and the part below the container is cut.
  auto scroller = ui::View::make(ui::Rect(0, 100, 100, 80));
  scroller->setClipsToBounds(true);
  // A bounds origin of 50 puts content y 50 at the container's top, so window y is 100 + (content
  // y − 50). The container shows content 50 to 130 at window y 100 to 180. The child goes on to
  // content 150, so without the clip it would still colour the sample at window y 185.
  scroller->setBounds(ui::Rect(0, 50, 100, 80));
  auto content = ui::View::make(ui::Rect(0, 50, 100, 100));
  content->setBackgroundColor(ui::Color::rgba(0, 0, 1));
  scroller->addSubview(content);
  window->addSubview(scroller);

  auto faded = ui::View::make(ui::Rect(200, 100, 50, 50));
  faded->setBackgroundColor(ui::Color::rgba(0, 0, 1));
  // Half of blue over white gives (128, 128, 255): red and green come half from the white, and
  // blue is full in both.
  faded->setAlpha(0.5);
  window->addSubview(faded);

  auto hidden = ui::View::make(ui::Rect(200, 200, 50, 50));
  hidden->setBackgroundColor(ui::Color::black());
  hidden->setHidden(true);
  window->addSubview(hidden);

  auto unclipped = ui::View::make(ui::Rect(0, 300, 20, 20));
  auto sticking = ui::View::make(ui::Rect(30, 0, 20, 20));  // outside its superview, still seen
  sticking->setBackgroundColor(ui::Color::black());
  // The child lands at x 30 to 50 and y 300 to 320 in the window, wholly outside its 20 pt wide
  // parent. Views clip only when told to, so a walker that skips children outside the parent's
  // bounds would lose it.
  unclipped->addSubview(sticking);
  window->addSubview(unclipped);

  render::RenderOptions options;
  // Leaves the status bar's content out, so that only the views under test mark the picture.
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  const Color blue = Color::rgb8(0, 0, 255);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 101), blue));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 178), blue));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 185), Color::white()));  // cut by the clip
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(225, 125), Color::rgb8(128, 128, 255)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(225, 225), Color::white()));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(40, 310), Color::black()));
}

// Samples are taken where a missing step would give another colour, such as beside the turned bar
// and in the corner that rounding removes.
TEST_F(ViewRendererTest, WalkerAppliesTransformsCornersBordersAndShadows) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();

  // A 100×20 bar turned a quarter round its centre (100, 100) stands upright.
  auto bar = ui::View::make(ui::Rect(50, 90, 100, 20));
  bar->setBackgroundColor(ui::Color::black());
  // The turned bar covers x 90 to 110 and y 50 to 150. The point (100, 140) is black only if it
  // was turned, and (140, 100) is white only then.
  bar->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  window->addSubview(bar);

  auto card = ui::View::make(ui::Rect(200, 50, 100, 100));
  card->setBackgroundColor(ui::Color::rgba(1, 0, 0));
  // The arc's centre is (230, 80), and the sample at (201, 51) is about 41 pt from it. That is
  // outside the radius of 30, so the window's white shows there without any clipping being set.
  card->layer().cornerRadius = 30;
  // The border lies inside the frame, from x 200 to 204 on the left side, which is why the sample
  // at x 202 is blue and the middle stays red.
  card->layer().borderWidth = 4;
  card->layer().borderColor = ui::Color::rgba(0, 0, 1);
  window->addSubview(card);

  auto lifted = ui::View::make(ui::Rect(50, 250, 100, 60));
  lifted->setBackgroundColor(ui::Color::white());
  lifted->layer().shadowOpacity = 1;
  // The view ends at y 310 and its shadow, moved down by 8, at about 318. The sample at y 314 is
  // therefore off the view but well inside the shadow, beyond the reach of the 2 pt blur.
  lifted->layer().shadowOffset = {0, 8};
  lifted->layer().shadowRadius = 2;
  window->addSubview(lifted);

  render::RenderOptions options;
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(100, 140), Color::black()));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(140, 100), Color::white()));

  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(201, 51), Color::white()));  // rounded off
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(202, 100), Color::rgb8(0, 0, 255)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(250, 100), Color::rgb8(255, 0, 0)));

  Color below = canvas.pixelAtPointForTesting(100, 314);  // under the lifted card: its shadow
  EXPECT_LT(below.red8(), 200);
  // The shadow lies under the view, so the view's own white is not darkened.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(100, 280), Color::white()));
}

// Halving about the centre (150, 150) leaves a box from 125 to 175. Scaling about the top left
// corner would give 100 to 150 instead, which the samples at 105 and 173 rule out.
TEST_F(ViewRendererTest, LayerTransformScalesAboutTheCentre) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();
  auto box = ui::View::make(ui::Rect(100, 100, 100, 100));
  box->setBackgroundColor(ui::Color::black());
  box->layer().transform = ui::Transform3D::scale(0.5, 0.5, 1);
  window->addSubview(box);
  render::RenderOptions options;
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(105, 105), Color::white()));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(127, 127), Color::black()));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(173, 173), Color::black()));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(178, 150), Color::white()));
}

// Each picture shows the layers where their animations stand at the clock's time, as a person
// would see them at that moment; the model stays where it rests.
TEST(AnimatedRendering, LayersAreDrawnWhereTheirAnimationsStandAtThePicturesTime) {
  // This test does without the fixture: the sandbox provides the window, and its advance moves the
  // time at which the animations are drawn.
  testing_support::UiSandbox sandbox;
  sandbox.window->setBackgroundColor(ui::Color::white());
  // A red box sliding along x, from a centre at 10 to one at 310 in 3 s.
  auto box = ui::View::make(ui::Rect(0, 100, 20, 20));
  box->setBackgroundColor(uiColor(kButtonRed));
  sandbox.window->addSubview(box);
  auto slide = ui::Animation::basic("position.x");
  slide.fromValue = 10.0;
  slide.toValue = 310.0;
  slide.duration = 3;
  // The even pace makes the centre's x simply 10 + 100 × seconds, which the expected positions
  // rely on. A curve that eases in or out would put the box elsewhere at 0.5 s.
  slide.timingFunction = "linear";
  box->layer().addAnimation(slide, "slide");
  // A black bar 60 × 6 turning once a second about its centre (150, 300).
  auto bar = ui::View::make(ui::Rect(120, 297, 60, 6));
  bar->setBackgroundColor(ui::Color::black());
  sandbox.window->addSubview(bar);
  auto spin = ui::Animation::basic("transform.rotation.z");
  // No start value is given, so the turn begins at the layer's own rotation, which is none.
  spin.toValue = 2 * std::numbers::pi;
  spin.duration = 1;
  spin.cumulative = true;
  spin.repeatCount = ui::Animation::kRepeatForever;
  bar->layer().addAnimation(spin, "spin");
  // A box fading out over 1 s.
  auto fading = ui::View::make(ui::Rect(200, 400, 40, 40));
  fading->setBackgroundColor(ui::Color::black());
  sandbox.window->addSubview(fading);
  auto fade = ui::Animation::basic("opacity");
  fade.fromValue = 1.0;
  fade.toValue = 0.0;
  fade.duration = 1;
  fading->layer().addAnimation(fade, "fade");

  render::RenderOptions options;
  options.statusBar = false;
  const ViewRenderer renderer(options);
  // At 0.5 s the box's centre is at 10 + 50 = 60, the bar has made half a turn and lies flat
  // again, and the black box at half opacity over white gives a grey of 128.
  sandbox.advance(0.5);
  const Canvas first = renderer.renderWindow(*sandbox.window);
  EXPECT_TRUE(colorIs(first.pixelAtPointForTesting(60, 110), kButtonRed)) << "a sixth of the way";
  EXPECT_TRUE(colorIs(first.pixelAtPointForTesting(10, 110), Color::white())) << "not at rest";
  EXPECT_TRUE(colorIs(first.pixelAtPointForTesting(175, 300), Color::black())) << "half a turn: lying";
  EXPECT_TRUE(colorIs(first.pixelAtPointForTesting(150, 325), Color::white()));
  EXPECT_TRUE(colorIs(first.pixelAtPointForTesting(220, 420), Color::rgb8(128, 128, 128), 4)) << "half faded";

  // The time is now 2.25 s. The box's centre is at 235, and the bar has made two turns and a
  // quarter, so it covers y 270 to 330 and x 147 to 153. The fade ended at 1 s and no longer holds
  // its final 0, so the box is back at full opacity.
  sandbox.advance(1.75);
  const Canvas second = renderer.renderWindow(*sandbox.window);
  EXPECT_TRUE(colorIs(second.pixelAtPointForTesting(235, 110), kButtonRed)) << "three quarters of the way";
  EXPECT_TRUE(colorIs(second.pixelAtPointForTesting(60, 110), Color::white()));
  EXPECT_TRUE(colorIs(second.pixelAtPointForTesting(150, 325), Color::black())) << "a quarter turn on: upright";
  EXPECT_TRUE(colorIs(second.pixelAtPointForTesting(175, 300), Color::white()));
  EXPECT_TRUE(colorIs(second.pixelAtPointForTesting(220, 420), Color::black())) << "the fade ended: at rest";
  // The slide was drawn without moving the view itself: the model frame stays where it was set.
  EXPECT_EQ(box->frame(), ui::Rect(0, 100, 20, 20));

  // At 3.25 s the 3 s slide is over, so the box is drawn from its model position again, centred on
  // x 10, and does not stay at 310.
  sandbox.advance(1);
  const Canvas after = renderer.renderWindow(*sandbox.window);
  EXPECT_TRUE(colorIs(after.pixelAtPointForTesting(10, 110), kButtonRed)) << "back at rest once it ended";
}

// The item sets no colour of its own, so its title has to follow the bar: first the default blue,
// then the red tint, and grey once the button is disabled.
TEST_F(ViewRendererTest, BarButtonsTakeTheBarsTint) {
  TestScreen s = makeScreen();
  s.screen->navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle("分享"));
  auto& bar = s.navigation->navigationBar();
  // The item was added after the first layout, so its view has to be placed before its area is
  // read.
  s.window->layoutIfNeeded();
  ui::View* item = s.screen->navigationItem().rightBarButtonItemForTesting()->barView().get();
  ASSERT_TRUE(item);
  ui::Rect area = inWindow(*item);
  auto blue = [](const Color& c) { return c.blue8() > 180 && c.red8() < 100 && c.green8() < 170; };
  auto red = [](const Color& c) { return c.red8() > 180 && c.green8() < 100 && c.blue8() < 100; };
  EXPECT_GT(countWhere(ViewRenderer().renderApplication(), area, blue), 20);

  // No layout runs between the tint change and the picture, so the new colour must take effect
  // without one.
  bar.setTintColor(ui::Color::rgba(1, 0, 0));
  Canvas tinted = ViewRenderer().renderApplication();
  EXPECT_GT(countWhere(tinted, area, red), 20);
  // Counting blue as well makes sure the old tint is gone and not merely painted over in part.
  EXPECT_EQ(countWhere(tinted, area, blue), 0);

  // A disabled system button shows its title grey.
  static_cast<ui::Button*>(item)->setEnabled(false);
  Canvas disabled = ViewRenderer().renderApplication();
  // Red and blue must be nearly equal and in the middle range, which keeps out the tinted title as
  // well as the light bar behind it.
  auto grey = [](const Color& c) { return c.red8() > 100 && c.red8() < 200 && std::abs(c.red8() - c.blue8()) < 12; };
  EXPECT_EQ(countWhere(disabled, area, red), 0);
  EXPECT_GT(countWhere(disabled, area, grey), 20);
}

// Each state has a title colour and a background of its own, and only the selected state has an
// image, so both pictures can be checked for what should be there and for what should be absent.
TEST_F(ViewRendererTest, ButtonShowsTitleColourAndBackgroundImageOfItsState) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();
  auto button = std::make_shared<ui::Button>(ui::Rect(20, 100, 200, 60));
  button->setTitle("WWWW", ui::ControlStateNormal);
  button->setTitleColor(ui::Color::rgba(0, 0, 1), ui::ControlStateNormal);
  button->setTitleColor(ui::Color::rgba(0, 0.6, 0), ui::ControlStateSelected);
  // The packed colours hold red, green, blue and alpha from the highest byte down: 0xFFE000FF is
  // opaque (255, 224, 0), and 0x000000FF is opaque black, not a clear colour.
  button->setBackgroundImage(ui::Image::filled(4, 4, 0xFFE000FF), ui::ControlStateNormal);
  button->setBackgroundImage(ui::Image::filled(4, 4, 0x000000FF), ui::ControlStateSelected);
  button->titleLabel().setFont(ui::Font::boldSystemFont(30));
  button->setImage(ui::Image::filled(20, 20, 0xFF00FFFF), ui::ControlStateSelected);
  window->addSubview(button);
  window->layoutIfNeeded();

  render::RenderOptions options;
  options.statusBar = false;
  // The limit on red keeps the magenta image (255, 0, 255) from being counted as blue title, which
  // matters for the zero count in the selected state.
  auto blue = [](const Color& c) { return c.blue8() > 180 && c.red8() < 80 && c.green8() < 80; };
  auto green = [](const Color& c) { return c.green8() > 110 && c.red8() < 60 && c.blue8() < 60; };
  ui::Rect area(20, 100, 200, 60);

  Canvas normal = ViewRenderer(options).renderWindow(*window);
  EXPECT_TRUE(colorIs(normal.pixelAtPointForTesting(22, 102), Color::rgb8(255, 224, 0)));
  EXPECT_GT(countWhere(normal, area, blue), 50);
  EXPECT_EQ(countWhere(normal, area, green), 0);

  button->setSelected(true);
  // The selected state brings in an image beside the title, so the content is laid out again
  // before drawing.
  window->layoutIfNeeded();
  Canvas selected = ViewRenderer(options).renderWindow(*window);
  EXPECT_TRUE(colorIs(selected.pixelAtPointForTesting(22, 102), Color::black()));
  EXPECT_GT(countWhere(selected, area, green), 50);
  EXPECT_EQ(countWhere(selected, area, blue), 0);
  auto magenta = [](const Color& c) { return c.red8() > 200 && c.blue8() > 200 && c.green8() < 60; };
  EXPECT_EQ(countWhere(normal, area, magenta), 0);
  // 20 × 20 pt are 1600 pixels at scale 2, so the threshold of 300 leaves room for partial cover
  // but not for stray edge pixels.
  EXPECT_GT(countWhere(selected, area, magenta), 300);  // the selected state's image, 20 × 20 pt
}

TEST_F(ViewRendererTest, LabelDrawsAttributedRangesAndAlignment) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();

  auto label = std::make_shared<ui::Label>(ui::Rect(20, 100, 300, 40));
  ui::AttributedString text("红红红红 蓝蓝蓝蓝");
  // Ranges count characters, not bytes: the four red ones take positions 0 to 3, the space 4, and
  // the blue ones 5 to 8. Counted in UTF-8 bytes, where each of these characters takes three,
  // position 5 would fall inside the red part.
  text.addColor(ui::Color::rgba(1, 0, 0), 0, 4);
  text.addColor(ui::Color::rgba(0, 0, 1), 5, 4);
  label->setAttributedText(text);
  label->setFont(ui::Font::systemFont(24));
  window->addSubview(label);

  auto right = std::make_shared<ui::Label>(ui::Rect(20, 200, 300, 30));
  right->setText("End");
  right->setTextAlignment(ui::TextAlignment::Right);
  window->addSubview(right);

  render::RenderOptions options;
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  auto red = [](const Color& c) { return c.red8() > 180 && c.green8() < 90 && c.blue8() < 90; };
  auto blue = [](const Color& c) { return c.blue8() > 180 && c.red8() < 90 && c.green8() < 90; };
  // "红红红红" is 96 pt wide at 24 pt: red on the left, blue after the space.
  EXPECT_GT(countWhere(canvas, ui::Rect(20, 100, 96, 40), red), 100);
  EXPECT_EQ(countWhere(canvas, ui::Rect(20, 100, 96, 40), blue), 0);
  // The red text ends at x 20 + 96 = 116. The blue area starts at 122, which leaves the space
  // between them uncounted.
  EXPECT_GT(countWhere(canvas, ui::Rect(122, 100, 110, 40), blue), 100);

  // The label spans x 20 to 320. A short word set to the right leaves the first 200 pt empty and
  // puts its ink in the last 60.
  EXPECT_EQ(countWhere(canvas, ui::Rect(20, 200, 200, 30), isDark), 0);
  EXPECT_GT(countWhere(canvas, ui::Rect(260, 200, 60, 30), isDark), 20);
}

// Checks the line limit and the vertical centring together, since the band that holds the ink
// follows from both.
TEST_F(ViewRendererTest, LabelKeepsToItsLinesAndBox) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();
  const std::string text = "第一行文字很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长";
  auto two = std::make_shared<ui::Label>(ui::Rect(20, 100, 200, 300));
  two->setText(text);
  // About ten characters of 20 pt fill a 200 pt line, and the text is several times longer.
  // Without the limit it would take more lines, and the 300 pt box has room to show them outside
  // the expected band.
  two->setNumberOfLines(2);
  two->setFont(ui::Font::systemFont(20));
  window->addSubview(two);
  render::RenderOptions options;
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  // Two lines of 24 pt, centred in the 300 pt box: ink only between 226 and 274.
  EXPECT_GT(countWhere(canvas, ui::Rect(20, 226, 200, 48), isDark), 100);
  EXPECT_EQ(countWhere(canvas, ui::Rect(20, 100, 200, 120), isDark), 0);
  EXPECT_EQ(countWhere(canvas, ui::Rect(20, 280, 200, 120), isDark), 0);
}

// A text that does not fit its box is reported with the view that drew it: cut without an ellipsis
// (what shows of it), or ended with one; a text that fits or lies out of sight is not.
TEST_F(ViewRendererTest, TextsThatDoNotFitAreReportedWithTheirView) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();
  // Adds a label with no line limit, so only the height of its box can cut the text. The parent
  // keeps the label alive after the lambda returns. Labels are added from top to bottom, and the
  // reports are expected in that same order.
  auto label = [&](const ui::Rect& frame, const std::string& text, ui::LineBreakMode mode, ui::View& parent) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(ui::Font::systemFont(16));
    l->setNumberOfLines(0);
    l->setLineBreakMode(mode);
    parent.addSubview(l);
  };
  label({20, 40, 300, 30}, "放得下 Fits", ui::LineBreakMode::WordWrap, *window);
  // The ten full-width characters alone need 160 pt at 16 pt, so the text wraps in a 100 pt box
  // whose 20 pt height holds one line. Here the rest just disappears, while the next label's mode
  // ends it with an ellipsis.
  label({20, 100, 100, 20}, "签到成功，获得10个积分", ui::LineBreakMode::WordWrap, *window);
  label({20, 160, 100, 20}, "今日还未签到，签到可领10个积分", ui::LineBreakMode::TruncateTail, *window);
  // Cut as well, but clipped out of sight by its container.
  auto hidden = std::make_shared<ui::View>(ui::Rect(20, 220, 100, 20));
  hidden->setClipsToBounds(true);
  window->addSubview(hidden);
  // At y 40 the label lies wholly below its 20 pt high container, which clips, so a cut that
  // nobody can see must not be reported.
  label({0, 40, 100, 20}, "看不见的很长很长的文字", ui::LineBreakMode::WordWrap, *hidden);

  render::RenderOptions options;
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  // This refers to a list inside the canvas, so the canvas has to stay in scope for as long as the
  // entries are read.
  const auto& cuts = canvas.cutTexts();
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].text, "签到成功，获得10个积分");
  EXPECT_FALSE(cuts[0].ellipsized);
  EXPECT_FALSE(cuts[0].shown.empty());
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // shown part is a prefix.
  EXPECT_EQ(cuts[0].text.rfind(cuts[0].shown, 0), 0u) << cuts[0].shown;  // the beginning shows
  EXPECT_LT(cuts[0].shown.size(), cuts[0].text.size());
  EXPECT_EQ(cuts[0].owner, "Label");
  EXPECT_EQ(cuts[0].box, ui::Rect(20, 100, 100, 20));  // where it lands on the screen
  EXPECT_EQ(cuts[1].text, "今日还未签到，签到可领10个积分");
  EXPECT_TRUE(cuts[1].ellipsized);
  EXPECT_EQ(cuts[1].owner, "Label");

  // A screen picture tells of them in the log, naming the picture.
  testing_support::TempDir dir;
  // The capture has to be in place before the picture is written, because the cuts are logged
  // during that call.
  foundation::log::ScopedCapture log;
  ASSERT_TRUE(render::renderWindowToPng(*window, dir.file("cut.png")));
  const std::string said = log.joined();
  EXPECT_NE(said.find("text cut in " + dir.file("cut.png") + ": \"签到成功，获得10个积分\" shows \"" + cuts[0].shown +
                      "\" in Label {20, 100, 100, 20}"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("text ended with an ellipsis in " + dir.file("cut.png") +
                      ": \"今日还未签到，签到可领10个积分\" in Label"),
            std::string::npos)
      << said;
  // Neither the text that fits nor the one clipped out of sight may be mentioned in the log.
  EXPECT_EQ(said.find("放得下"), std::string::npos) << said;
  EXPECT_EQ(said.find("看不见"), std::string::npos) << said;
}

// Puts one of each control on a single window and checks each at points worked out from its frame.
TEST_F(ViewRendererTest, ControlsAndTextInputsAreDrawn) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();

  auto on = std::make_shared<ui::Switch>();
  on->setFrame(ui::Rect(20, 40, 51, 31));
  // The switch spans x 20 to 71. When it is on, the thumb is at the right, so x 30 meets the green
  // track and x 58 the white thumb.
  on->setOn(true);
  window->addSubview(on);

  auto field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 200, 40));
  field->setPlaceholder("请输入手机号");
  field->setBorderStyle(3);
  window->addSubview(field);

  auto secret = std::make_shared<ui::TextField>(ui::Rect(20, 160, 200, 40));
  secret->setText("hunter2");
  secret->setSecureTextEntry(true);
  window->addSubview(secret);

  auto pages = std::make_shared<ui::PageControl>();
  pages->setFrame(ui::Rect(20, 220, 200, 37));
  pages->setNumberOfPages(3);
  pages->setCurrentPage(1);
  pages->setPageIndicatorTintColorForTesting(ui::Color::rgba(0.8, 0.8, 0.8));
  pages->setCurrentPageIndicatorTintColorForTesting(ui::Color::rgba(1, 0, 0));
  window->addSubview(pages);

  auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  spinner->setFrame(ui::Rect(20, 280, 20, 20));
  spinner->startAnimating();
  window->addSubview(spinner);

  auto slider = std::make_shared<ui::Slider>();
  slider->setFrame(ui::Rect(250, 40, 100, 31));
  // Half of the range puts the thumb at x 300, the middle of 250 to 350, with the filled part of
  // the track before it and the plain part after it.
  slider->setValue(0.5);
  window->addSubview(slider);

  auto textView = std::make_shared<ui::TextView>(ui::Rect(20, 320, 200, 100));
  textView->setText("多行文字 text view");
  window->addSubview(textView);

  render::RenderOptions options;
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  EXPECT_TRUE(
      colorIs(canvas.pixelAtPointForTesting(30, 55), Color::rgb8(76, 217, 100)));  // green track, thumb on the right
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(58, 55), Color::white()));

  EXPECT_TRUE(
      colorIs(canvas.pixelAtPointForTesting(255, 55.5), Color::rgb8(0, 122, 255), 10));  // track before the thumb
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(345, 55.5), Color::rgb8(183, 183, 183), 10));  // and after it
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(300, 55.5), Color::white()));                  // the thumb

  auto grey = [](const Color& c) { return c.red8() < 225 && c.red8() > 120 && std::abs(c.red8() - c.blue8()) < 20; };
  EXPECT_GT(countWhere(canvas, ui::Rect(27, 100, 186, 40), grey), 40);    // the placeholder
  EXPECT_GT(countWhere(canvas, ui::Rect(20, 160, 200, 40), isDark), 40);  // the bullets

  // The middle of three dots (16 pt apart, centred) is the current page.
  double first = 120 - (3 * 7 + 2 * 9) / 2.0;
  // Three dots of 7 pt with two gaps of 9 pt are 39 pt wide. Centred on x 120 they start at 100.5,
  // and each step is 7 + 9 = 16, so the dot centres are 104, 120 and 136. The height 238.5 is the
  // middle of the control's frame.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(first + 16 + 3.5, 238.5), Color::rgb8(255, 0, 0)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(first + 3.5, 238.5), Color::rgb8(204, 204, 204)));

  // The spinner is grey, so its ink is measured against the white background and not with isDark.
  EXPECT_GT(inkIn(canvas, ui::Rect(20, 280, 20, 20), Color::white()), 20);
  // A text view sets its text from the top, inside its insets.
  EXPECT_GT(countWhere(canvas, ui::Rect(20, 328, 200, 16), isDark), 20);
  // The text fits on one line, so nothing may appear lower down. Centring it in the 100 pt box, as
  // a label would, puts ink around y 370.
  EXPECT_EQ(countWhere(canvas, ui::Rect(20, 350, 200, 70), isDark), 0);
}

TEST_F(ViewRendererTest, ImagesDrawFromFilesOrAsNamedBoxes) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();
  auto view = std::make_shared<ui::ImageView>(ui::Rect(50, 100, 120, 80));
  // A name that matches no picture must still leave a visible mark in the view, so that a missing
  // file can be seen on the picture.
  view->setImage(ui::Image::named("no_such_picture"));
  window->addSubview(view);

  // A picture file, drawn aspect-fit: a wide picture in a square leaves bands above and below.
  testing_support::TempDir dir;
  Canvas source(40, 20, 1);
  source.clear(Color::rgb8(255, 128, 0));
  ASSERT_TRUE(source.writePng(dir.file("logo.png")));
  auto file = std::make_shared<ui::ImageView>(ui::Rect(200, 100, 100, 100));
  file->setImage(ui::Image::withContentsOfFile(dir.file("logo.png")));
  file->setContentMode(ui::ContentMode::ScaleAspectFit);
  window->addSubview(file);

  render::RenderOptions options;
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  EXPECT_GT(inkIn(canvas, ui::Rect(50, 100, 120, 80), Color::white()), 2000);
  EXPECT_EQ(inkIn(canvas, ui::Rect(0, 210, 375, 100), Color::white()), 0);
  // The 40 × 20 picture grows by 2.5 to 100 × 50 and covers y 125 to 175 of the square. That makes
  // (250, 150) orange and leaves (250, 110) in the white band above it.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(250, 150), Color::rgb8(255, 128, 0)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(250, 110), Color::white()));
}

// The windows are made in another order than they should be drawn: the one with the lowest level
// comes last, so drawing by age would put it in front of the main screen.
TEST_F(ViewRendererTest, WindowsAreDrawnInLevelOrder) {
  TestScreen s = makeScreen();
  auto strip = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 20));
  strip->setBackgroundColor(ui::Color::rgba(0, 0.5, 0));
  strip->setWindowLevel(ui::kWindowLevelAlert);
  strip->makeKeyAndVisible();

  auto below = std::make_shared<ui::Window>(ui::Rect(0, 300, 375, 100));
  below->setBackgroundColor(ui::Color::black());
  below->setWindowLevel(-1);
  // Showing the window this way does not make it the key window; only its level decides where it
  // is drawn.
  below->setHidden(false);

  Canvas app = ViewRenderer().renderApplication();
  // The strip window lies over the status bar; the window below the main one is covered.
  EXPECT_TRUE(colorIs(app.pixelAtPointForTesting(150, 2), Color::rgb8(0, 128, 0)));
  // The black window covers y 300 to 400 at level −1, so at y 350 the main screen must hide it.
  EXPECT_TRUE(colorIs(app.pixelAtPointForTesting(300, 350), kScreenBg));

  // From the main window: the strip in front is drawn too.
  Canvas main = ViewRenderer().renderWindow(*s.window);
  EXPECT_TRUE(colorIs(main.pixelAtPointForTesting(150, 2), Color::rgb8(0, 128, 0)));
  // From the strip alone: nothing of the main window.
  Canvas stripOnly = ViewRenderer().renderWindow(*strip);
  // The strip is only 20 pt high, and where no drawn window lies the picture is black.
  EXPECT_TRUE(colorIs(stripOnly.pixelAtPointForTesting(300, 500), Color::black()));
}

// Feeds in values that sizes and loops cannot cope with. Reaching the checks at all is part of the
// test, and the samples then show which views were skipped and which were drawn with the bad value
// ignored.
TEST_F(ViewRendererTest, NonsenseGeometryDrawsNothingAndBreaksNothing) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(ui::Color::white());
  window->makeKeyAndVisible();
  const double nan = std::nan(""), inf = INFINITY;
  auto add = [&](const ui::Rect& frame) {
    auto v = ui::View::make(frame);
    v->setBackgroundColor(ui::Color::black());
    window->addSubview(v);
    return v;
  };
  add(ui::Rect(nan, 10, 50, 50));
  // This view would run across y 10 to 60 and colour the sample at (300, 30), which has to stay
  // white.
  add(ui::Rect(10, 10, inf, 50));
  add(ui::Rect(10, 10, -50, 50));
  add(ui::Rect(10, 10, 1e12, 1e12))->setAlpha(0);
  // A matrix holding NaN cannot place anything, so the view is expected at its plain frame, with
  // (20, 120) at its centre.
  add(ui::Rect(0, 100, 40, 40))->setTransform(ui::AffineTransform{nan, 0, 0, 1, 0, 0});
  auto odd = add(ui::Rect(100, 100, 40, 40));
  odd->setAlpha(nan);
  // A radius far larger than the 40 pt view can only round it to a circle. The sample is taken at
  // the centre (120, 120), which is covered whatever the rounding.
  odd->layer().cornerRadius = 1e9;
  odd->layer().borderWidth = inf;
  odd->layer().shadowOpacity = 1;
  odd->layer().shadowRadius = nan;
  auto label = std::make_shared<ui::Label>(ui::Rect(200, 100, 0, 0));
  // The length is passed because building the string from the bare literal would stop at the zero
  // byte in the middle. The first two bytes are not valid UTF-8, so the text code has to get past
  // both.
  label->setText(std::string("\xff\xfe broken \0 bytes", 18));
  window->addSubview(label);
  auto pages = std::make_shared<ui::PageControl>();
  pages->setFrame(ui::Rect(0, 300, 375, 37));
  // Drawing one dot for each of a billion pages would keep the test running far too long, so the
  // number of dots drawn has to be bounded.
  pages->setNumberOfPages(1000000000);
  window->addSubview(pages);

  render::RenderOptions options;
  options.statusBar = false;
  Canvas canvas = ViewRenderer(options).renderWindow(*window);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(300, 30), Color::white()));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(20, 120), Color::black()));   // drawn untransformed
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(120, 120), Color::black()));  // drawn opaque, round
}

TEST_F(ViewRendererTest, RenderingLeavesTheModelAsItWas) {
  TestScreen s = makeScreen();
  s.label->setText("A much longer text than before");
  // Leaves a layout pending on purpose. A renderer that ran layout for its own use would clear
  // this flag, and the check after drawing would fail.
  s.screen->view()->setNeedsLayout();
  ui::Rect labelFrame = s.label->frame();
  size_t subviews = s.window->subviews().size();
  ViewRenderer().renderApplication();
  EXPECT_TRUE(s.screen->view()->needsLayoutForTesting());
  EXPECT_EQ(s.label->frame(), labelFrame);
  // The count would change if helper views put in for drawing were left behind in the window.
  EXPECT_EQ(s.window->subviews().size(), subviews);
}

TEST_F(ViewRendererTest, EntryCallsWritePngFiles) {
  TestScreen s = makeScreen();
  testing_support::TempDir dir;
  // The calls report success by their result, so the files are only read back once it is true.
  ASSERT_TRUE(render::renderApplicationToPng(dir.file("app.png")));
  ASSERT_TRUE(render::renderWindowToPng(*s.window, dir.file("window.png")));
  for (auto name : {"app.png", "window.png"}) {
    auto image = ui::Image::withContentsOfFile(dir.file(name));
    ASSERT_TRUE(image) << name;
    // Both calls write the whole screen of 375 × 667 points at scale 2, the window call as well.
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
  }
  // The folder does not exist and is not created for the caller; the failure comes back as false.
  EXPECT_FALSE(render::renderApplicationToPng(dir.file("missing/folder/app.png")));
}

// The picture takes the size of the button, 140 × 44 points, and starts at the button's own
// corner. So (2, 2) is inside the button, although in the screen's view it sits at (20, 160).
TEST_F(ViewRendererTest, SnapshotDrawsOneViewInItsBounds) {
  TestScreen s = makeScreen();
  Canvas shot = ViewRenderer().snapshot(*s.button);
  EXPECT_DOUBLE_EQ(shot.width(), 140);
  EXPECT_DOUBLE_EQ(shot.height(), 44);
  EXPECT_TRUE(colorIs(shot.pixelAtPointForTesting(2, 2), kButtonRed));
}

// Fontconfig's one-time set-up is kept out of the leak report by the suppression in CanvasTest.cpp
// (one per program).
