// The web view's page side as the article uses it: the picture functions of the page's script,
// pictures as grey boxes until their files are handed in, and a video shown as its poster.
#include "support/TempDir.h"
#include "support/UiSandbox.h"

#include "view/content/NewsContentController.h"

#include "platform/foundation/Paths.h"
#include "platform/html/PageFetch.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

namespace {

class PageSideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::Device::current().setScreen({320, 568, 2});
    ui::WebView::setPageFetch(html::pageFetch());
    web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 400));
    sb.window->addSubview(web);
  }
  void TearDown() override { ui::WebView::setPageFetch({}); }
  void load(const std::string& body, const std::string& video = "") {
    auto pass = NewsContentController::imagePass(NewsContentController::assemblePage(video, body), 320);
    addresses = pass.addresses;
    web->loadHTMLString(pass.page, "file:///cache/");
    sb.loop.drain();
    ASSERT_FALSE(web->isLoading());
  }
  std::vector<const ui::WebPageBox*> pictures() const {
    std::vector<const ui::WebPageBox*> out;
    for (const auto& box : web->pageBoxes())
      if (box.block.kind == html::PageBlock::Kind::Image && !box.block.isVideo) out.push_back(&box);
    return out;
  }

  testing_support::UiSandbox sb;
  testing_support::TempDir files;
  std::shared_ptr<ui::WebView> web;
  std::vector<std::string> addresses;
};

TEST_F(PageSideTest, PicturesAreBoxesUntilTheirFilesAreHandedIn) {
  load(
      R"(<p>一</p><img src="http://h.cn/p/a.png" style="width:600px;height:400px"><p>二</p><img src="http://h.cn/p/b.png">)");
  auto boxes = pictures();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_DOUBLE_EQ(boxes[0]->frame.width(), 292);
  EXPECT_DOUBLE_EQ(boxes[0]->frame.height(), 194);
  EXPECT_DOUBLE_EQ(boxes[1]->frame.height(), 200);
  const double before = web->scrollView().contentSize().height;

  web->evaluateJavaScript(NewsContentController::setAllImagesWidthScript(320, "/p.png", addresses));
  boxes = pictures();
  EXPECT_EQ(boxes[0]->block.id, "a.png");
  EXPECT_EQ(boxes[1]->block.id, "b.png");
  EXPECT_FALSE(boxes[0]->image);

  // A 400 x 300 picture arrives for the second box: 292 wide, 219 high, and the page grows.
  auto picture = ui::Image::filled(400, 300, 0xFF0000FF);
  const std::string path = files.file("b.png");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(path, picture->pngData()));
  web->evaluateJavaScript(NewsContentController::displayImageScript(path, "b.png", 320, 400, 300, "/p.png"));
  boxes = pictures();
  ASSERT_TRUE(boxes[1]->image);
  EXPECT_DOUBLE_EQ(boxes[1]->frame.width(), 292);
  EXPECT_DOUBLE_EQ(boxes[1]->frame.height(), 219);
  EXPECT_DOUBLE_EQ(web->scrollView().contentSize().height, before + 19);
  // A name the page does not hold, or a file that is not there, changes no picture.
  web->evaluateJavaScript(NewsContentController::displayImageScript(files.file("none.png"), "a.png", 320, 10, 10, ""));
  EXPECT_FALSE(pictures()[0]->image);
}

TEST_F(PageSideTest, PicturesAndAddressesPairByPosition) {
  load(R"(<img src="http://h.cn/a.png"><img src="http://null"><img src="http://h.cn/c.png">)");
  ASSERT_EQ(addresses.size(), 2u);
  web->evaluateJavaScript(NewsContentController::setAllImagesWidthScript(320, "/p.png", addresses));
  auto boxes = pictures();
  ASSERT_EQ(boxes.size(), 2u) << "a picture without an address is left out of the page";
  EXPECT_EQ(boxes[0]->block.id, "a.png");
  EXPECT_EQ(boxes[1]->block.id, "c.png");
  // The script stops at the first picture it has no address for.
  web->evaluateJavaScript(NewsContentController::setAllImagesWidthScript(320, "/p.png", {"http://h.cn/x.png"}));
  boxes = pictures();
  EXPECT_EQ(boxes[0]->block.id, "x.png");
  EXPECT_EQ(boxes[1]->block.id, "c.png");
}

TEST_F(PageSideTest, AVideoShowsAsItsPosterAcrossThePage) {
  load("<p>正文</p>", NewsContentController::videoBlock("http://h.cn/t.png", "http://h.cn/v.mp4"));
  ASSERT_FALSE(web->pageBoxes().empty());
  const auto& poster = web->pageBoxes().front();
  EXPECT_TRUE(poster.block.isVideo);
  EXPECT_EQ(poster.address, "http://h.cn/t.png");
  EXPECT_DOUBLE_EQ(poster.frame.height(), 225);
  EXPECT_DOUBLE_EQ(poster.frame.width(), 304);
}

TEST_F(PageSideTest, PagesWithoutThePictureFunctionsIgnoreTheCalls) {
  web->loadHTMLString(R"(<p>x</p><img src="data:," width="10" height="10">)", "");
  sb.loop.drain();
  EXPECT_EQ(web->evaluateJavaScript("setAllImagesWidth(292,'','a.png')"), "");
  EXPECT_EQ(web->pageBoxes().back().block.id, "");
}

}  // namespace
