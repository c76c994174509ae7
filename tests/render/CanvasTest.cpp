/*
 * Draws shapes, layers, images, shadows and text on in-memory canvases and checks the resulting
 * pixels. Drawing is given in points, and each canvas turns points into pixels by its scale. Exact
 * colours are checked with colorIs at single points. Text is judged by the number and extent of
 * matching pixels, since glyph shapes depend on the fonts installed. Most tests first clear to a
 * known background, because a fresh canvas is transparent and the pixel counters need something to
 * differ from. Saves and layers have to be paired with restores before a later probe means what it
 * says.
 */
#include "platform/render/Canvas.h"

#include "platform/device/Device.h"
#include "platform/foundation/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using render::Canvas;
using render::Color;
using render::ContentMode;
using render::Font;
using render::TextStyle;

namespace {

// Full-strength primaries keep the isRed and isBlue tests clear of each other and make half-blends
// easy to work out: half red over white is (255, 128, 128).
const Color kWhite = Color::white();
const Color kRed = Color::rgb8(255, 0, 0);
const Color kBlue = Color::rgb8(0, 0, 255);

::testing::AssertionResult colorIs(const Color& actual, const Color& expected, int tolerance = 2) {
  // The default tolerance of 2 absorbs rounding in blends, where 127.5 may land on 127 or 128.
  // Callers pass 0 where a pixel must be exactly untouched, and 8 for stretched images.
  if (actual.isCloseForTesting(expected, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << actual.red8() << "," << actual.green8() << "," << actual.blue8()
                                       << "," << actual.alpha8() << ") expected (" << expected.red8() << ","
                                       << expected.green8() << "," << expected.blue8() << "," << expected.alpha8()
                                       << ")";
}

// Pixel bounds, in points, of the pixels that match.
struct Ink {
  // With no match the minima stay at 1e9 and the maxima at -1e9, so a width or height comes out as
  // -2e9. Check the count before relying on the bounds.
  int count = 0;
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
};

// Scans the part of the area that lies on the canvas and grows the bounds by whole pixels. Area
// edges are truncated to pixels, so a partly covered pixel is scanned at the left and top but left
// out at the right and bottom.
Ink inkWhere(const Canvas& canvas, const std::function<bool(const Color&)>& match, const ui::Rect& area) {
  Ink ink;
  double s = canvas.scale();
  int x0 = std::max(0, static_cast<int>(area.minX() * s)), y0 = std::max(0, static_cast<int>(area.minY() * s));
  int x1 = std::min(canvas.pixelWidth(), static_cast<int>(area.maxX() * s));
  int y1 = std::min(canvas.pixelHeight(), static_cast<int>(area.maxY() * s));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (match(canvas.pixel(x, y))) {
        ++ink.count;
        // The near edge is x / s and the far edge (x + 1) / s, so one matching pixel has a size:
        // at scale 2, pixel 60 spans 30 to 30.5 points.
        ink.minX = std::min(ink.minX, x / s);
        ink.maxX = std::max(ink.maxX, (x + 1) / s);
        ink.minY = std::min(ink.minY, y / s);
        ink.maxY = std::max(ink.maxY, (y + 1) / s);
      }
  return ink;
}

// Pixels differing from the background inside `box` and everywhere else.
std::pair<int, int> inkInsideOutside(const Canvas& canvas, const ui::Rect& box, const Color& background) {
  int inside = 0, outside = 0;
  double s = canvas.scale();
  for (int y = 0; y < canvas.pixelHeight(); ++y)
    for (int x = 0; x < canvas.pixelWidth(); ++x) {
      // Tolerance 0 makes even the faintest antialiased pixel count as ink, so an outside count of
      // 0 means that nothing spilled.
      if (canvas.pixel(x, y).isCloseForTesting(background, 0)) continue;
      // The pixel's centre decides its side, which keeps pixels that touch the box's edge
      // unambiguous: at scale 2, pixel 59 has its centre at 29.75 and lies outside a box starting
      // at 30, while pixel 60 at 30.25 lies inside.
      if (box.contains({(x + 0.5) / s, (y + 0.5) / s}))
        ++inside;
      else
        ++outside;
    }
  return {inside, outside};
}

// The limits leave out weak edge pixels: red at half coverage over white is (255, 128, 128), whose
// green is not below 110. Blue works the same way.
bool isRed(const Color& c) { return c.red8() > 150 && c.green8() < 110 && c.blue8() < 110; }
bool isBlue(const Color& c) { return c.blue8() > 150 && c.red8() < 110 && c.green8() < 110; }
// Black over white has to cover more than half a pixel to fall below 128. Alpha is not looked at,
// so a transparent pixel with zero colour channels would count as dark; clear the canvas to an
// opaque light colour first.
bool isDark(const Color& c) { return c.red8() < 128 && c.green8() < 128 && c.blue8() < 128; }

}  // namespace

// Pixel size is points times scale, brought to a whole number: 10.25 points at scale 3 is 30.75,
// giving 31 pixels. The 320 × 480 screen at scale 3 gives 960 × 1440.
TEST(CanvasTest, SizeFollowsPointsAndScale) {
  Canvas screen;
  EXPECT_EQ(screen.pixelWidth(), 750);
  EXPECT_EQ(screen.pixelHeight(), 1334);
  EXPECT_TRUE(colorIs(screen.pixel(10, 10), Color::clear(), 0));
  device::Device::current().setScreenForTesting({320, 480, 3});
  Canvas device = Canvas::forScreenForTesting();
  EXPECT_EQ(device.pixelWidth(), 960);
  EXPECT_EQ(device.pixelHeight(), 1440);
  Canvas odd(10.25, 3, 3);
  EXPECT_EQ(odd.pixelWidth(), 31);
  EXPECT_EQ(odd.pixelHeight(), 9);
  // Nonsense sizes give a one-pixel canvas that still answers.
  Canvas bad(-5, std::numeric_limits<double>::quiet_NaN(), 0);
  EXPECT_EQ(bad.pixelWidth(), 1);
  EXPECT_EQ(bad.scale(), 1);
  // At scale 2 this would be 2,000,000 pixels a side, so it gets the same one-pixel canvas as the
  // nonsense sizes, and the fill after it must still be harmless.
  Canvas huge(1e6, 1e6, 2);
  EXPECT_EQ(huge.pixelWidth(), 1);
  huge.fillRect({0, 0, 1, 1}, kRed);
  // Valid columns of this canvas are 0 to 30. Reading one step beyond either end must answer with
  // the clear colour instead of touching memory outside the pixels.
  EXPECT_TRUE(colorIs(odd.pixel(-1, 0), Color::clear(), 0));
  EXPECT_TRUE(colorIs(odd.pixel(31, 0), Color::clear(), 0));
}

// The corner probes follow from the radius: the top left arc is centred on (20, 20), and (10.5,
// 10.5) is 9.5 × √2, about 13.4 points, away from it, which is beyond the radius of 10.
TEST(CanvasTest, FilledRectHasItsColourAndRoundedCornersStayBackground) {
  Canvas canvas(100, 100);
  canvas.clear(kWhite);
  canvas.fillRect({10, 10, 60, 40}, kRed, 10);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(40, 30), kRed));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(20, 11), kRed));        // along the straight top edge
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(10.5, 10.5), kWhite));  // cut off by the corner
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(69.5, 49.5), kWhite));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(71, 30), kWhite));  // outside

  // Over a clear canvas the corner stays transparent.
  Canvas clear(40, 40);
  // A radius of half the side turns the square into a circle, so (0.5, 0.5) is about 27.6 points
  // from the centre and must stay fully transparent, with no tolerance.
  clear.fillRect({0, 0, 40, 40}, kBlue, 20);
  EXPECT_TRUE(colorIs(clear.pixelAtPointForTesting(0.5, 0.5), Color::clear(), 0));
  EXPECT_TRUE(colorIs(clear.pixelAtPointForTesting(20, 20), kBlue));
}

TEST(CanvasTest, BorderIsDrawnInsideTheRectangle) {
  Canvas canvas(100, 100);
  canvas.clear(kWhite);
  // The bands lie within the rectangle rather than astride its edge: the top one covers y 10 to 14
  // and the right one x 86 to 90. A stroke centred on the edge would colour the probe at y 9.5.
  canvas.strokeBorder({10, 10, 80, 80}, 4, kBlue, 12);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 11), kBlue));       // top band
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(88.5, 50), kBlue));     // right band, inside the rectangle
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 9.5), kWhite));     // nothing outside
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 50), kWhite));      // the inside stays
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(10.5, 10.5), kWhite));  // the rounded corner
  // A border wider than half the rectangle fills it.
  canvas.strokeBorder({0, 0, 6, 6}, 4, kRed);
  // Two bands of 4 points overlap in a box 6 points wide, so even the centre is covered.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(3, 3), kRed));
}

// Half red over white gives 255 × 0.5 = 127.5 in green and blue, hence the expected 128.
TEST(CanvasTest, HalfTransparentFillBlendsAndLayersBlendAsAWhole) {
  Canvas canvas(100, 40);
  canvas.clear(kWhite);
  canvas.fillRect({0, 0, 20, 20}, kRed.withAlpha(0.5));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(10, 10), Color::rgb8(255, 128, 128)));

  // Two overlapping opaque rectangles in a half-opaque layer: the overlap shows the top one at half,
  // not two half layers stacked.
  canvas.beginLayer(0.5);
  canvas.fillRect({30, 0, 30, 20}, kRed);
  canvas.fillRect({45, 0, 30, 20}, kBlue);
  canvas.restore();
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(35, 10), Color::rgb8(255, 128, 128)));
  // In the overlap, x 45 to 60, blue has already replaced red inside the layer before the half
  // blend. Two separate half-transparent fills would leave about (128, 64, 192) here.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 10), Color::rgb8(128, 128, 255)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(70, 10), Color::rgb8(128, 128, 255)));

  // Nested layers multiply; a fully opaque layer changes nothing.
  canvas.beginLayer(0.5);
  canvas.beginLayer(0.5);
  canvas.beginLayer(1);
  canvas.fillRect({0, 25, 20, 10}, Color::black());
  // Each beginLayer adds one level, opaque or not, and each needs its own restore; the layer's
  // content is blended at its alpha when it closes.
  EXPECT_EQ(canvas.depth(), 3);
  canvas.restore();
  canvas.restore();
  canvas.restore();
  EXPECT_EQ(canvas.depth(), 0);
  // The alphas multiply to 0.5 × 0.5 × 1 = 0.25, so black leaves 255 × 0.75, about 191, of the
  // white.
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(10, 30), Color::rgb8(191, 191, 191)));

  // A scope closes its level, group included.
  {
    // The scopes end in reverse order of declaration, so the faded layer closes first and the
    // outer one then undoes the translation. The square lands on x 60 to 70, y 25 to 35, which is
    // where the probe looks.
    render::CanvasScope outer(canvas);
    canvas.translate(60, 25);
    render::CanvasScope faded(canvas, 0.5);
    canvas.fillRect({0, 0, 10, 10}, Color::black());
    EXPECT_EQ(canvas.depth(), 2);
  }
  EXPECT_EQ(canvas.depth(), 0);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(65, 30), Color::rgb8(128, 128, 128)));

  // A restore without a save is ignored and drawing goes on.
  canvas.restore();
  canvas.fillRect({90, 30, 10, 10}, kRed);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(95, 35), kRed));
}

TEST(CanvasTest, ClipKeepsDrawingInsideUntilRestored) {
  Canvas canvas(100, 100);
  canvas.clear(kWhite);
  canvas.save();
  // Translating before clipping places the clip at 20 to 60 on the canvas. The rectangles given to
  // isVisible and fillRect are in the same moved coordinates, so {50, 50, 10, 10} lies past the
  // clip's far edge at 40.
  canvas.translate(20, 20);
  canvas.clip({0, 0, 40, 40}, 10);
  EXPECT_TRUE(canvas.isVisible({30, 30, 50, 50}));
  EXPECT_FALSE(canvas.isVisible({50, 50, 10, 10}));
  // In moved coordinates this covers the whole canvas, so it is the clip alone that limits the
  // red.
  canvas.fillRect({-20, -20, 100, 100}, kRed);
  canvas.restore();
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(40, 40), kRed));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(20.5, 40), kRed));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(19.5, 40), kWhite));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(60.5, 40), kWhite));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(20.5, 20.5), kWhite));  // rounded clip corner
  auto [inside, outside] = inkInsideOutside(canvas, {20, 20, 40, 40}, kWhite);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);

  // After restore the clip and translation are gone.
  canvas.fillRect({90, 90, 10, 10}, kBlue);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(95, 95), kBlue));
}

TEST(CanvasTest, TransformsMoveDrawingAndNonsenseIsIgnored) {
  Canvas canvas(100, 100);
  canvas.clear(kWhite);
  double nan = std::numeric_limits<double>::quiet_NaN();
  canvas.save();
  // Unusable numbers must not poison the drawing state: a NaN offset, a zero scale, a matrix with
  // determinant 1 × 4 − 2 × 2 = 0 and an infinite angle. After the restore the canvas has to be
  // white still.
  canvas.translate(nan, 5);
  canvas.scaleBy(0, 0);
  canvas.concat(1, 2, 2, 4, 0, 0);  // singular
  canvas.rotate(std::numeric_limits<double>::infinity());
  canvas.clip({nan, 0, 10, 10});  // clips everything away
  canvas.fillRect({0, 0, 100, 100}, kRed);
  canvas.fillRect({nan, 0, 10, 10}, kRed);
  canvas.restore();
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 50), kWhite));

  // The call made last acts first on a point: (x, y) is doubled, turned and then moved, ending at
  // (50 − 2y, 50 + 2x). The probe at (45, 60) is the local point (5, 2.5); swapping the calls
  // would put the rectangle elsewhere.
  canvas.save();
  canvas.translate(50, 50);
  canvas.rotate(M_PI / 2);  // x now points down
  canvas.scaleBy(2, 2);
  canvas.fillRect({0, 0, 10, 5}, kBlue);  // lands on x 40…50, y 50…70
  canvas.restore();
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(45, 60), kBlue));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(55, 60), kWhite));
}

// Bounds run from 10 to 110 both ways. Fit takes the smaller ratio, 100 / 40 = 2.5, giving 100 ×
// 50 with y = 10 + 25 = 35. Fill takes the larger, 100 / 20 = 5, giving 200 × 100 with x = 10 − 50
// = −40. The other positioned modes keep 40 × 20, so Right starts at 110 − 40 = 70.
TEST(CanvasTest, ImageRectFollowsTheContentMode) {
  struct Case {
    ContentMode mode;
    ui::Rect expected;
  };
  ui::Size image{40, 20};
  ui::Rect bounds(10, 10, 100, 100);
  const Case cases[] = {
      {ContentMode::ScaleToFill, {10, 10, 100, 100}},   {ContentMode::Redraw, {10, 10, 100, 100}},
      {ContentMode::ScaleAspectFit, {10, 35, 100, 50}}, {ContentMode::ScaleAspectFill, {-40, 10, 200, 100}},
      {ContentMode::Center, {40, 50, 40, 20}},          {ContentMode::Top, {40, 10, 40, 20}},
      {ContentMode::Bottom, {40, 90, 40, 20}},          {ContentMode::Left, {10, 50, 40, 20}},
      {ContentMode::Right, {70, 50, 40, 20}},           {ContentMode::TopLeft, {10, 10, 40, 20}},
      {ContentMode::TopRight, {70, 10, 40, 20}},        {ContentMode::BottomLeft, {10, 90, 40, 20}},
      {ContentMode::BottomRight, {70, 90, 40, 20}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render::imageRect(image, bounds, c.mode), c.expected) << static_cast<int>(c.mode);
  }
  // An image without a size fills the bounds.
  EXPECT_EQ(render::imageRect({0, 0}, bounds, ContentMode::Center), bounds);
}

TEST(CanvasTest, AspectFitImageLeavesLetterboxBackground) {
  Canvas canvas(100, 100);
  canvas.clear(kWhite);
  // 80×40 pixels at scale 2: 40×20 points, twice as wide as high.
  auto image = ui::Image::filled(80, 40, 0xFF0000FF, 2);
  // Fitting enlarges the image 2.5 times to 100 × 50 points, at y 25 to 75. The probes at 24.5 and
  // 25.5 hold that edge to within half a point.
  canvas.drawImage(*image, {0, 0, 100, 100}, ContentMode::ScaleAspectFit);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 10), kWhite));  // band above
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 90), kWhite));  // band below
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 50), kRed));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(0.5, 26), kRed));  // reaches the sides with hard edges
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 25.5), kRed));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 24.5), kWhite));

  // Center keeps the image's own size in points; alpha blends it.
  canvas.clear(kWhite);
  // The image now covers x 30 to 70 and y 40 to 60, so the probes sit one point to either side of
  // its edges.
  canvas.drawImage(*image, {0, 0, 100, 100}, ContentMode::Center, 0.5);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(31, 41), Color::rgb8(255, 128, 128)));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(29, 41), kWhite));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 61), kWhite));
}

TEST(CanvasTest, ImagePixelsArePlacedWhereTheyBelong) {
  // A 2×2 image: red, blue / transparent, white.
  std::string png;
  {
    // Scale 1 makes one point one pixel. The lower left pixel is never filled and so goes into the
    // PNG transparent.
    Canvas source(2, 2, 1);
    source.fillRect({0, 0, 1, 1}, kRed);
    source.fillRect({1, 0, 1, 1}, kBlue);
    source.fillRect({1, 1, 1, 1}, kWhite);
    png = source.pngData();
  }
  auto image = ui::Image::withData(png, 1);
  ASSERT_TRUE(image);
  Canvas canvas(40, 40, 1);
  // A green background tells the transparent pixel apart from the white one. Each source pixel
  // grows to 20 × 20, and the probes stay near the outer corners, away from the seams where
  // neighbouring colours may mix.
  canvas.clear(Color::rgb8(0, 255, 0));
  canvas.drawImage(*image, {0, 0, 40, 40});
  EXPECT_TRUE(colorIs(canvas.pixel(5, 5), kRed));
  EXPECT_TRUE(colorIs(canvas.pixel(35, 5), kBlue));
  EXPECT_TRUE(colorIs(canvas.pixel(5, 35), Color::rgb8(0, 255, 0)));  // the transparent pixel
  EXPECT_TRUE(colorIs(canvas.pixel(35, 35), kWhite));

  // Tinted: the image's shape filled with the tint.
  canvas.clear(kWhite);
  // Only the image's coverage matters here: the red and the white pixel both turn blue, and the
  // transparent one lets the background through.
  canvas.drawImageTinted(*image, {0, 0, 40, 40}, ContentMode::ScaleToFill, kBlue);
  EXPECT_TRUE(colorIs(canvas.pixel(5, 5), kBlue));
  EXPECT_TRUE(colorIs(canvas.pixel(35, 35), kBlue));
  EXPECT_TRUE(colorIs(canvas.pixel(5, 35), kWhite));
}

TEST(CanvasTest, MissingImageDrawsANeutralBoxWithItsName) {
  ui::Image::clearCache();
  auto missing = ui::Image::named("no_such_picture_anywhere");
  // A failed lookup is expected to give an empty image object rather than null, so drawing code
  // can pass it on without a check.
  ASSERT_TRUE(missing->isEmpty());
  Canvas canvas(200, 100);
  canvas.clear(kWhite);
  ui::Rect box(20, 20, 120, 50);
  canvas.drawImage(*missing, box, ContentMode::ScaleAspectFit);
  // Three points in from the corner the probe should meet the box's fill rather than the writing
  // in its middle.
  Color corner = canvas.pixelAtPointForTesting(23, 23);
  EXPECT_FALSE(corner.isCloseForTesting(kWhite, 10));
  EXPECT_NEAR(corner.red8(), corner.blue8(), 12);  // neutral grey
  auto [inside, outside] = inkInsideOutside(canvas, box, kWhite);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // The name is written: dark pixels inside the box.
  EXPECT_GT(inkWhere(canvas, isDark, box).count, 20);
}

// Covers one line that fits, one cut with an ellipsis, mixed scripts with no line limit, and a
// word with no spaces to break at. The box leaves a margin of at least 30 points around it on the
// canvas for any spill to show up in.
TEST(CanvasTest, TextChangesPixelsOnlyInsideItsBox) {
  struct Case {
    const char* text;
    int lines;
    render::TextAlignment alignment;
  };
  const Case cases[] = {
      {"Hello, world", 1, render::TextAlignment::Left},
      {"A line far too long for its box that must be cut off with an ellipsis at the end", 1,
       render::TextAlignment::Center},
      {"中央广播电视台的新闻节目 News at nine 每天晚上九点播出，欢迎收看。", 0, render::TextAlignment::Right},
      {"Supercalifragilisticexpialidocious-without-any-breaks-at-all", 2, render::TextAlignment::Left},
  };
  {
    // Absurd boxes and spacings neither overflow nor stop the drawing.
    Canvas canvas(100, 40);
    TextStyle style;
    // These sizes are far beyond what an int holds, about 2.1e9, so converting them to pixels
    // unchecked would overflow. There is nothing to compare: the block passes by coming through
    // the calls.
    style.lineSpacing = 1e12;
    style.numberOfLines = 0;
    canvas.drawText("Wide\nand tall", {0, 0, 1e12, 1e12}, style);
    canvas.drawText("Wide", {-1e12, 0, 2e12, 40}, style);
  }
  for (const auto& c : cases) {
    Canvas canvas(200, 120);
    canvas.clear(kWhite);
    ui::Rect box(30, 30, 110, 40);
    TextStyle style;
    style.font = Font::system(17);
    style.numberOfLines = c.lines;
    style.alignment = c.alignment;
    canvas.drawText(c.text, box, style);
    auto [inside, outside] = inkInsideOutside(canvas, box, kWhite);
    EXPECT_GT(inside, 100) << c.text;
    EXPECT_EQ(outside, 0) << c.text;
  }
}

// Needs a font with CJK in its family name on the machine that runs the test; without one the
// Chinese text has no face to resolve to.
TEST(CanvasTest, ChineseTextFindsTheCjkFace) {
  EXPECT_NE(render::faceFamilyFor(Font::system(17), "中").find("CJK"), std::string::npos)
      << render::faceFamilyFor(Font::system(17), "中");
  // A Latin face asked for by name still draws Chinese with the CJK face.
  EXPECT_NE(render::faceFamilyFor(Font::named("Arial", 15), "新闻").find("CJK"), std::string::npos);
  EXPECT_NE(render::faceFamilyFor(Font::named("Helvetica-Bold", 15), "中").find("CJK"), std::string::npos);

  Canvas canvas(200, 60);
  canvas.clear(kWhite);
  TextStyle style;
  style.font = Font::system(20, true);
  canvas.drawText("跳过广告", {10, 10, 180, 40}, style);
  EXPECT_GT(inkWhere(canvas, isDark, {10, 10, 180, 40}).count, 200);
}

TEST(CanvasTest, UnknownFamilyFallsBackAndStillDraws) {
  Canvas canvas(200, 60);
  canvas.clear(kWhite);
  TextStyle style;
  // The comma belongs to the name, but commas also separate the entries of a family list. It has
  // to be dropped when the list is built, or the one name would read as two families.
  style.font = Font::named("NoSuchFamily, Really", 17);
  canvas.drawText("Fallback 回退", {10, 10, 180, 40}, style);
  EXPECT_GT(inkWhere(canvas, isDark, {10, 10, 180, 40}).count, 100);
  EXPECT_NE(Font::named("NoSuchFamily, Really", 17).familyList().find("NoSuchFamily Really, Noto Sans CJK SC"),
            std::string::npos);
}

TEST(CanvasTest, AttributedRangesCountUtf16Units) {
  // The emoji takes two UTF-16 units, so units 2…3 are the two Chinese characters.
  Canvas canvas(300, 60);
  canvas.clear(kWhite);
  TextStyle style;
  style.font = Font::system(24);
  style.color = kBlue;
  render::TextAttribute red;
  // The units are 0–1 emoji, 2 中, 3 文, 4 a and 5 b. Counting whole characters instead would start
  // at 文 and colour the a red, which the checks on the blue ink would notice.
  red.location = 2;
  red.length = 2;
  red.color = kRed;
  style.attributes = {red};
  canvas.drawText("😀中文ab", {0, 0, 300, 60}, style);
  Ink redInk = inkWhere(canvas, isRed, {0, 0, 300, 60});
  Ink blueInk = inkWhere(canvas, isBlue, {0, 0, 300, 60});
  // These are assertions that stop the test, because the bounds used below mean nothing when no
  // pixel matched.
  ASSERT_GT(redInk.count, 50);
  ASSERT_GT(blueInk.count, 20);
  // "ab" stays blue after the red run; nothing blue sits between the red characters.
  EXPECT_GT(blueInk.maxX, redInk.maxX);
  // The strip is one point narrower at each side than the red ink, so the edges of neighbouring
  // glyphs don't count.
  Ink blueInRed = inkWhere(canvas, isBlue, {redInk.minX + 1, 0, redInk.maxX - redInk.minX - 2, 60});
  EXPECT_EQ(blueInRed.count, 0);

  // A run with its own font: the bigger run is taller. Ranges past the end are cut, not fatal.
  Canvas sized(300, 80);
  sized.clear(kWhite);
  TextStyle mixed;
  mixed.font = Font::system(12);
  render::TextAttribute big;
  big.location = 0;
  big.length = 1;
  big.font = Font::system(40, true);
  big.color = kRed;
  // The text has four units, so this range is cut to the last character, and the one at 50 colours
  // nothing. The two characters between keep the style's default colour, which has to be dark for
  // smallInk to find them.
  render::TextAttribute beyond;
  beyond.location = 3;
  beyond.length = 1000;
  beyond.color = kBlue;
  render::TextAttribute outside;
  outside.location = 50;
  outside.length = 2;
  outside.color = kRed;
  mixed.attributes = {big, beyond, outside};
  sized.drawText("7天已领", {0, 0, 300, 80}, mixed);
  Ink bigInk = inkWhere(sized, isRed, {0, 0, 300, 80});
  Ink smallInk = inkWhere(sized, isDark, {0, 0, 300, 80});
  Ink tailInk = inkWhere(sized, isBlue, {0, 0, 300, 80});
  ASSERT_GT(bigInk.count, 0);
  ASSERT_GT(smallInk.count, 0);
  ASSERT_GT(tailInk.count, 0);
  // The font sizes are 40 and 12, a ratio of about 3.3, so asking for twice the height leaves room
  // for differing glyph shapes.
  EXPECT_GT(bigInk.maxY - bigInk.minY, 2 * (smallInk.maxY - smallInk.minY));
  EXPECT_GT(tailInk.minX, smallInk.minX);
}

TEST(CanvasTest, LinesAreLimitedByNumberOfLinesAndByTheBox) {
  const std::string text =
      "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
      "seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three";
  // Looks at the whole canvas and not just the box, so lines drawn below the box add to the height
  // and fail the upper limits. If nothing is drawn the result is hugely negative, which fails the
  // lower ones.
  auto inkHeight = [&](int lines, double boxHeight, render::LineBreakMode mode) {
    Canvas canvas(200, 300);
    canvas.clear(kWhite);
    TextStyle style;
    style.font = Font::system(10);
    style.numberOfLines = lines;
    style.lineBreakMode = mode;
    style.verticalAlignment = render::VerticalAlignment::Top;
    canvas.drawText(text, {0, 0, 100, boxHeight}, style);
    Ink ink = inkWhere(canvas, isDark, {0, 0, 200, 300});
    return ink.maxY - ink.minY;
  };
  double lineHeight = 10 * render::kDefaultLineHeightMultiple;
  double two = inkHeight(2, 300, render::LineBreakMode::TruncateTail);
  // Ink starts below the top of the first line and ends above the bottom of the last, so n lines
  // measure between n − 1 and n line heights. The same reasoning gives the limits for three lines.
  EXPECT_GT(two, lineHeight);
  EXPECT_LT(two, 2 * lineHeight);
  double all = inkHeight(0, 300, render::LineBreakMode::WordWrap);
  EXPECT_GT(all, 5 * lineHeight);
  // Unlimited lines in a box three lines high: three lines, however the last is cut.
  for (auto mode : {render::LineBreakMode::TruncateTail, render::LineBreakMode::WordWrap}) {
    double three = inkHeight(0, 3 * lineHeight, mode);
    EXPECT_GT(three, 2 * lineHeight);
    EXPECT_LT(three, 3 * lineHeight);
  }
}

TEST(CanvasTest, TextSitsWhereTheVerticalAlignmentPutsIt) {
  struct Case {
    render::VerticalAlignment alignment;
    double minCentre, maxCentre;
  };
  const Case cases[] = {
      {render::VerticalAlignment::Top, 0, 20},
      {render::VerticalAlignment::Center, 40, 60},
      {render::VerticalAlignment::Bottom, 80, 100},
  };
  for (const auto& c : cases) {
    Canvas canvas(100, 100);
    canvas.clear(kWhite);
    TextStyle style;
    style.font = Font::system(14);
    style.verticalAlignment = c.alignment;
    // Half-black over white comes to about 127, so the shadow may count as dark too. Its offset of
    // one point shifts the centre far less than the 20-point windows allow.
    style.shadow = render::TextShadow{Color::rgb8(0, 0, 0, 128), {1, 1}};
    canvas.drawText("Label", {0, 0, 100, 100}, style);
    Ink ink = inkWhere(canvas, isDark, {0, 0, 100, 100});
    ASSERT_GT(ink.count, 0);
    double centre = (ink.minY + ink.maxY) / 2;
    EXPECT_GT(centre, c.minCentre);
    EXPECT_LT(centre, c.maxCentre);
  }
}

TEST(CanvasTest, ShadowDarkensAroundTheOffsetShape) {
  Canvas canvas(100, 100);
  canvas.clear(kWhite);
  // Moved down by 6, the shadow's shape ends at y 66 while the card ends at 60. The probe at 63
  // lies between the two, and the one at 90 is well beyond the blur.
  render::Shadow shadow{Color::black().withAlpha(0.5), {0, 6}, 4};
  canvas.drawShadow({20, 20, 60, 40}, shadow, 8);
  // The card must be drawn after its shadow, or the shadow would darken it and the probe at (50,
  // 40) would not be white.
  canvas.fillRect({20, 20, 60, 40}, kWhite, 8);
  Color below = canvas.pixelAtPointForTesting(50, 63);
  EXPECT_LT(below.red8(), 235);
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 90), kWhite));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(50, 40), kWhite));  // under the opaque layer
  // Without blur the shadow is the shape itself.
  canvas.drawShadow({0, 0, 10, 10}, render::Shadow{kRed, {0, 0}, 0});
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(5, 5), kRed));
}

TEST(CanvasTest, PngRoundTripsThroughBytesAndFiles) {
  Canvas canvas(30, 20);
  canvas.fillRect({0, 0, 15, 20}, kRed);
  canvas.fillRect({15, 0, 15, 20}, kBlue.withAlpha(0.5));
  std::string png = canvas.pngData();
  ASSERT_GT(png.size(), 8u);
  // The length is given explicitly so that exactly the eight bytes of the PNG signature are
  // compared.
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto decoded = ui::Image::withData(png, 2);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixelWidth(), 60);
  EXPECT_EQ(decoded->pixelHeight(), 40);
  const auto& rgba = decoded->rgba();
  ASSERT_EQ(rgba.size(), 60u * 40 * 4);
  // The bytes must survive exactly, the half-transparent half included, so saving and loading may
  // not lose colour through rounding.
  EXPECT_EQ(rgba, canvas.rgba());
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[3], 255);
  // Row 10, column 50 of a 60-pixel row is byte (600 + 50) × 4 = 2600, in the blue half that
  // starts at column 30. Blue reads 255 there although alpha is about 128: the colours are not
  // multiplied by alpha.
  size_t right = (10 * 60 + 50) * 4;
  EXPECT_EQ(rgba[right + 2], 255);
  EXPECT_NEAR(rgba[right + 3], 128, 1);

  testing_support::TempDir dir;
  std::string path = dir.path() + "/screen.png";
  EXPECT_TRUE(canvas.writePng(path));
  std::string bytes;
  ASSERT_TRUE(foundation::paths::readFile(path, bytes));
  EXPECT_EQ(bytes, png);
  // A missing folder is reported as false; writePng is not expected to create it.
  EXPECT_FALSE(canvas.writePng(dir.path() + "/no/such/folder/screen.png"));
}

// Fontconfig keeps a few hundred bytes of its one-time set-up for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

TEST(CanvasTest, ResizableImageKeepsItsCorners) {
  // 30×30 pixels at scale 1: red 10×10 corners, blue edges, a white middle.
  std::string png;
  {
    Canvas source(30, 30, 1);
    source.fillRect({0, 0, 30, 30}, kBlue);
    source.fillRect({10, 10, 10, 10}, kWhite);
    // Painted last, so the four red squares cover the blue at the corners, starting at 0 and 20
    // each way.
    for (double x : {0.0, 20.0})
      for (double y : {0.0, 20.0}) source.fillRect({x, y, 10, 10}, kRed);
    png = source.pngData();
  }
  auto image = ui::Image::withData(png, 1);
  ASSERT_TRUE(image);
  Canvas canvas(120, 80);
  canvas.clear(Color::black());
  // The target spans x 10 to 110 and y 10 to 70. With caps of 10 the middle runs over x 20 to 100
  // and y 20 to 60, so the 10 × 10 centre stretches to 80 × 40.
  canvas.drawImageResizable(*image, {10, 10, 100, 60}, ui::EdgeInsets{10, 10, 10, 10});
  struct Probe {
    double x, y;
    Color expected;
  };
  // Several probes sit within a point of a seam, such as 19.5 and 21 around x 20, to catch a cap
  // that stretched or shrank; the wider tolerance allows for slight mixing there.
  const Probe probes[] = {
      {15, 15, kRed},         {19.5, 19.5, kRed},        {105, 65, kRed},
      {100.5, 60.5, kRed},  // corners keep 10 points
      {21, 15, kBlue},        {60, 15, kBlue},           {15, 40, kBlue},
      {105, 40, kBlue},                                                     // edges stretch
      {60, 40, kWhite},       {21, 21, kWhite},          {99, 59, kWhite},  // the middle
      {5, 5, Color::black()}, {115, 75, Color::black()},                    // nothing outside
  };
  for (const auto& p : probes)
    EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(p.x, p.y), p.expected, 8)) << p.x << "," << p.y;

  // A destination smaller than the caps shrinks them: the corners meet in the middle.
  canvas.clear(Color::black());
  // Two caps of 10 do not fit into 10 points, so each is cut to 5. The red corners then cover 0 to
  // 5 and 5 to 10, leaving no room for edges or middle.
  canvas.drawImageResizable(*image, {0, 0, 10, 10}, ui::EdgeInsets{10, 10, 10, 10});
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(2, 2), kRed, 8));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(8, 8), kRed, 8));
  EXPECT_TRUE(colorIs(canvas.pixelAtPointForTesting(12, 12), Color::black()));
}

TEST(CanvasTest, TextCutAtALineBreakEndsWithAnEllipsis) {
  // Returns the right end of the ink. The box is wide enough for the first line, so a cut can come
  // only from the line limit and not from the width.
  auto inkRight = [](const char* text, int lines, render::LineBreakMode mode) {
    Canvas canvas(200, 60);
    canvas.clear(kWhite);
    TextStyle style;
    style.font = Font::system(15);
    style.numberOfLines = lines;
    style.lineBreakMode = mode;
    canvas.drawText(text, {0, 0, 200, 60}, style);
    return inkWhere(canvas, isDark, {0, 0, 200, 60}).maxX;
  };
  double alone = inkRight("First line", 1, render::LineBreakMode::TruncateTail);
  // The ellipsis has to add more than 5 points to the first line's own width, which shows that
  // dropping a whole line is marked as well.
  EXPECT_GT(inkRight("First line\nsecond line", 1, render::LineBreakMode::TruncateTail), alone + 5);
  // Clipping shows the first line as it is.
  EXPECT_NEAR(inkRight("First line\nsecond line", 1, render::LineBreakMode::Clip), alone, 0.5);
}
