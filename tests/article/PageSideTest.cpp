// The web view's page side as the article uses it where the engine cannot be loaded: a video shown
// as its poster. (The page's picture functions run in the engine: tests/web/EngineTest.cpp.)
#include "support/UiSandbox.h"

#include "view/content/NewsContentController.h"

#include "platform/html/PageFetch.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

namespace {

class PageSideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::Device::current().setScreenForTesting({320, 568, 2});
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

  testing_support::UiSandbox sb;
  std::shared_ptr<ui::WebView> web;
  std::vector<std::string> addresses;
};

TEST_F(PageSideTest, AVideoShowsAsItsPosterAcrossThePage) {
  load("<p>正文</p>", NewsContentController::videoBlock("http://h.cn/t.png", "http://h.cn/v.mp4"));
  ASSERT_FALSE(web->pageBoxes().empty());
  const auto& poster = web->pageBoxes().front();
  EXPECT_TRUE(poster.block.isVideo);
  EXPECT_EQ(poster.address, "http://h.cn/t.png");
  EXPECT_DOUBLE_EQ(poster.frame.height(), 225);
  EXPECT_DOUBLE_EQ(poster.frame.width(), 304);
}

}  // namespace
