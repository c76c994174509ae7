#include "platform/render/UiStyle.h"

#include "platform/render/TextWidth.h"

#include <gtest/gtest.h>

using render::Color;
using render::TextStyle;

TEST(UiStyleTest, FontsMapOntoSystemAndNamedFaces) {
  struct Case {
    ui::Font font;
    std::string family;
    bool bold;
  };
  const Case cases[] = {
      {ui::Font::systemFont(15), "", false},
      {ui::Font::boldSystemFont(20), "", true},
      {ui::Font::named("Helvetica-Bold", 12), "Helvetica-Bold", true},
      {ui::Font::named("Arial", 13), "Arial", false},
  };
  for (const auto& c : cases) {
    render::Font f = render::toFont(c.font);
    EXPECT_EQ(f.family, c.family) << c.font.description();
    EXPECT_EQ(f.isBold(), c.bold) << c.font.description();
    EXPECT_DOUBLE_EQ(f.size, c.font.pointSize);
  }
  EXPECT_DOUBLE_EQ(render::toFont(ui::Font::named("Arial", -4)).size, 17);  // nonsense sizes draw at 17
}

TEST(UiStyleTest, LabelStyleCarriesColourAlignmentLinesRunsAndShadow) {
  ui::Label label(ui::Rect(0, 0, 300, 40));
  ui::AttributedString text("标题 Title");
  text.addColor(ui::Color::rgba(1, 0, 0), 0, 2);
  text.addFont(ui::Font::boldSystemFont(20), 3, 5);
  text.setLineSpacing(4);
  label.setAttributedText(text);
  label.setTextColor(ui::Color::rgba(0, 0, 1));
  label.setTextAlignment(ui::TextAlignment::Center);
  label.setNumberOfLines(0);
  label.setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
  label.setShadowColor(ui::Color::black());
  label.setShadowOffset({1, 2});

  TextStyle style = render::labelTextStyle(label);
  EXPECT_EQ(render::labelText(label), "标题 Title");
  EXPECT_EQ(style.color, Color(0, 0, 1, 1));
  EXPECT_EQ(style.alignment, render::TextAlignment::Center);
  EXPECT_EQ(style.numberOfLines, 0);
  EXPECT_EQ(style.lineBreakMode, render::LineBreakMode::TruncateMiddle);
  EXPECT_EQ(style.verticalAlignment, render::VerticalAlignment::Center);
  EXPECT_DOUBLE_EQ(style.lineSpacing, 4);
  ASSERT_EQ(style.attributes.size(), 2u);
  EXPECT_EQ(style.attributes[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(style.attributes[1].location, 3u);
  EXPECT_EQ(style.attributes[1].font->size, 20);
  ASSERT_TRUE(style.shadow);
  EXPECT_EQ(style.shadow->offset, (ui::Size{1, 2}));
  // The model's line height is the canvas's: lines fit the boxes the layout measured.
  EXPECT_DOUBLE_EQ(style.lineHeightMultiple * 17, ui::Font::systemFont(17).lineHeight());
}

TEST(UiStyleTest, LabelThatAdjustsShrinksByTheModelsMeasure) {
  ui::Label label(ui::Rect(0, 0, 50, 20));
  label.setText("ABCDEFGHIJ");  // 10 × 0.65 × 17 = 110.5 pt in the model
  label.setAdjustsFontSizeToFitWidth(true);
  label.setMinimumScaleFactor(0.6);
  EXPECT_NEAR(render::labelTextStyle(label).font.size, 17 * 0.6, 0.01);  // held at the minimum
  label.setMinimumScaleFactor(0);
  EXPECT_LT(render::labelTextStyle(label).font.size, 17 * 50 / 110.5 + 0.01);
  label.setAdjustsFontSizeToFitWidth(false);
  EXPECT_GT(render::labelTextStyle(label).font.size, 16.9);
}

TEST(UiStyleTest, LineTheLayoutFittedIsSetInFull) {
  // The layout sized the box by the model; the face is wider (bold Latin), so the font shrinks
  // until the whole line fits.
  const std::string text = "首页 Home Page";
  ui::Font model = ui::Font::boldSystemFont(17);
  double box = ui::TextMeasurer::lineWidth(text, model);
  TextStyle style;
  style.font = render::toFont(model);
  ASSERT_GT(render::textLineWidth(text, style.font), box) << "this face draws the text narrower than the model";
  render::fitMeasuredLine(style, text, model, box);
  EXPECT_LT(style.font.size, 17);
  EXPECT_GT(style.font.size, 14);
  EXPECT_LE(render::textLineWidth(text, style.font), box);

  // A label of several lines whose text the layout set on one line keeps it on one line, fitted.
  for (int lines : {0, 2}) {
    TextStyle s;
    s.font = render::toFont(model);
    s.numberOfLines = lines;
    render::fitMeasuredLine(s, text, model, box);
    EXPECT_EQ(s.numberOfLines, 1) << lines;
    EXPECT_LE(render::textLineWidth(text, s.font), box) << lines;
  }

  // Text the layout found too wide is left to be cut (or wrapped), text well inside its box alone.
  const struct {
    double box;
    int lines;
  } untouched[] = {{box - 20, 1}, {box * 1.5, 1}, {box - 20, 0}, {box * 1.5, 2}};
  for (const auto& c : untouched) {
    TextStyle s;
    s.font = render::toFont(model);
    s.numberOfLines = c.lines;
    render::fitMeasuredLine(s, text, model, c.box);
    EXPECT_DOUBLE_EQ(s.font.size, 17) << c.box << " " << c.lines;
  }
}

TEST(UiStyleTest, PatternColourTilesItsPicture) {
  render::Canvas canvas(40, 20, 1);
  // A 10×10 picture: left half red, right half blue.
  render::Canvas tile(10, 10, 1);
  tile.fillRect({0, 0, 5, 10}, Color::rgb8(255, 0, 0));
  tile.fillRect({5, 0, 5, 10}, Color::rgb8(0, 0, 255));
  auto image = ui::Image::withData(tile.pngData());
  render::fillColor(canvas, {0, 0, 40, 20}, ui::Color::patternImage(image));
  for (double x : {2.0, 12.0, 32.0})
    EXPECT_TRUE(canvas.pixelAtPointForTesting(x, 15).isCloseForTesting(Color::rgb8(255, 0, 0))) << x;
  for (double x : {7.0, 27.0, 37.0})
    EXPECT_TRUE(canvas.pixelAtPointForTesting(x, 5).isCloseForTesting(Color::rgb8(0, 0, 255))) << x;
}
