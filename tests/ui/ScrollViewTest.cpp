/*
 * Drives a scroll view with simulated fingers and checks where its content ends up and which
 * delegate callbacks come, in which order. The fixture puts one 300 × 400 scroll view in a window
 * and makes a recorder its delegate. A test gives the view a content size, acts through the driver
 * or the view's own setters, then reads the offset, the zoom scale or the recorded events. The
 * expected offsets follow from the content size less the view's size, so changing the fixture's
 * frame changes the numbers below. Animations and timers move on only while the driver waits.
 */
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "support/UiWorld.h"

#include <string>
#include <vector>

namespace {

// Turns callbacks into strings in order of arrival, so one vector comparison checks both which
// came and their sequence.
struct Recorder : ui::ScrollViewDelegate {
  std::vector<std::string> events;
  // Stays null except in the zoom test, which must set it before it pinches.
  ui::View* zoomView = nullptr;
  double endedScale = 0;
  void scrollViewDidScroll(ui::ScrollView&) override { events.push_back("scroll"); }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { events.push_back("willBeginDragging"); }
  // The last argument is a mutable reference; leaving it alone means the recorder never redirects
  // where a drag comes to rest.
  void scrollViewWillEndDragging(ui::ScrollView&, ui::Point, ui::Point&) override {
    events.push_back("willEndDragging");
  }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
    // The flag becomes part of the string, so a comparison of steps also tells a drag that stops
    // from one that runs on.
    events.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ui::ScrollView&) override { events.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ui::ScrollView&) override { events.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
  ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return zoomView; }
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override { endedScale = scale; }
  // Without the scroll events, which come many per drag.
  std::vector<std::string> steps() const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e != "scroll") out.push_back(e);
    return out;
  }
};

class ScrollViewTest : public UiWorld {
 protected:
  // The base set-up comes first, as the window used here belongs to the base class.
  void SetUp() override {
    UiWorld::SetUp();
    scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 300, 400));
    window->addSubview(scroll);
    scroll->setDelegate(&recorder);
  }
  Recorder recorder;
  std::shared_ptr<ui::ScrollView> scroll;
};

TEST_F(ScrollViewTest, SlowDragMovesContentWithTheFingerAndStopsThere) {
  scroll->setContentSize({300, 1000});
  // The finger goes up by 120, so the offset grows by 120: offsets run against the finger.
  ASSERT_TRUE(driver.drag(scroll.get(), 0, -120));
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 120}));
  EXPECT_EQ(recorder.steps(), (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging"}));
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_FALSE(loop.isTracking());
}

TEST_F(ScrollViewTest, FlingDeceleratesAndStaysInsideTheContent) {
  scroll->setContentSize({300, 1000});
  ASSERT_TRUE(driver.fling(scroll.get(), 0, -200));
  // 1000 of content less 400 of view leaves 600. The finger covers only 200, so the deceleration
  // supplies the rest and has to stop at the edge.
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 600}));  // the largest offset
  EXPECT_EQ(recorder.steps(),
            (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging+decelerate",
                                      "willBeginDecelerating", "didEndDecelerating"}));
}

TEST_F(ScrollViewTest, PagingSettlesOnPagesAndFlickTurnsOnlyOnePage) {
  scroll->setContentSize({1200, 400});
  scroll->setPagingEnabled(true);
  // Pages are as wide as the view, 300, so the turning point of a slow drag is 150. The drags
  // below build on one another: each starts from the page where the one before settled.
  driver.drag(scroll.get(), -100, 0);  // less than half a page: back to page 0
  EXPECT_EQ(scroll->contentOffset().x, 0);
  driver.drag(scroll.get(), -200, 0);  // more than half: page 1
  EXPECT_EQ(scroll->contentOffset().x, 300);
  driver.fling(scroll.get(), -60, 0);  // short but fast: the next page
  EXPECT_EQ(scroll->contentOffset().x, 600);
  driver.fling(scroll.get(), -140, 0);
  EXPECT_EQ(scroll->contentOffset().x, 900);
  driver.fling(scroll.get(), -140, 0);  // no page after the last
  EXPECT_EQ(scroll->contentOffset().x, 900);
}

TEST_F(ScrollViewTest, DragsAcrossTheScrollDirectionAndDisabledScrollingLeaveTheContent) {
  scroll->setContentSize({300, 1000});
  // The content is as wide as the view, so there is no sideways range to use, and the 5 points of
  // upright movement must not start a scroll.
  driver.drag(scroll.get(), -150, 5);
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
  scroll->setScrollEnabled(false);
  driver.drag(scroll.get(), 0, -100);
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
  // Looks at the raw events rather than steps(), so even a single scroll callback would fail here.
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ScrollViewTest, DefaultTimersWaitWhileTheFingerDrags) {
  scroll->setContentSize({300, 1000});
  int fired = 0;
  loop.scheduleTimer(0.1, false, [&](foundation::Timer&) { ++fired; });
  ASSERT_TRUE(driver.touchDown({150, 200}));
  // This move stays on the spot; the next one, 50 points up, is what makes the drag.
  driver.touchMove({150, 200});
  driver.touchMove({150, 150});
  EXPECT_TRUE(loop.isTracking());
  // Well past the timer's 0.1 seconds, yet it must not fire while the loop is tracking. Once the
  // finger lifts, a short wait is enough for the overdue timer to run, once.
  driver.wait(0.5);
  EXPECT_EQ(fired, 0);
  driver.touchUp({150, 150});
  driver.wait(0.01);
  EXPECT_EQ(fired, 1);
}

TEST_F(ScrollViewTest, AnimatedOffsetsAndScrollRectToVisible) {
  scroll->setContentSize({2000, 400});
  scroll->setContentOffset({500, 0}, true);
  EXPECT_EQ(scroll->contentOffset().x, 500);  // end value at once
  // The offset already reads 500, but the callback is held back until the animation's time has
  // passed.
  EXPECT_EQ(recorder.steps(), std::vector<std::string>{});
  driver.wait(ui::ScrollView::kAnimationDuration);
  EXPECT_EQ(recorder.steps(), std::vector<std::string>{"didEndScrollingAnimation"});

  // From offset 500 the view shows 500 to 800. A rectangle ending at 950 needs 950 − 300 = 650;
  // one ending at 2200 would need 1900, but the limit is 2000 − 300 = 1700.
  struct Case {
    ui::Rect rect;
    double expected;
  } cases[] = {
      {{600, 0, 50, 10}, 500},     // already in sight
      {{900, 0, 50, 10}, 650},     // right edge brought in
      {{100, 0, 300, 10}, 100},    // left edge brought in
      {{1900, 0, 300, 10}, 1700},  // never past the end
  };
  for (const auto& c : cases) {
    // Back to the same start, since the case before may have moved the content.
    scroll->setContentOffset({500, 0});
    scroll->scrollRectToVisible(c.rect, false);
    EXPECT_EQ(scroll->contentOffset().x, c.expected) << ui::toString(c.rect);
  }
}

TEST_F(ScrollViewTest, ZoomScalesTheDelegatesViewWithinLimits) {
  auto content = std::make_shared<ui::View>(ui::Rect(0, 0, 300, 400));
  scroll->addSubview(content);
  scroll->setContentSize({300, 400});
  recorder.zoomView = content.get();
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(3);
  driver.pinch(scroll.get(), 2);
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(recorder.endedScale, 2);
  // The content size grows with the scale: 300 × 400 at 2 gives 600 × 800.
  EXPECT_EQ(scroll->contentSize(), (ui::Size{600, 800}));
  scroll->setZoomScale(5, true);  // clamped; the end comes after the animation
  EXPECT_EQ(scroll->zoomScale(), 3);
  EXPECT_EQ(recorder.endedScale, 2);
  driver.wait(ui::ScrollView::kAnimationDuration);
  EXPECT_EQ(recorder.endedScale, 3);
  // The rectangle is in the unzoomed coordinates of the content: 150 × 200 fills 300 × 400 at
  // scale 2, and its origin (100, 100) then lies at (200, 200), inside the largest offset of (300,
  // 400).
  scroll->zoomToRect(ui::Rect(100, 100, 150, 200), false);
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{200, 200}));
}

TEST_F(ScrollViewTest, StatusBarTapScrollsToTopUnlessRefused) {
  scroll->setContentSize({300, 1000});
  scroll->setContentOffset({0, 300});
  EXPECT_TRUE(driver.tapStatusBar(scroll.get()));
  EXPECT_EQ(scroll->contentOffset().y, 0);
  scroll->setContentOffset({0, 300});
  scroll->setScrollsToTop(false);
  EXPECT_FALSE(driver.tapStatusBar(scroll.get()));
  EXPECT_EQ(scroll->contentOffset().y, 300);
}

TEST_F(ScrollViewTest, NestedScrollViewsShareDragsByDirection) {
  // A vertical list inside a horizontal pager: sideways drags move the pager, upright ones the list.
  scroll->setContentSize({900, 400});
  auto inner = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 300, 400));
  inner->setContentSize({300, 2000});
  scroll->addSubview(inner);
  // The inner view has no sideways range and the outer one no upright range, so the direction
  // alone decides which of them moves, though both drags start on the inner view.
  driver.drag(inner.get(), -100, 0);
  EXPECT_EQ(scroll->contentOffset().x, 100);
  EXPECT_EQ(inner->contentOffset().y, 0);
  scroll->setContentOffset({0, 0});
  driver.drag(inner.get(), 0, -100);
  EXPECT_EQ(scroll->contentOffset().x, 0);
  EXPECT_EQ(inner->contentOffset().y, 100);
}

TEST_F(ScrollViewTest, AListScrollsUnderAScreenWidePanAndThePanKeepsTheRest) {
  // A screen that opens its side menu with a pan of its own, over a list: the list takes the
  // finger for upright drags (a quick swipe included, whose first move stays on the spot), the
  // screen's pan every drag the list cannot use.
  auto screen = std::make_shared<ui::View>(ui::Rect(0, 0, 300, 400));
  // Added after the fixture's scroll view with the same frame, so it lies in front of it.
  window->addSubview(screen);
  auto screenPan = std::make_shared<ui::PanGestureRecognizer>();
  int screenPans = 0;
  screenPan->addTarget(screen.get(), [&](ui::GestureRecognizer& g) {
    // Counts only the start of a pan, so one drag adds one however many times the target is
    // called.
    if (g.state() == ui::GestureState::Began) ++screenPans;
  });
  screen->addGestureRecognizer(screenPan);
  auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 300, 400));
  list->setContentSize({300, 2000});
  screen->addSubview(list);

  ASSERT_TRUE(driver.swipe(list.get(), ui::SwipeUp, 120));
  EXPECT_GT(list->contentOffset().y, 0);
  EXPECT_EQ(screenPans, 0);
  ASSERT_TRUE(driver.swipe(list.get(), ui::SwipeRight, 120));
  EXPECT_EQ(screenPans, 1);
}

TEST_F(ScrollViewTest, DumpShowsOffsetAndContent) {
  scroll->setContentSize({300, 1000});
  scroll->setContentOffset({0, 40});
  scroll->setPagingEnabled(true);
  // Searches for the line within the dump, so other text around it does not matter; a failure
  // prints the whole dump.
  EXPECT_NE(
      driver.dump(scroll.get(), true).find("ScrollView {0, 0, 300, 400} offset={0, 40} content={300, 1000} paging"),
      std::string::npos)
      << driver.dump(scroll.get(), true);
}

}  // namespace
