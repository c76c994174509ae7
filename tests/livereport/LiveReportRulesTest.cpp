// The live report's size, timing and text rules, as tables.
#include "LiveReportFixture.h"

#include "lib/DataCenter/models/content/CommentModel.h"
#include "view/common/ViewTool.h"
#include "view/content/LiveGraphicViewCell.h"

#include "platform/foundation/Text.h"

#include <cmath>

namespace livereport_test {
namespace {

// Checks the arithmetic and ordering behind the live report by calling static functions of the
// controllers and the cell directly, so no screen is pushed and nothing is polled. Most tests walk
// a table of inputs and expected results and print the failing input. Text heights are measured
// while the test runs, so those expectations follow the font in use. The first table sets the
// polling rule: a positive setting is taken as seconds, while 0 and -5 fall back to 30.
TEST(LiveReportRules, PollInterval) {
  struct Case {
    int32_t timeing;
    double seconds;
  };
  for (const Case& c : std::initializer_list<Case>{{0, 30}, {10, 10}, {1, 1}, {45, 45}, {-5, 30}})
    EXPECT_EQ(LiveViewController::pollInterval(c.timeing), c.seconds) << c.timeing;
}

// The limit counts UTF-16 units, not bytes, and the three dots come on top of it. "现场" with 59
// letters is 2 + 59 = 61 units, so the first 60 stay (2 + 58) and the dots follow. Exactly 60
// units pass unchanged.
TEST(LiveReportRules, ShareTextCutsAtSixtyCharacters) {
  const std::string sixty(60, 'a');
  struct Case {
    std::string text, shared;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character of two UTF-16 units
  for (const Case& c :
       std::initializer_list<Case>{{sixty, sixty},
                                   {sixty + "b", sixty + "..."},
                                   {std::string(58, 'a') + emoji, std::string(58, 'a') + emoji},
                                   // The cut would fall inside the emoji: it is left out whole.
                                   {std::string(59, 'a') + emoji, std::string(59, 'a') + "..."},
                                   {"现场" + std::string(59, 'x'), "现场" + std::string(58, 'x') + "..."},
                                   {"", ""}}) {
    const std::string shared = LiveViewController::shareText(c.text);
    EXPECT_EQ(shared, c.shared) << c.text;
    // Holds for each row whatever the expected text says: half of a surrogate pair has no valid
    // UTF-8 form.
    EXPECT_TRUE(foundation::isValidUtf8(shared));
  }
}

// The picture is scaled to two different widths: w - 65 in pictureHeight and w - 80 in the row.
// For 600 × 400 at 320 points that is 255 * 400 / 600 = 170 and 240 * 400 / 600 = 160, so the row
// is t + 70 + 160. A width of 0 or "x" falls back to 4:3, giving 191.25 and 180.
TEST(LiveReportRules, RowAndPictureHeights) {
  const double w = 320;
  const std::string text = "现场记者发回报道";
  const double t = LiveGraphicViewCell::textHeight(text, w);
  // With a text height of 0 the rows could not show whether the text is counted at all.
  ASSERT_GT(t, 0);
  struct Case {
    const char* label;
    Json fields;
    double picture, row;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"600 × 400", {{"width", "600"}, {"height", "400"}}, 170, t + 230},
           {"no picture", {}, 0, t + 70},
           {"width without height", {{"width", "600"}, {"height", ""}}, 0, t + 70},
           {"width 0", {{"width", "0"}, {"height", "400"}}, (w - 65) * 3 / 4, t + 70 + (w - 80) * 3 / 4},
           {"width not a number", {{"width", "x"}, {"height", "300"}}, (w - 65) * 3 / 4, t + 70 + (w - 80) * 3 / 4},
       }) {
    Json fields = c.fields;
    fields["content"] = text;
    auto post = BaseModel::make<ContentModel>(fields);
    // Posts without a width are judged by their row height alone; pictureHeight is not asked about
    // them.
    if (post->width && !post->width->empty()) {
      EXPECT_DOUBLE_EQ(LiveGraphicViewCell::pictureHeight(*post, w), c.picture) << c.label;
    }
    EXPECT_DOUBLE_EQ(LiveViewController::rowHeight(*post, w), c.row) << c.label;
    // A width of 0 used as a divisor would give infinity, which must not reach the layout as a row
    // height.
    EXPECT_TRUE(std::isfinite(LiveViewController::rowHeight(*post, w))) << c.label;
  }
}

// At 375 points the cover is 100 high and the video 281.25. A cover header is 100 + 20 + 45 = 165;
// classes 3 and 4 add d for a top of 225, keep 165 as the roll height and start unfolded. The
// video header is 346.25 in both classes listed and stays folded.
TEST(LiveReportRules, HeaderHeightsByKindAndScreenClass) {
  const double w = 375, titleBlock = 45, d = 60;
  const double cover = w / 3.75, video = w * 3 / 4;
  struct Case {
    bool isVideo;
    unsigned screenClass;
    double top, roll;
    bool folded;
  };
  for (const Case& c :
       std::initializer_list<Case>{{false, 1, cover + 20 + titleBlock, cover + 20 + titleBlock, true},
                                   {false, 2, cover + 20 + titleBlock, cover + 20 + titleBlock, true},
                                   {false, 3, d + cover + 20 + titleBlock, cover + 20 + titleBlock, false},
                                   {false, 4, d + cover + 20 + titleBlock, cover + 20 + titleBlock, false},
                                   {true, 3, video + 20 + titleBlock, video + 20 + titleBlock, true},
                                   {true, 1, video + 20 + titleBlock, video + 20 + titleBlock, true}}) {
    auto h = GraphicLiveController::headerHeights(w, titleBlock, d, c.isVideo, c.screenClass);
    EXPECT_DOUBLE_EQ(h.topHeight, c.top) << c.isVideo << " class " << c.screenClass;
    EXPECT_DOUBLE_EQ(h.rollhigh, c.roll) << c.isVideo << " class " << c.screenClass;
    EXPECT_EQ(h.folded, c.folded) << c.isVideo << " class " << c.screenClass;
  }
  // The title block keeps its own height unless the title needs more.
  for (auto [title, block] : std::initializer_list<std::pair<double, double>>{{20, 45}, {45, 45}, {46, 46}, {80, 80}})
    EXPECT_EQ(GraphicLiveController::titleBlockHeight(title), block) << title;
}

// Between 0 and d the root view moves up by the offset and grows by the same amount, so its bottom
// edge stays put: at y = 50 the top is -50, the height 717 and the alpha 0.5. Beyond d the values
// stop changing, so 350 gives the same result as 100.
TEST(LiveReportRules, CollapseByScrollOffset) {
  const double h = 667;
  const float d = GraphicLiveController::collapseDistance(375, 45);
  EXPECT_FLOAT_EQ(d, 100.0f);
  struct Case {
    double y;
    bool changes, barHidden, fold;
    double rootTop, rootHeight, alpha, barTop;
  };
  for (const Case& c : std::initializer_list<Case>{
           {-30, false, true, false, 0, 0, 0, 0},
           {0, true, true, false, 0, h, 0, 0},
           {d / 2, true, false, true, -d / 2, h + d / 2, 0.5, d / 2},
           {d, true, false, false, -d, h + d, 1, d},
           {d + 250, true, false, false, -d, h + d, 1, d},
       }) {
    auto r = GraphicLiveController::collapse(c.y, d, h);
    EXPECT_EQ(r.changes, c.changes) << c.y;
    // The other figures in the row for -30 are fillers: without a change they are not compared.
    if (!c.changes) continue;
    EXPECT_EQ(r.barHidden, c.barHidden) << c.y;
    EXPECT_EQ(r.foldDescription, c.fold) << c.y;
    EXPECT_DOUBLE_EQ(r.rootTop, c.rootTop) << c.y;
    EXPECT_DOUBLE_EQ(r.rootHeight, c.rootHeight) << c.y;
    EXPECT_DOUBLE_EQ(r.barAlpha, c.alpha) << c.y;
    EXPECT_DOUBLE_EQ(r.barTop, c.barTop) << c.y;
  }
}

// The order comes out as if each polled post were put at the front in turn: A above "old", then B
// above A, then C above B.
TEST(LiveReportRules, PolledPostsGoOnTopInReverse) {
  std::vector<std::shared_ptr<ContentModel>> shown = {BaseModel::make<ContentModel>(Json{{"id", "old"}})};
  LiveViewController::insertPolled(
      shown, {BaseModel::make<ContentModel>(Json{{"id", "A"}}), BaseModel::make<ContentModel>(Json{{"id", "B"}}),
              BaseModel::make<ContentModel>(Json{{"id", "C"}})});
  std::vector<std::string> ids;
  for (auto& p : shown) ids.push_back(p->id.value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"C", "B", "A", "old"}));
}

// On a 375-point screen the parts are measured at the width the row draws them in: the own text
// at 295, each quote level 8 points narrower.
TEST(LiveReportRules, CommentPartsMeasuredAtTheDrawnWidth) {
  const ui::Font font = ui::Font::systemFont(15);
  const std::string text(40, 'w');  // wide enough to wrap differently at each width
  // The 30-point minimum applies before a quote's extra 21 points, and the fraction is dropped
  // last. A measured 18 gives 30, or 51 as a quote; 40.6 gives 45, or 66 as a quote.
  auto expectAt = [&](double width, bool quote) {
    const double m = ViewTool::heightNSString(text, static_cast<float>(width), font);
    return quote ? std::trunc(std::max(m + 5, 30.0) + 21) : std::trunc(std::max(m + 5, 30.0));
  };
  // A part without a level is the comment's own text. Of the two quotes before it, the first is
  // the narrower one, at 287.
  std::vector<CommentPart> parts = {{"甲", text, 0}, {"乙", text, 1}, {"", text, std::nullopt}};
  const auto heights = GraphicViewController::contentHeight(parts, 375);
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_EQ(heights[0], expectAt(287, true));
  EXPECT_EQ(heights[1], expectAt(295, true));
  EXPECT_EQ(heights[2], expectAt(295, false));
  // The narrower widths really measure differently: the test would see a wrong width.
  EXPECT_NE(ViewTool::heightNSString(text, 287, font), ViewTool::heightNSString(text, 310, font));
  const std::vector<CommentPart> single = {{"", text, std::nullopt}};
  // A comment with a single part keeps its fraction, unlike the parts of a chain: a measured 40.6
  // would give 45.6 here.
  EXPECT_EQ(GraphicViewController::contentHeight(single, 375)[0],
            std::max(ViewTool::heightNSString(text, 295, font) + 5.0, 30.0));
}

}  // namespace
}  // namespace livereport_test
