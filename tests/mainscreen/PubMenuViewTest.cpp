/*
 * Checks the pop-up of child entries that stands over a tapped column of the bottom bar: its
 * placement, its rows and the ways it closes. The tests open it through the fixture, which loads
 * the view, sets the recorder as delegate, shows it and lays out the window. Whether it is still
 * open is read from its superview.
 */
#include "support/UiSandbox.h"

#include "lib/DataCenter/MenuModel.h"
#include "view/common/PubMenuView.h"

#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

class Recorder : public PubMenuViewDelegate {
 public:
  void onDidTouchMenuCell(const std::shared_ptr<MenuModel>& menu) override { chosen.push_back(menu); }
  std::vector<std::shared_ptr<MenuModel>> chosen;
};

// Names count from 1, so "子菜单2" is the entry at index 1.
std::vector<std::shared_ptr<MenuModel>> children(int n) {
  std::vector<std::shared_ptr<MenuModel>> out;
  for (int i = 0; i < n; ++i) {
    auto m = std::make_shared<MenuModel>();
    m->name = "子菜单" + std::to_string(i + 1);
    out.push_back(m);
  }
  return out;
}

// The fixture holds the recorder for the whole test, so the delegate outlives the view's use of
// it. The screen size is changed after the sandbox has made its window, which is why the window's
// frame has to be set again.
class PubMenuViewTest : public ::testing::Test {
 protected:
  // A 320 pt wide screen (the sandbox puts the default back).
  PubMenuViewTest() {
    device::Device::current().setScreenForTesting({320, 568, 2});
    sb.window->setFrame(ui::Screen::mainBounds());
  }

  // ASSERT cannot be used in a function that returns a value, so a failed load is reported here
  // and handed on as null for the caller to stop at.
  std::shared_ptr<PubMenuView> open(int rows, int64_t index, int64_t total) {
    auto view = PubMenuView::loadFromNib();
    EXPECT_TRUE(view);
    if (!view) return nullptr;
    view->setDelegate(recorder);
    view->show(children(rows), index, total);
    sb.window->layoutIfNeeded();
    return view;
  }
  bool onWindow(const std::shared_ptr<PubMenuView>& view) const { return view->superview() == sb.window.get(); }

  testing_support::UiSandbox sb;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(PubMenuViewTest, BoxStandsCentredOverTheTappedColumnAboveTheBar) {
  const ui::Rect screen = ui::Screen::mainBounds();
  ASSERT_EQ(screen.width(), 320);
  // The values fit whole-point columns of 106 (320 / 3 cut down) and a box 100 wide: 3 points of
  // margin, then 106 more for each column.
  const double expected[] = {3, 109, 215};
  for (int64_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    auto view = open(5, index, 3);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), ui::Rect(0, 0, 320, screen.height() - 50));  // the bar stays uncovered
    EXPECT_EQ(view->backgroundColor(), ui::Color::rgb255(0, 0, 0, 0.2));
    // Five rows make 220 points, 44 each. The pointer starts at 219, one point up into the table.
    EXPECT_DOUBLE_EQ(view->tableView->frame().height(), 220);
    EXPECT_DOUBLE_EQ(view->pointView->frame().y(), 219);
    const ui::Rect box = view->menuView->frame();
    EXPECT_DOUBLE_EQ(box.x(), expected[index]);
    // On the 568-point screen the view ends at 518 and the box at 513, 5 points above the bar.
    EXPECT_DOUBLE_EQ(box.maxY(), screen.height() - 55);
    EXPECT_DOUBLE_EQ(box.height(), view->pointView->frame().maxY());
    view->hide(false);
  }
}

TEST_F(PubMenuViewTest, RowsShowChildrenWithLinesBetween) {
  auto view = open(5, 0, 3);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->tableView->numberOfRowsInSection(0), 5);
  EXPECT_TRUE(sb.driver.isShowing("子菜单1"));
  EXPECT_TRUE(sb.driver.isShowing("子菜单5"));
  auto lines = [&](int row) {
    auto* cell = view->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    EXPECT_TRUE(cell);
    // One subview is the row's own content; what is left over is its separator line.
    return cell ? cell->contentView().subviews().size() - 1 : 0;
  };
  EXPECT_EQ(lines(0), 1u);
  EXPECT_EQ(lines(3), 1u);
  EXPECT_EQ(lines(4), 0u);  // the last row has none
}

TEST_F(PubMenuViewTest, ChoosingARowReachesTheDelegateAndCloses) {
  auto view = open(3, 1, 3);
  ASSERT_TRUE(view);
  ASSERT_TRUE(sb.driver.tap("子菜单2"));
  sb.advance(1);
  ASSERT_EQ(recorder->chosen.size(), 1u);
  EXPECT_EQ(recorder->chosen[0]->name.value(), "子菜单2");
  EXPECT_FALSE(onWindow(view));
}

// Without a delegate a tap on a row has no effect at all, not even closing.
TEST_F(PubMenuViewTest, WithoutDelegateARowKeepsThePopUp) {
  auto view = open(3, 1, 3);
  ASSERT_TRUE(view);
  view->setDelegate(nullptr);
  ASSERT_TRUE(sb.driver.tap("子菜单2"));
  sb.advance(1);
  EXPECT_TRUE(onWindow(view));
}

TEST_F(PubMenuViewTest, OutsideTapClosesButATapInsideTheBoxDoesNot) {
  auto view = open(2, 0, 3);
  ASSERT_TRUE(view);
  const ui::Rect box = view->menuView->frame();
  // Inside the box on the pointer, outside any row.
  const ui::Rect point = view->pointView->frame();
  // The pointer's frame is relative to the box, so the box's origin is added to get a point on the
  // window.
  ASSERT_TRUE(sb.driver.tapAt(ui::Point(box.x() + point.midX(), box.y() + point.midY())));
  sb.advance(1);
  EXPECT_TRUE(onWindow(view));
  EXPECT_TRUE(recorder->chosen.empty());
  // The dimmed area.
  ASSERT_TRUE(sb.driver.tapAt(ui::Point(300, 40)));
  sb.advance(1);
  EXPECT_FALSE(onWindow(view));
  EXPECT_TRUE(recorder->chosen.empty());
}

TEST_F(PubMenuViewTest, ZeroColumnsDoNotBreakThePlacement) {
  auto view = open(1, 0, 0);
  ASSERT_TRUE(view);
  // Zero columns are placed like one column of full width: (320 - 100) / 2 = 110.
  EXPECT_DOUBLE_EQ(view->menuView->frame().x(), 110);
}

}  // namespace
