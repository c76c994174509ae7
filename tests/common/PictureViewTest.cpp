#include "platform/ui/Nib.h"
#include "support/UiWorld.h"
#include "view/common/AutoZoomImageView.h"

#include <cmath>
#include <string>

namespace {

class PictureViewTest : public UiWorld {
 protected:
  std::shared_ptr<AutoZoomImageView> make(ui::Rect frame, int64_t type) {
    auto view = AutoZoomImageView::initWithFrame(frame);
    view->setType(type);
    window->addSubview(view);
    return view;
  }
};

TEST_F(PictureViewTest, FittingRules) {
  struct Case {
    int64_t type;
    ui::Size view, picture;
    ui::Rect expected;
  } cases[] = {
      {0, {200, 100}, {100, 100}, {50, 0, 100, 100}},   // fit: as high as the view, centred
      {0, {100, 100}, {200, 100}, {0, 25, 100, 50}},    // fit: as wide as the view
      {2, {100, 100}, {200, 100}, {-50, 0, 200, 100}},  // fill centred
      {2, {100, 100}, {100, 200}, {0, -50, 100, 200}},  // fill centred, tall
      {1, {100, 100}, {100, 100}, {0, 0, 100, 100}},    // fill at random: no overflow, no offset
      {7, {0, 100}, {100, 100}, {0, 0, 0, 100}},        // fill skipped without a width
  };
  for (const auto& c : cases) {
    auto view = make(ui::Rect({0, 0}, c.view), c.type);
    view->setImage(
        ui::Image::filled(static_cast<int>(c.picture.width), static_cast<int>(c.picture.height), 0xffffffff));
    EXPECT_EQ(view->imageView()->frame(), c.expected) << "type " << c.type << " " << ui::toString(c.picture);
    EXPECT_EQ(view->placeholderView()->alpha(), 0);
  }
}

TEST_F(PictureViewTest, RandomFillOffsetsAreWholePointsWithinTheOverflow) {
  auto view = make(ui::Rect(0, 0, 100, 100), 1);
  // 10.7 pt wider than the view (relatively): offsets from 0 to −10.
  auto picture = ui::Image::filled(1107, 1000, 0xffffffff, 10);
  // Each draw is one of 11 offsets: 60 draws missed 0 about once in 300 runs; until both are seen,
  // with a bound no fair draw comes near.
  bool sawZero = false, sawOther = false;
  for (int i = 0; i < 2000 && !(sawZero && sawOther); ++i) {
    view->setImage(picture);
    double x = view->imageView()->frame().x();
    EXPECT_GE(x, -10);
    EXPECT_LE(x, 0);
    EXPECT_EQ(x, std::floor(x));
    EXPECT_EQ(view->imageView()->frame().y(), 0);
    (x == 0 ? sawZero : sawOther) = true;
  }
  EXPECT_TRUE(sawZero && sawOther);
}

TEST_F(PictureViewTest, RemotePictureReplacesThePlaceholderWhenItArrives) {
  auto view = make(ui::Rect(0, 0, 200, 100), 0);
  view->setIsShowActivietView(true);
  // Without a picture the default placeholder shows.
  EXPECT_EQ(view->placeholderView()->alpha(), 1);
  EXPECT_EQ(view->placeholderView()->image()->name(), "moren.png");
  auto placeholder = ui::Image::filled(10, 10, 0x000000ff);
  view->setImageUrl("https://img.example.cn/a.jpg", placeholder);
  EXPECT_TRUE(view->isImaged());
  EXPECT_FALSE(view->isLoaded());
  EXPECT_EQ(view->imageView()->image(), placeholder);
  EXPECT_EQ(view->imageView()->frame(), ui::Rect(50, 0, 100, 100));
  ASSERT_TRUE(view->viewWithTag(AutoZoomImageView::kSpinnerTag));
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_EQ(fetches[0].url, "https://img.example.cn/a.jpg");
  EXPECT_EQ(fetches[0].headers.at("Accept"), "image/*");
  answerImages(400, 100);
  EXPECT_TRUE(view->isLoaded());
  EXPECT_EQ(view->imageView()->image()->pixelWidth(), 400);
  EXPECT_EQ(view->imageView()->frame(), ui::Rect(0, 25, 200, 50));
  EXPECT_FALSE(view->viewWithTag(AutoZoomImageView::kSpinnerTag));
}

TEST_F(PictureViewTest, FailedOrOvertakenLoadsKeepWhatIsShown) {
  auto view = make(ui::Rect(0, 0, 200, 100), 0);
  view->setIsShowActivietView(true);
  view->setImageUrl("http://img/old.jpg", nullptr);
  view->setImageUrl("http://img/new.jpg", nullptr);
  ASSERT_EQ(fetches.size(), 2u);
  auto old = fetches[0].done;
  fetches.erase(fetches.begin());
  old(ui::Image::filled(30, 30, 0xffffffff));  // the earlier address answers late
  loop.drain();
  EXPECT_FALSE(view->imageView()->image());
  EXPECT_FALSE(view->isLoaded());
  answerImages(0, 0, true);  // the current one fails
  EXPECT_FALSE(view->isLoaded());
  EXPECT_EQ(view->placeholderView()->alpha(), 1);
  auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(view->viewWithTag(AutoZoomImageView::kSpinnerTag));
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(spinner->isAnimating());
  view->setImageUrl("", nullptr);
  EXPECT_FALSE(view->isImaged());
  EXPECT_EQ(fetches.size(), 0u);
}

TEST_F(PictureViewTest, DoubleTapZoomsInAndOutAtMostEveryLockPeriod) {
  auto view = make(ui::Rect(0, 0, 300, 300), 0);
  view->setImage(ui::Image::filled(300, 300, 0xffffffff));
  view->setZoomEnable();
  EXPECT_EQ(view->contentSize(), (ui::Size{300, 300}));
  ASSERT_TRUE(driver.tap(view.get(), 2));
  EXPECT_EQ(view->zoomScale(), 3);
  EXPECT_EQ(view->currentScale(), 3);
  EXPECT_FALSE(view->isDoubleTapingForZoom());
  driver.wait(0.3);
  driver.tap(view.get(), 2);  // within the lock: ignored
  EXPECT_EQ(view->zoomScale(), 3);
  driver.wait(0.4);
  driver.tap(view.get(), 2);
  EXPECT_EQ(view->zoomScale(), 1);
  driver.wait(AutoZoomImageView::kDoubleTapLock);
  driver.pinch(view.get(), 2);
  EXPECT_EQ(view->currentScale(), 2);
  driver.tap(view.get(), 2);
  EXPECT_EQ(view->zoomScale(), 1);
  EXPECT_EQ(view->currentScale(), 1);
}

// An interface file that builds the view with initWithFrame and then wakes it, as every file
// load does: the view is set up once, with the file's frame.
TEST_F(PictureViewTest, BuiltFromAnInterfaceFileIsSetUpOnce) {
  ui::Nib::Registrar registrar("PictureViewTestCell", [](ui::Responder*) -> ui::Nib::Objects {
    auto cell = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 90));
    cell->addSubview(AutoZoomImageView::initWithFrame(ui::Rect(10, 10, 120, 70)));
    auto bare = std::make_shared<AutoZoomImageView>();  // a file may also set the frame only
    bare->setFrame(ui::Rect(140, 10, 120, 70));
    cell->addSubview(bare);
    return {cell};
  });
  auto cell = ui::Nib::loadFirst<ui::View>("PictureViewTestCell");
  ASSERT_TRUE(cell);
  ASSERT_EQ(cell->subviews().size(), 2u);
  for (auto& sub : cell->subviews()) {
    auto* view = dynamic_cast<AutoZoomImageView*>(sub.get());
    ASSERT_TRUE(view);
    int placeholders = 0, contents = 0;
    for (auto& inner : view->subviews()) {
      placeholders += inner->tag() == AutoZoomImageView::kPlaceholderTag;
      contents += inner->tag() == AutoZoomImageView::kContentViewTag;
    }
    EXPECT_EQ(placeholders, 1);
    EXPECT_EQ(contents, 1);
    EXPECT_EQ(view->selfSize(), (ui::Size{120, 70}));
    view->setImage(ui::Image::filled(240, 140, 0xffffffff));
    EXPECT_EQ(view->imageView()->frame(), ui::Rect(0, 0, 120, 70));
    EXPECT_EQ(view->placeholderView()->alpha(), 0);
    // No second default placeholder is left showing under the picture.
    for (auto& inner : view->subviews()) {
      if (inner->tag() == AutoZoomImageView::kPlaceholderTag) {
        EXPECT_EQ(inner->alpha(), 0);
      }
    }
  }
}

}  // namespace
