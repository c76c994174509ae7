// A text is drawn on the lines the layout measured it in: a label or text view sized by the text
// measurer (as every row that sizes itself from its text is) shows as many lines as were measured,
// filling the height measured, none cut.
#include "platform/render/ViewRenderer.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

enum class Kind { Label, TextView };

struct Case {
  const char* text;
  ui::Font font;
  double width;  // the box's width; 0: the text's own one-line width in the model (an exact fit)
  int lines;     // the lines a person sees; 0: whatever the model measures
};

const Case kCases[] = {
    // The related list's title in its 340 pt row: bold ideographs are as wide as regular ones.
    {"市人民医院开通夜间门诊 方便上班族就医", ui::Font::boldSystemFont(18), 340, 1},
    {"市人民医院开通夜间门诊 方便上班族就医", ui::Font::systemFont(18), 340, 1},
    {"市人民医院开通夜间门诊 方便上班族就医", ui::Font::boldSystemFont(18), 285, 2},
    {"市人民医院开通夜间门诊 方便上班族就医", ui::Font::systemFont(16), 0, 1},
    // Ideographs that exactly fit, and one point short.
    {"一二三四五六七八九十", ui::Font::systemFont(17), 170, 1},
    {"一二三四五六七八九十", ui::Font::boldSystemFont(17), 170, 1},
    {"一二三四五六七八九十", ui::Font::boldSystemFont(17), 169, 2},
    // Latin, wrapped by words; bold Latin the face sets wider than the model measures.
    {"The quick brown fox jumps over the lazy dog", ui::Font::systemFont(15), 150, 0},
    {"The quick brown fox jumps over the lazy dog", ui::Font::boldSystemFont(15), 0, 1},
    {"Home Page News Sports Weather Traffic", ui::Font::boldSystemFont(17), 160, 0},
    {"Wilmora", ui::Font::boldSystemFont(20), 0, 1},
    // Mixed, punctuation that no line starts with, a word wider than the box, forced breaks.
    {"新闻 News 2024：本台记者报道 Wilmora City 的最新消息，欢迎收看。", ui::Font::systemFont(14), 200, 0},
    {"新闻 News 2024：本台记者报道 Wilmora City 的最新消息，欢迎收看。", ui::Font::boldSystemFont(14), 200, 0},
    {"这是一个测试，看看标点符号会不会出现在行首。", ui::Font::systemFont(16), 96, 0},
    {"https://example.com/a/very/long/address/that/never/breaks", ui::Font::systemFont(13), 120, 0},
    {"第一行\n第二行 second line that wraps", ui::Font::systemFont(15), 100, 0},
    {"凭兑换码到本台一楼服务台领取，工作日9:00-17:00。", ui::Font::systemFont(15), 0, 1},
};

TEST(MeasuredLinesTest, TextsAreDrawnOnTheLinesTheLayoutMeasured) {
  render::RenderOptions options;
  options.recordsTexts = true;
  const render::ViewRenderer renderer(options);
  for (const Kind kind : {Kind::Label, Kind::TextView}) {
    for (const auto& c : kCases) {
      const double width = c.width > 0 ? c.width : ui::TextMeasurer::lineWidth(c.text, c.font);
      const auto measured = ui::TextMeasurer::layoutLines(c.text, c.font, width);
      const double height = ui::TextMeasurer::boundingSize(c.text, c.font, width).height;
      SCOPED_TRACE(std::string(kind == Kind::Label ? "label " : "text view ") + c.text + " in " + c.font.description() +
                   " at " + std::to_string(width));
      if (c.lines > 0) {
        EXPECT_EQ(static_cast<int>(measured.size()), c.lines) << "measured";
      }

      std::shared_ptr<ui::View> view;
      double textTop = 0;
      if (kind == Kind::Label) {
        // Sized as a row sizes its label: the measured height at the row's width.
        auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, width, height));
        label->setFont(c.font);
        label->setNumberOfLines(0);
        label->setText(c.text);
        view = label;
      } else {
        auto textView = std::make_shared<ui::TextView>(ui::Rect(0, 0, 0, 0));
        textView->setFont(c.font);
        textView->setText(c.text);
        textView->setEditable(false);
        textView->setScrollEnabled(false);
        const ui::EdgeInsets in = textView->textContainerInset();
        const double frameWidth = width + in.left + in.right + 2 * ui::TextView::kLineFragmentPadding;
        textView->setFrame(ui::Rect(0, 0, frameWidth, textView->sizeThatFits({frameWidth, 1e6}).height));
        textTop = in.top;
        view = textView;
      }
      const render::Canvas picture = renderer.snapshot(*view);
      EXPECT_TRUE(picture.cutTexts().empty());
      const render::DrawnText* drawn = nullptr;
      for (const auto& d : picture.drawnTexts())
        if (d.text == c.text) drawn = &d;
      ASSERT_TRUE(drawn);
      EXPECT_EQ(drawn->lineCount, static_cast<int>(measured.size()));
      // The lines fill the measured height from the top of the text: no line below the box, no gap.
      EXPECT_NEAR(drawn->lines.y(), textTop, 1);
      EXPECT_NEAR(drawn->lines.height(), height, 1);
    }
  }
}

// A coloured run of a text set on the measured lines keeps to its characters: the line breaks put
// in where the lines wrap do not shift it onto others.
TEST(MeasuredLinesTest, RunsKeepToTheirCharactersOnTheMeasuredLines) {
  // Two lines of ten 20 pt ideographs; the second line red.
  const std::string first = "一二三四五六七八九十", second = "十九八七六五四三二一";
  ui::AttributedString text(first + second);
  text.addColor(ui::Color::rgba(1, 0, 0), 10, 10);
  auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 200, 48));
  label->setFont(ui::Font::systemFont(20));
  label->setNumberOfLines(0);
  label->setAttributedText(text);
  ASSERT_EQ(ui::TextMeasurer::lines(label->text(), label->font(), 200), (std::vector<std::string>{first, second}));

  render::RenderOptions options;
  options.recordsTexts = true;
  const render::Canvas picture = render::ViewRenderer(options).snapshot(*label);
  ASSERT_EQ(picture.drawnTexts().size(), 1u);
  EXPECT_EQ(picture.drawnTexts()[0].lineCount, 2);
  auto redIn = [&](double top, double bottom, double left = 0, double right = 200) {
    int red = 0;
    for (double y = top; y < bottom; y += 0.5)
      for (double x = left; x < right; x += 0.5) {
        const render::Color c = picture.pixelAtPointForTesting(x, y);
        if (c.alpha8() > 128 && c.red8() > 150 && c.green8() < 100) ++red;
      }
    return red;
  };
  EXPECT_EQ(redIn(0, 24), 0) << "the first line is drawn in the label's colour";
  EXPECT_GT(redIn(24, 48, 0, 20), 0) << "the second line is red from its first character";
  EXPECT_GT(redIn(24, 48, 180, 200), 0) << "to its last";
}

}  // namespace
