/*
 * Opens the picture viewer inside a navigation and checks which pages it builds, how it loads each
 * kind of picture and what saving reports. Tests go through open(), which shows a fresh stack and
 * lets loading start, then they scroll or tap the download button and read labels, alerts and the
 * photo library. Web pictures are recorded in fetches and stay unanswered until answerImages() is
 * called, so the time before arrival can be tested. Alerts and the photo library are shared state,
 * so a test closes an alert before it looks for the next.
 */
#include "lib/DataCenter/ConfigService.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoLibrary.h"
#include "support/AlertTaps.h"
#include "support/PersonText.h"
#include "support/TempDir.h"
#include "support/UiWorld.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ImageZoomViewController.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

class ViewerTest : public UiWorld {
 protected:
  void SetUp() override { UiWorld::SetUp(); }
  void TearDown() override { UiWorld::TearDown(); }
  // The viewer sits above an empty root screen, so it can be popped again. Pictures and index are
  // set before the push, and the drain and layout afterwards make pages and offsets ready to read.
  // Each call replaces the navigation held in nav.
  std::shared_ptr<ImageZoomViewController> open(std::vector<ImageZoomViewController::Element> images, int64_t index) {
    auto root = std::make_shared<ui::ViewController>();
    nav = std::make_shared<ui::NavigationController>(root);
    show(nav);
    auto viewer = std::make_shared<ImageZoomViewController>();
    viewer->setImages(std::move(images));
    viewer->setIndex(index);
    nav->pushViewController(viewer, false);
    loop.drain();
    window->layoutIfNeeded();
    return viewer;
  }
  static std::vector<ImageZoomViewController::Element> pictures(int n) {
    std::vector<ImageZoomViewController::Element> out;
    // The width grows by a point per picture, so no two are alike: the first is 40 wide and the
    // fourth 43.
    for (int i = 0; i < n; ++i) out.emplace_back(ui::Image::filled(40 + i, 30, 0x336699ff));
    return out;
  }
  // Finds which pages exist from the tags of the zoom views, each being the base plus the page
  // index; other subviews are skipped. The set puts them in order, so the order of the subviews
  // does not matter.
  std::set<int64_t> pages(ImageZoomViewController& v) {
    std::set<int64_t> out;
    for (auto& sub : v.mainScrollView->subviews())
      if (dynamic_cast<AutoZoomImageView*>(sub.get())) out.insert(sub->tag() - ImageZoomViewController::kPageTagBase);
    return out;
  }
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(ViewerTest, KeepsOnlyTheNeighbouringPages) {
  auto viewer = open(pictures(10), 0);
  // Two pages are kept on each side of the current one. At index 0 there are none before it, which
  // leaves three.
  EXPECT_EQ(pages(*viewer), (std::set<int64_t>{0, 1, 2}));
  EXPECT_EQ(viewer->toalPageLabel->text(), "10");
  EXPECT_EQ(viewer->currentPageLabel->text(), "1");
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::LightContent);

  // Setting the offset involves no finger, so the test itself makes the calls that follow a
  // scroll: first the page change, then the end of the deceleration.
  viewer->mainScrollView->setContentOffset({5 * 375, 0});
  viewer->changeView(5);
  viewer->scrollViewDidEndDecelerating(*viewer->mainScrollView);
  EXPECT_EQ(pages(*viewer), (std::set<int64_t>{3, 4, 5, 6, 7}));
  driver.fling(viewer->mainScrollView.get(), -150, 0);  // page 5 → 6
  EXPECT_EQ(viewer->page(), 6);
  EXPECT_EQ(pages(*viewer), (std::set<int64_t>{4, 5, 6, 7, 8}));
  // Pages count from 0 and the label from 1, so page 6 reads "7".
  EXPECT_EQ(viewer->currentPageLabel->text(), "7");
  driver.fling(viewer->mainScrollView.get(), 150, 0);  // back to 5
  EXPECT_EQ(pages(*viewer), (std::set<int64_t>{3, 4, 5, 6, 7}));
  EXPECT_EQ(viewer->currentPageLabel->text(), "6");
}

TEST_F(ViewerTest, OpensAtTheLastPageAndLoadsEachKindOfElement) {
  testing_support::TempDir dir;
  std::string file = dir.path() + "/local.png";
  {
    // The stream lives in its own block so that it is closed, and the file complete, before the
    // viewer reads it.
    std::ofstream out(file, std::ios::binary);
    out << ui::Image::filled(8, 6, 0xff0000ff)->pngData();
  }
  // One element of each kind: a picture in memory, an https address, an http address and a local
  // path. Opening at 3 builds pages 1 to 3, so both addresses are within reach.
  auto viewer = open({ui::Image::filled(10, 10, 0xffffffff), std::string("https://img.example.cn/2.jpg"),
                      std::string("http://img.example.cn/3.jpg"), file},
                     3);
  EXPECT_EQ(pages(*viewer), (std::set<int64_t>{1, 2, 3}));
  // Each page is as wide as the 375-point screen, so the fourth begins at 1125.
  EXPECT_EQ(viewer->mainScrollView->contentOffset().x, 3 * 375);
  EXPECT_EQ(viewer->currentPageLabel->text(), "4");
  ASSERT_EQ(fetches.size(), 2u);  // both web addresses load remotely
  EXPECT_EQ(fetches[0].url, "https://img.example.cn/2.jpg");
  auto* local =
      dynamic_cast<AutoZoomImageView*>(viewer->mainScrollView->viewWithTag(ImageZoomViewController::kPageTagBase + 3));
  ASSERT_TRUE(local && local->imageView()->image());
  // The width of 8 is that of the file written above, which shows that the local path was read and
  // not fetched.
  EXPECT_EQ(local->imageView()->image()->pixelWidth(), 8);
  EXPECT_EQ(local->maximumZoomScaleForTesting(), 3);  // every page can zoom
}

TEST_F(ViewerTest, SavesTheCurrentPictureOrReportsWhy) {
  auto viewer = open({ui::Image::filled(20, 20, 0x00ff00ff), std::string("/no/such/file.png")}, 0);
  ASSERT_TRUE(driver.tap(driver.findPath("#download")));
  loop.drain();
  ASSERT_EQ(ui::PhotoLibrary::shared().savedPhotosForTesting().size(), 1u);
  EXPECT_TRUE(driver.isShowing("成功下载图片在相册中"));
  // The success alert has to go first, or frontAlert() below could find it instead of the second
  // save's message.
  testing_support::closeAlerts();

  driver.fling(viewer->mainScrollView.get(), -150, 0);
  ASSERT_EQ(viewer->page(), 1);
  driver.tap(driver.findPath("#download"));  // a missing file leaves the page without a picture
  loop.drain();
  // The count is still the one from the first save; the failed attempt added nothing.
  EXPECT_EQ(ui::PhotoLibrary::shared().savedPhotosForTesting().size(), 1u);
  ASSERT_TRUE(ui::AlertView::frontAlert());
  EXPECT_EQ(ui::AlertView::frontAlert()->message(), ui::PhotoLibrary::kNoPictureText);
}

// A save the album cannot take says why in Chinese, as the phone's photo library words it; the
// system's own words reach the log alone.
TEST_F(ViewerTest, ASaveTheAlbumCannotTakeSaysWhyInChinese) {
  // spoil receives the album's path under the case's new home and makes the save fail in its own
  // way before the viewer opens.
  struct Case {
    const char* name;
    std::function<void(const std::string& album)> spoil;
    std::string says;
    const char* logged;  // the system's words in the log; none for a refusal
  };
  const std::vector<Case> cases = {
      {"access refused", [](const std::string&) { ui::PhotoLibrary::shared().setAuthorizedForTesting(false); },
       ui::PhotoLibrary::kAlbumDeniedText, nullptr},
      {"the album is no folder",
       [](const std::string& album) {
         // Only the parent folders are created, so the album's own path can be taken by an
         // ordinary file.
         std::filesystem::create_directories(std::filesystem::path(album).parent_path());
         std::ofstream(album) << "not a folder";
       },
       std::string(ui::PhotoLibrary::kPhotoNotSavedText) + "存放的文件夹不存在或无法使用", "Not a directory"},
      {"a full disk",
       [](const std::string& album) {
         // The next photo's file is a disk with no room left.
         std::filesystem::create_directories(album);
         // Linux's /dev/full refuses every write with "no space left". The link takes the name of
         // the first photo in an empty album, so the save writes into it.
         std::filesystem::create_symlink("/dev/full", album + "/IMG_0001.JPG");
       },
       std::string(ui::PhotoLibrary::kPhotoNotSavedText) + "磁盘空间不足", "No space left on device"},
  };
  const std::string savedHome = foundation::paths::home();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new home for each case means an empty album, so nothing spoiled earlier carries over and
    // numbering starts again.
    testing_support::TempDir home;
    foundation::paths::setHome(home.path());
    c.spoil(home.path() + "/Media/DCIM");
    // The capture begins before the save and ends with the case, so the log check sees this case's
    // lines only.
    foundation::log::ScopedCapture log;
    auto viewer = open({ui::Image::filled(20, 20, 0x00ff00ff)}, 0);
    ASSERT_TRUE(driver.tap(driver.findPath("#download")));
    loop.drain();
    ASSERT_TRUE(ui::AlertView::frontAlert());
    const auto& alert = *ui::AlertView::frontAlert();
    EXPECT_EQ(alert.message(), c.says);
    // Title and message are checked together, so an English system phrase in either one fails the
    // case.
    EXPECT_FALSE(testing_support::hasLatinLetters(alert.title() + alert.message())) << alert.message();
    EXPECT_FALSE(driver.isShowing("成功下载图片在相册中"));
    // A refusal never reaches the file system, so there are no system words to look for.
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged)) << log.joined();
    }
    testing_support::closeAlerts();
    // The permission belongs to the shared library and would otherwise refuse the cases that
    // follow.
    ui::PhotoLibrary::shared().setAuthorizedForTesting(true);
    foundation::paths::setHome(savedHome);
    nav.reset();
  }
}

TEST_F(ViewerTest, SavesARemotePictureOnlyOnceItHasArrived) {
  // The edition's "photo_bg" is a real picture here, shown while the remote one loads.
  testing_support::TempDir dir;
  // The viewer finds "photo_bg" in the bundle of the current edition, so the folder takes its name
  // from the configuration.
  std::string bundle = dir.path() + "/" + ConfigService::sharedInstance().getCurrentBundleName() + ".bundle";
  std::filesystem::create_directories(bundle);
  {
    std::ofstream out(bundle + "/photo_bg.png", std::ios::binary);
    out << ui::Image::filled(30, 30, 0x808080ff)->pngData();
  }
  // Points the resources at the temporary folder and puts the old path back on destruction, even
  // when an ASSERT leaves the test early. The image cache is cleared both times, since a picture
  // cached by name would outlive the change of folder. Declared after dir, it is destroyed first,
  // while the folder still exists.
  struct Resources {
    std::string saved = foundation::paths::resources();
    explicit Resources(const std::string& folder) {
      foundation::paths::setResources(folder);
      ui::Image::clearCache();
    }
    ~Resources() {
      foundation::paths::setResources(saved);
      ui::Image::clearCache();
    }
  } resources(dir.path());

  auto viewer = open({std::string("https://img.example.cn/1.jpg")}, 0);
  ASSERT_EQ(fetches.size(), 1u);
  auto* page =
      dynamic_cast<AutoZoomImageView*>(viewer->mainScrollView->viewWithTag(ImageZoomViewController::kPageTagBase));
  ASSERT_TRUE(page && page->imageView()->image());
  // 30 points wide means the placeholder is showing; the remote picture will be 64.
  ASSERT_EQ(page->imageView()->image()->pixelWidth(), 30);
  ASSERT_TRUE(driver.tap(driver.findPath("#download")));  // the placeholder shows meanwhile
  loop.drain();
  // A picture on the screen is not enough: the placeholder must not be saved in place of the real
  // one.
  EXPECT_TRUE(ui::PhotoLibrary::shared().savedPhotosForTesting().empty());
  ASSERT_TRUE(ui::AlertView::frontAlert());
  EXPECT_EQ(ui::AlertView::frontAlert()->message(), ui::PhotoLibrary::kNoPictureText);
  testing_support::closeAlerts();

  // Answers the waiting fetch with a 64 by 48 picture, after which the same tap must succeed.
  answerImages(64, 48);
  ASSERT_TRUE(driver.tap(driver.findPath("#download")));
  loop.drain();
  ASSERT_EQ(ui::PhotoLibrary::shared().savedPhotosForTesting().size(), 1u);
  EXPECT_TRUE(driver.isShowing("成功下载图片在相册中"));
  // Reading the saved file back proves which picture was written: 64 wide is the remote one, 30
  // would be the placeholder.
  auto saved = ui::Image::withContentsOfFile(ui::PhotoLibrary::shared().savedPhotosForTesting()[0]);
  ASSERT_TRUE(saved && !saved->isEmpty());
  EXPECT_EQ(saved->pixelWidth(), 64);
}

// With no pictures there are no pages, yet the current label still reads "1" beside a total of
// "0". Leaving the viewer must bring the navigation bar back here too.
TEST_F(ViewerTest, EmptyListShowsAnEmptyPager) {
  auto viewer = open({}, 0);
  EXPECT_TRUE(pages(*viewer).empty());
  EXPECT_EQ(viewer->toalPageLabel->text(), "0");
  EXPECT_EQ(viewer->currentPageLabel->text(), "1");
  nav->popViewController(false);
  loop.drain();
  EXPECT_FALSE(nav->isNavigationBarHidden());
}

}  // namespace
