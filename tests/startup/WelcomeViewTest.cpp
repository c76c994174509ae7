/*
 * Drives the welcome pages the way a user would, with taps, swipes and drags on a sandboxed
 * window, and checks what their cells contain. The view picks its picture names for the current
 * screen when it is loaded, and its cells find those pictures in the edition's bundle. A tap
 * counts only on the last page, where it removes the view and calls the opener for the start-up
 * view. The fixture replaces that opener with a counter, so tests can tell how often it ran.
 */
#include "lib/DataCenter/ConfigService.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "support/TempDir.h"
#include "support/UiSandbox.h"
#include "view/common/WelcomeView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

class WelcomeViewTest : public ::testing::Test {
 protected:
  testing_support::UiSandbox ui;
  int opened = 0;

  void SetUp() override {
    // The opener belongs to the class and not to one view, so it outlasts a single test. Setting
    // it here makes taps count in the current fixture.
    WelcomeView::setAdvertStartOpener([this] { ++opened; });
  }

  // Loaded by its interface-file name and shown on the application window, as the launch does.
  std::shared_ptr<WelcomeView> showPages() {
    auto objects = ui::Nib::load("WelcomeView");
    // An ASSERT cannot be used in a function that returns a value. A failed load gives null
    // instead, and the callers stop on that.
    EXPECT_FALSE(objects.empty());
    auto view = objects.empty() ? nullptr : std::dynamic_pointer_cast<WelcomeView>(objects.front());
    if (view) view->show(false);
    return view;
  }

  // Touches the middle of the screen, so the page that receives the tap depends on how far the
  // strip has been scrolled.
  bool tapPage() {
    ui::Rect screen = ui::Screen::mainBounds();
    return ui.driver.tapAt({screen.midX(), screen.midY()});
  }
  void swipe(WelcomeView& view, ui::SwipeDirection direction) {
    ASSERT_TRUE(ui.driver.swipe(view.collectionView.get(), direction));
  }
  // The picture of the page in sight.
  std::string pageOnScreen() const {
    // The cell's tag is its row, so "0" means the first page. The hit must land on the cell
    // itself. If the picture inside it or another view took the touch, the result would be empty.
    ui::Rect screen = ui::Screen::mainBounds();
    ui::View* hit = ui.window->hitTest({screen.midX(), screen.midY()}, nullptr);
    if (!hit || hit->accessibilityIdentifier() != WelcomeView::kCellIdentifier) return "";
    return std::to_string(hit->tag());
  }
};

TEST_F(WelcomeViewTest, PictureNamesFollowTheScreenClass) {
  struct Case {
    device::ScreenInfo screen;
    const char* prefix;
  };
  // The 480 high screen has a prefix of its own, and the three taller ones share the plain one.
  for (auto c : std::initializer_list<Case>{{{320, 480, 2}, "welcome_960_"},
                                            {{320, 568, 2}, "welcome_"},
                                            {{375, 667, 2}, "welcome_"},
                                            {{414, 736, 3}, "welcome_"}}) {
    // Must come before the load, since the names and the frame are checked against this screen
    // straight afterwards.
    device::Device::current().setScreenForTesting(c.screen);
    auto view = WelcomeView::loadFromNib();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> expected;
    // File names count from 1, so the first screen expects "welcome_960_1.png" to
    // "welcome_960_4.png".
    for (int i = 1; i <= 4; ++i) expected.push_back(c.prefix + std::to_string(i) + ".png");
    EXPECT_EQ(view->welcomeImags, expected) << c.screen.height;
    EXPECT_EQ(view->frame(), ui::Rect(0, 0, c.screen.width, c.screen.height));
    EXPECT_EQ(view->collectionView->frame(), view->bounds());
    EXPECT_EQ(view->numberOfSections(), 1);
    EXPECT_EQ(view->numberOfItemsInSection(0), 4);
    EXPECT_EQ(view->sizeForItem(2), ui::Size(c.screen.width, c.screen.height));
    EXPECT_TRUE(view->isPagingEnabled());
  }
}

TEST_F(WelcomeViewTest, PagesShowTheEditionPicturesOnTheirBackground) {
  // An edition bundle whose pictures are named so that the resolution rule finds them.
  testing_support::TempDir dir;
  // The resource folder is a setting of the whole process. It is kept here and put back at the
  // end, so later tests find the real pictures again.
  std::string saved = foundation::paths::resources();
  foundation::paths::setResources(dir.path());
  std::string bundle = ConfigService::sharedInstance().getCurrentBundleName() + ".bundle";
  std::filesystem::create_directories(dir.file(bundle));
  auto png = ui::Image::filled(4, 4, 0x3366ccff)->pngData();
  for (int i = 1; i <= 4; ++i)
    ASSERT_TRUE(foundation::paths::writeFileAtomically(
        dir.file(bundle + "/welcome_" + std::to_string(i) + ".png@2x.png"), png));

  auto view = WelcomeView::loadFromNib();
  for (int64_t row = 0; row < 4; ++row) {
    auto cell = view->cellForItem(row);
    EXPECT_EQ(cell->tag(), row);
    EXPECT_TRUE(cell->isUserInteractionEnabled());
    EXPECT_EQ(cell->accessibilityIdentifier(), WelcomeView::kCellIdentifier);
    ASSERT_EQ(cell->gestureRecognizers().size(), 1u);
    EXPECT_NE(dynamic_cast<ui::TapGestureRecognizer*>(cell->gestureRecognizers()[0].get()), nullptr);
    ASSERT_EQ(cell->subviews().size(), 1u);
    auto image = std::dynamic_pointer_cast<ui::ImageView>(cell->subviews()[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->frame(), cell->bounds());
    EXPECT_EQ(image->backgroundColor(), ui::Color::rgb255(236, 234, 242, 1));
    ASSERT_NE(image->image(), nullptr);
    // Rows count from 0 and pictures from 1, so row 0 shows the first picture.
    EXPECT_EQ(image->image()->name(), "welcome_" + std::to_string(row + 1) + ".png@2x.png");
  }
  foundation::paths::setResources(saved);
}

// Uses the real resource folder instead of a made-up bundle, so a picture missing for one of these
// screens fails here.
TEST_F(WelcomeViewTest, EveryScreenClassFindsItsPicturesInTheEditionBundle) {
  for (auto screen : {device::ScreenInfo{320, 480, 2}, device::ScreenInfo{320, 568, 2}, device::ScreenInfo{375, 667, 2},
                      device::ScreenInfo{414, 736, 3}}) {
    device::Device::current().setScreenForTesting(screen);
    auto view = WelcomeView::loadFromNib();
    for (int64_t row = 0; row < view->numberOfItemsInSection(0); ++row) {
      auto image = std::dynamic_pointer_cast<ui::ImageView>(view->cellForItem(row)->subviews().at(0));
      ASSERT_NE(image->image(), nullptr) << screen.height << " page " << row;
      EXPECT_FALSE(image->image()->isEmpty());
    }
  }
}

TEST_F(WelcomeViewTest, SwipingThroughAndTappingTheLastPageOpensTheStartUpView) {
  auto view = showPages();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->superview(), ui.window.get());
  EXPECT_EQ(view->currentPage(), 0);
  EXPECT_EQ(pageOnScreen(), "0");

  // Pages 1 to 3: a tap does nothing, a swipe to the left turns the page.
  for (int64_t page = 0; page < 3; ++page) {
    // The tap must land on something, yet the view stays on the window and the opener is not
    // called.
    ASSERT_TRUE(tapPage());
    EXPECT_EQ(view->superview(), ui.window.get()) << page;
    EXPECT_EQ(opened, 0);
    swipe(*view, ui::SwipeLeft);
    EXPECT_EQ(view->currentPage(), page + 1);
    EXPECT_EQ(pageOnScreen(), std::to_string(page + 1));
  }
  // The strip ends at the last page.
  swipe(*view, ui::SwipeLeft);
  EXPECT_EQ(view->currentPage(), 3);

  ASSERT_TRUE(tapPage());
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(opened, 1);
  // The pages are gone, so it does not matter whether this tap hits a view. It must not call the
  // opener a second time.
  tapPage();
  EXPECT_EQ(opened, 1);
}

TEST_F(WelcomeViewTest, SwipingBackFromTheLastPageAndTappingDoesNothing) {
  auto view = showPages();
  ASSERT_NE(view, nullptr);
  // Starts on the last page, and two swipes back lead from 3 over 2 to 1. Having seen the last
  // page is not enough: the tap is judged by the page now in sight.
  view->scrollToPage(3);
  swipe(*view, ui::SwipeRight);
  swipe(*view, ui::SwipeRight);
  EXPECT_EQ(view->currentPage(), 1);
  ASSERT_TRUE(tapPage());
  EXPECT_EQ(view->superview(), ui.window.get());
  EXPECT_EQ(opened, 0);
  // Nothing before the first page either.
  swipe(*view, ui::SwipeRight);
  swipe(*view, ui::SwipeRight);
  EXPECT_EQ(view->currentPage(), 0);
}

TEST_F(WelcomeViewTest, ShortDragsFallBackAndTheStripFollowsTheFinger) {
  auto view = showPages();
  ASSERT_NE(view, nullptr);
  ui::Rect screen = ui::Screen::mainBounds();
  ui::Point centre{screen.midX(), screen.midY()};
  // A drag of 30 is too short to turn the page, so the strip returns to offset 0. The drag of 100
  // further down is long enough.
  ASSERT_TRUE(ui.driver.pan(centre, -30, 0));
  EXPECT_EQ(view->currentPage(), 0);
  EXPECT_EQ(view->contentOffset(), 0);

  // While the finger is down the strip moves with it.
  ASSERT_TRUE(ui.driver.touchDown(centre));
  ui.driver.touchMove(centre);
  // The first move stays on the starting point and adds no distance. This one goes 100 to the
  // left, so the offset becomes 100, and lifting the finger there carries the strip on to a full
  // screen width.
  ui.driver.touchMove({centre.x - 100, centre.y});
  EXPECT_EQ(view->contentOffset(), 100);
  ui.driver.touchUp({centre.x - 100, centre.y});
  EXPECT_EQ(view->contentOffset(), screen.width());
  EXPECT_EQ(opened, 0);
}

TEST_F(WelcomeViewTest, LastTapWithoutAStartUpViewOnlyRemovesThePages) {
  // Replaces the counter from SetUp with an empty opener. The view has to notice that before
  // calling it, and must still remove itself.
  WelcomeView::setAdvertStartOpener({});
  auto view = showPages();
  ASSERT_NE(view, nullptr);
  view->scrollToPage(3);
  ASSERT_TRUE(tapPage());
  EXPECT_EQ(view->superview(), nullptr);
}

}  // namespace
