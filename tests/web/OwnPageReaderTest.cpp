// The pages the program writes itself, read where the engine is absent: they show their folder's
// pictures and read no other local file.
#include "WebSupport.h"

#include "platform/foundation/Paths.h"
#include "platform/html/PageFetch.h"
#include "support/TempDir.h"

using namespace web_test;

namespace {

// Web views that read pages themselves, where the engine is absent.
class OwnPageReaderTest : public WebWorld {
 protected:
  void SetUp() override {
    WebWorld::SetUp();
    ui::WebView::setPageFetch(html::pageFetch());
  }
};

TEST_F(OwnPageReaderTest, TheReaderShowsThePagesFolderPicturesAndReadsNoOtherFile) {
  testing_support::TempDir dir;
  ASSERT_TRUE(foundation::paths::createDirectories(dir.file("pictures")));
  const std::string png = ui::Image::filled(40, 30, 0x00c000ff)->pngData();
  for (const char* name : {"pictures/own.png", "outside.png"})
    ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file(name), png));
  auto view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 600));
  window->addSubview(view);
  view->loadHTMLStringServingFolder("<p>正文</p><img src='own.png'><img src='../outside.png'><img src='file://" +
                                        dir.file("outside.png") + "'><img src='%2e%2e%2foutside.png'>",
                                    dir.file("pictures"));
  loop.drain();
  ASSERT_EQ(view->pageBoxes().size(), 5u);
  EXPECT_TRUE(view->pageBoxes()[1].image) << view->pageBoxes()[1].address;
  for (size_t i = 2; i < 5; ++i) {
    loop.runUntil([] { return false; }, 0.2);
    EXPECT_FALSE(view->pageBoxes()[i].image) << view->pageBoxes()[i].address;
  }
}

}  // namespace
