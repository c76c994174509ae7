// The image pass over an assembled page and the scripts that hand pictures to the page, at the
// 320-point screen the sizes were designed on.
#include "platform/html/HtmlDocument.h"
#include "view/content/NewsContentController.h"

#include <gtest/gtest.h>

namespace {

// The cases call the static functions of NewsContentController directly, without a station, a
// window or a running page. At this width a picture is 292 wide. A body is assembled into a page,
// the image pass rewrites its pictures and collects their addresses, and the scripts later hand
// the files in under those names. The cases follow these steps in turn and then check the scaling
// of sizes by itself.
constexpr double kNarrow = 320;

// The attributes are optional so that a missing one can be told from an empty one.
struct Picture {
  std::optional<std::string> src, style;
};

std::vector<Picture> picturesOf(const std::string& page) {
  std::vector<Picture> out;
  html::HtmlDocument doc(page);
  // The page is parsed again instead of searched as text, and the pictures come in document order,
  // which lets the case below match them to its expected styles by index.
  for (const auto& img : doc.searchWithXPathQuery("//img"))
    out.push_back({img.attribute("src"), img.attribute("style")});
  return out;
}

TEST(ImagePassTest, StylesEveryPictureAndCollectsItsAddress) {
  struct Case {
    const char* label;
    std::string body;
    std::vector<std::string> addresses;
    std::vector<std::string> styles;
  };
  // Heights keep the picture's proportions and lose their fraction: 400 * 292 / 600 = 194.67 gives
  // 194, and 300 * 292 / 400 gives 219. Once one picture has a style, an unstyled neighbour gets a
  // height of 200, as does a style with zero width. When none has a style, only the width is
  // written. In the last case the styled null picture does not count, so the remaining one is
  // treated as unstyled.
  const std::vector<Case> cases = {
      {"styled 600 x 400",
       R"(<p><img src="http://h.cn/a.png" style="width: 600px; height: 400px;"></p>)",
       {"http://h.cn/a.png"},
       {"width:292px; height:194px;"}},
      {"styled next to unstyled",
       R"(<img src="http://h.cn/a.png" style="width:400px;height:300px"><img src="http://h.cn/b.png">)",
       {"http://h.cn/a.png", "http://h.cn/b.png"},
       {"width:292px; height:219px;", " width:292px; height:200px;"}},
      {"unstyled only",
       R"(<img src="http://h.cn/a.png"><img src="https://h.cn/b.jpg" alt="b">)",
       {"http://h.cn/a.png", "https://h.cn/b.jpg"},
       {"width:292.000000px;align=center", "width:292.000000px;align=center"}},
      {"a style without a usable size",
       R"(<img src="http://h.cn/a.png" style="border:0;width:0px">)",
       {"http://h.cn/a.png"},
       {"width:292px; height:200px;"}},
      {"null pictures are not collected and leave the page",
       R"(<img src="http://null" style="width:10px;height:10px"><img src="HTTP://NULL"><img src="http://h.cn/c.png">)",
       {"http://h.cn/c.png"},
       {"width:292.000000px;align=center"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto pass = NewsContentController::imagePass(NewsContentController::assemblePage("", c.body), kNarrow);
    EXPECT_EQ(pass.addresses, c.addresses);
    auto pictures = picturesOf(pass.page);
    // The sizes must match before the loop indexes both lists. This also shows that the null
    // pictures are gone and that the template adds no picture.
    ASSERT_EQ(pictures.size(), c.styles.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_EQ(pictures[i].style.value_or("<none>"), c.styles[i]) << i;
      EXPECT_FALSE(pictures[i].src) << "the page never fetches a picture itself";
    }
  }
}

TEST(ImagePassTest, TextEqualToAnAddressOrAStyleStaysIntact) {
  // The address and the style each appear twice, once in a paragraph and once on the picture.
  // Replacing them as plain text would alter the paragraphs too; only the picture may change.
  const std::string body =
      R"(<p>原图 http://h.cn/a.png 见下</p><p style="width: 600px; height: 400px;">说明</p>)"
      R"(<img src="http://h.cn/a.png" style="width: 600px; height: 400px;"><p>引号 "和" &amp; 符号</p>)";
  auto pass = NewsContentController::imagePass(body, kNarrow);
  EXPECT_NE(pass.page.find("原图 http://h.cn/a.png 见下"), std::string::npos);
  EXPECT_NE(pass.page.find(R"(<p style="width: 600px; height: 400px;">)"), std::string::npos);
  EXPECT_NE(pass.page.find("&amp;"), std::string::npos);
  EXPECT_EQ(pass.addresses, std::vector<std::string>{"http://h.cn/a.png"});
}

TEST(ImagePassTest, TemplateCarriesTheScriptBeforeTheBodyAndTheVideoAbove) {
  const std::string page = NewsContentController::assemblePage(
      NewsContentController::videoBlock("http://h.cn/t.png", "http://h.cn/v.mp4"), "<p>正文</p>");
  const size_t script = page.find("function displayImage(");
  const size_t video = page.find("<video");
  const size_t body = page.find("<p>正文</p>");
  ASSERT_NE(script, std::string::npos);
  ASSERT_NE(video, std::string::npos);
  ASSERT_NE(body, std::string::npos);
  EXPECT_LT(script, page.find("</head>"));
  EXPECT_LT(video, body);
  // No opening braces may remain, which shows that every placeholder of the template was filled.
  EXPECT_EQ(page.find("{{"), std::string::npos);
  // Without a video address there is no block at all, even when a poster picture is given.
  EXPECT_EQ(NewsContentController::videoBlock("http://h.cn/t.png", ""), "");
}

TEST(ImagePassTest, ValuesPutIntoThePageCannotLeaveTheirStrings) {
  const std::string video = NewsContentController::videoBlock(R"(x" onerror="alert(1))", "v.mp4'><script>");
  EXPECT_EQ(video.find(R"(" onerror=")"), std::string::npos);
  EXPECT_EQ(video.find("<script>"), std::string::npos);
  EXPECT_NE(video.find("&quot; onerror=&quot;"), std::string::npos);

  // Here the values sit in single-quoted script strings, so a quote inside one gets a backslash.
  // The addresses travel as one argument joined by commas.
  const std::string all = NewsContentController::setAllImagesWidthScript(kNarrow, "/res/wu_logo.png",
                                                                         {"http://h.cn/a.png", "http://h.cn/it's.png"});
  EXPECT_EQ(all, R"(setAllImagesWidth(292,'/res/wu_logo.png','http://h.cn/a.png,http://h.cn/it\'s.png'))");
  const std::string one =
      NewsContentController::displayImageScript("/c/h'a.png", "a');evil('", kNarrow, 10, 10, "/res/p.png");
  EXPECT_EQ(one, R"(displayImage('/c/h\'a.png','a\');evil(\'',292.000000,292.000000,'/res/p.png');)");
}

TEST(ImagePassTest, DisplayImageSizesThePictureToTheBodyWidth) {
  EXPECT_EQ(NewsContentController::displayImageScript("/cache/a.png", "a.png", kNarrow, 400, 300, "/p.png"),
            "displayImage('/cache/a.png','a.png',292.000000,219.000000,'/p.png');");
  struct Case {
    const char* style;
    std::optional<int32_t> height;
  };
  // The order of the two properties does not matter: 100 * 292 / 200 gives 146. A missing height,
  // a zero width, which cannot be divided by, and a width that is no number all give no height.
  for (auto c : std::initializer_list<Case>{{"width: 600px; height: 400px;", 194},
                                            {"height:100px;width:200px", 146},
                                            {"width:600px", std::nullopt},
                                            {"width:0px;height:10px", std::nullopt},
                                            {"width:abcpx;height:10px", std::nullopt}})
    EXPECT_EQ(NewsContentController::scaledStyleHeight(c.style, kNarrow), c.height) << c.style;
}

}  // namespace
