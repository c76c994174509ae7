/*
 * Runs a picture slideshow through simulated time, drags and taps, and checks what the user would
 * see. Slideshow tests build a SlideView with make(), give it items and read back the title label,
 * the indicator and the picture views. Pages count from 1, while the indicator and the index given
 * to the delegate count from 0, so the two differ by one throughout. The last two tests use the
 * dots and the cycling scroll view on their own, without a slideshow around them.
 */
#include "support/UiWorld.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/CycleScrollView.h"
#include "view/common/SlideItem.h"
#include "view/common/SlidePageControl.h"
#include "view/common/SlidePageView.h"
#include "view/common/SlideView.h"

#include <string>
#include <vector>

namespace {

struct Banner : SlideItem {
  std::string t, p;
  Banner(std::string title, std::string picture) : t(std::move(title)), p(std::move(picture)) {}
  std::string thumb() const override { return p; }
  std::string title() const override { return t; }
};

std::vector<std::shared_ptr<SlideItem>> banners(int n) {
  std::vector<std::shared_ptr<SlideItem>> out;
  // Counting from 1 makes the number in each title and address equal to the page the item appears
  // on.
  for (int i = 1; i <= n; ++i)
    out.push_back(
        std::make_shared<Banner>("title " + std::to_string(i), "http://img.example.cn/" + std::to_string(i) + ".jpg"));
  return out;
}

// Keeps tapped indexes in order, so a test sees both which banner was reported and how many
// reports came.
struct Owner : SlideViewDelegate {
  std::vector<int64_t> taps;
  void slideViewTapSelectIndex(SlideView&, int64_t index) override { taps.push_back(index); }
};

class BannerTest : public UiWorld {
 protected:
  std::shared_ptr<SlideView> make(bool pageNumber) {
    auto slide = SlideView::initWithFrame(ui::Rect(0, 64, 375, 200), false, false, pageNumber);
    // The delegate goes in as a plain pointer; owner is a fixture member, so it lives through the
    // whole test body.
    slide->setDelegate(&owner);
    window->addSubview(slide);
    return slide;
  }
  std::string title(SlideView& s) { return s.titleLabel()->text(); }
  std::vector<std::string> shownPictures(SlideView& s) {
    std::vector<std::string> out;
    // The scroll view may hold other children, so the cast keeps only picture views. Addresses
    // come out in subview order: previous, current, next.
    for (auto& page : s.imagesView()->mainScrollView()->subviews())
      if (auto* z = dynamic_cast<AutoZoomImageView*>(page.get())) out.push_back(z->url());
    return out;
  }
  Owner owner;
};

TEST_F(BannerTest, TurnsEveryFiveSecondsAndWrapsFromTheLastToTheFirst) {
  auto slide = make(false);
  slide->setItems(banners(3));
  EXPECT_EQ(title(*slide), "title 1");
  EXPECT_EQ(slide->pageControl()->number(), 3);
  // Only the previous, current and next pictures exist, loaded as pictures.
  EXPECT_EQ(shownPictures(*slide),
            (std::vector<std::string>{"http://img.example.cn/3.jpg", "http://img.example.cn/1.jpg",
                                      "http://img.example.cn/2.jpg"}));
  // Must stop the test on a mismatch, because the next line indexes into the list.
  ASSERT_EQ(fetches.size(), 3u);
  EXPECT_EQ(fetches[0].headers.at("Accept"), "image/*");

  driver.wait(SlideView::kTurnInterval);
  EXPECT_EQ(slide->imagesView()->curPage(), 2);
  EXPECT_EQ(title(*slide), "title 2");
  EXPECT_EQ(slide->pageControl()->index(), 1);
  driver.wait(SlideView::kTurnInterval);
  EXPECT_EQ(title(*slide), "title 3");
  // The third turn leaves page 3 of 3, so the page wraps to 1 and the indicator to 0.
  driver.wait(SlideView::kTurnInterval);
  EXPECT_EQ(slide->imagesView()->curPage(), 1);
  EXPECT_EQ(title(*slide), "title 1");
  EXPECT_EQ(slide->pageControl()->index(), 0);
  // One page width, not 0: the current picture rests in the middle of the three, which leaves a
  // neighbour to drag to on either side.
  EXPECT_EQ(slide->imagesView()->mainScrollView()->contentOffset().x, 375);
}

TEST_F(BannerTest, DragsTurnBothWaysAndTapsReportTheBanner) {
  auto slide = make(false);
  slide->setItems(banners(3));
  driver.drag(slide.get(), 250, 0);  // backwards from banner 1: banner 3
  EXPECT_EQ(slide->imagesView()->curPage(), 3);
  EXPECT_EQ(title(*slide), "title 3");
  // A leftward fling goes forwards, so page 3 wraps to page 1; the next fling reaches page 2.
  driver.fling(slide.get(), -100, 0);
  EXPECT_EQ(slide->imagesView()->curPage(), 1);
  driver.fling(slide.get(), -100, 0);
  EXPECT_EQ(title(*slide), "title 2");
  ASSERT_TRUE(driver.tap(slide.get()));
  // Page 2 is reported as index 1, exactly once; the drag and flings before it must not count as
  // taps.
  EXPECT_EQ(owner.taps, std::vector<int64_t>{1});
}

TEST_F(BannerTest, OneBannerHasNoIndicatorNoScrollingAndStopsTheOldTimer) {
  auto slide = make(false);
  slide->setItems(banners(2));
  // Holding the first timer lets the test see that it was invalidated, not merely dropped by the
  // slideshow.
  auto timer = slide->timer();
  ASSERT_TRUE(timer && timer->isValid());
  slide->setItems(banners(1));
  EXPECT_FALSE(timer->isValid());
  EXPECT_FALSE(slide->timer());
  EXPECT_TRUE(slide->pageControl()->isHidden());
  EXPECT_FALSE(slide->imagesView()->mainScrollView()->isScrollEnabled());
  driver.wait(3 * SlideView::kTurnInterval);
  EXPECT_EQ(slide->imagesView()->curPage(), 1);
  driver.drag(slide.get(), -300, 0);
  EXPECT_EQ(slide->imagesView()->curPage(), 1);
  // An empty list keeps the pictures and the title; the indicator counts none.
  slide->setItems({});
  EXPECT_EQ(title(*slide), "title 1");
  EXPECT_EQ(slide->pageControl()->number(), 0);
  // One banner still fills the previous, current and next places, hence three picture views.
  EXPECT_EQ(shownPictures(*slide).size(), 3u);
}

TEST_F(BannerTest, PageNumberReadsCurrentOverTotal) {
  auto slide = make(true);
  slide->setItems(banners(5));
  // Reads the labels afresh on each call, so the same lambda serves before and after the turns.
  auto texts = [&] {
    std::vector<std::string> out;
    for (auto& sub : slide->pageView()->subviews())
      if (auto* l = dynamic_cast<ui::Label*>(sub.get())) out.push_back(l->text());
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"1", "/", "5"}));
  // Two turns take page 1 to page 3; the total stays 5.
  driver.wait(2 * SlideView::kTurnInterval);
  EXPECT_EQ(texts(), (std::vector<std::string>{"3", "/", "5"}));
  EXPECT_EQ(slide->pageView()->subviews()[2]->frame(), ui::Rect(26, 1.5, 20, 35));
}

TEST_F(BannerTest, DotsAreRightAlignedAndShowTheSelectedPicture) {
  auto dots = SlidePageControl::initWithFrame(ui::Rect(0, 0, 70, 29));
  dots->setNumber(4);
  std::vector<double> lefts;
  for (int k = 1; k <= 4; ++k) lefts.push_back(dots->viewWithTag(SlidePageControl::kDotTagBase + k)->frame().x());
  // Dots step by 9 points, and the last starts 12 points before the right edge: 70 - 12 = 58, then
  // 49, 40 and 31 going left.
  EXPECT_EQ(lefts, (std::vector<double>{31, 40, 49, 58}));
  auto picture = [&](int k) {
    return dynamic_cast<ui::ImageView*>(dots->viewWithTag(SlidePageControl::kDotTagBase + k))->image()->name();
  };
  EXPECT_EQ(picture(1), "news_topdoc_h.png");
  dots->setSelectIsBlue(true);
  // The page is 0-based but dot tags start at kDotTagBase + 1, so page 2 selects the third dot.
  dots->setPage(2);
  EXPECT_EQ(picture(1), "news_topdoc.png");
  EXPECT_EQ(picture(3), "news_topdoc_blue_h.png");
  // A picture named by the caller replaces the blue one at once, with no further setPage call.
  dots->setSelectImageNamed("mine.png");
  EXPECT_EQ(picture(3), "mine.png");
  dots->setNumber(2);  // the old dots go
  EXPECT_FALSE(dots->viewWithTag(SlidePageControl::kDotTagBase + 3));
}

TEST_F(BannerTest, CarouselPagesWrapAndIgnoreEmptyLists) {
  auto cycle = CycleScrollView::initWithFrame(ui::Rect(0, 0, 320, 150), CycleScrollView::Horizontal, {"a", "b", "c"});
  // With three pictures, the page before the first is 3 and the page after the last is 1.
  EXPECT_EQ(cycle->validPageValue(0), 3);
  EXPECT_EQ(cycle->validPageValue(4), 1);
  EXPECT_EQ(cycle->getDisplayImagesWithCurpage(1), (std::vector<std::string>{"c", "a", "b"}));
  // Three pages of 320 points make 960, however many pictures there are to cycle through.
  EXPECT_EQ(cycle->mainScrollView()->contentSize(), (ui::Size{960, 150}));
  EXPECT_TRUE(cycle->mainScrollView()->subviews().empty());  // nothing until a rebuild
  cycle->setPictures({});
  EXPECT_TRUE(cycle->mainScrollView()->subviews().empty());
  cycle->setPictures({"x"});
  EXPECT_EQ(cycle->curImages(), (std::vector<std::string>{"x", "x", "x"}));
}

}  // namespace
