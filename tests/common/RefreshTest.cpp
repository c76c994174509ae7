/*
 * Drives a table's pull-down header and its two kinds of footer with simulated touches, then
 * checks label texts, pictures, insets, offsets and how often the load callbacks ran. The fixture
 * puts a 400-point-high table in a window, and each test attaches its own control to it. A touch
 * passes through the driver to the table and its control, which calls refresh() or more(); these
 * only count. The cycle stays open until the test itself ends it, so the loading state can be
 * examined in between.
 */
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "support/UiWorld.h"
#include "view/common/QMLittlePemmoHeader.h"
#include "view/common/QMRefreshAutoCustomFooter.h"
#include "view/common/ScrollViewRefresh.h"

#include <string>
#include <vector>

namespace {

// The table asks for the count again on a reload, so a test that changes it must call reloadData()
// for the new length to take effect.
struct Rows : ui::TableViewDataSource {
  int64_t count = 20;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override { return count; }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->textLabelForTesting().setText("row " + std::to_string(p.row));
    return cell;
  }
};

// A list screen's parts: a table that reloads and loads more.
class RefreshTest : public UiWorld {
 protected:
  void SetUp() override {
    UiWorld::SetUp();
    table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 375, 400));
    // The table is given a plain pointer to the fixture's member, so rows has to stay in place for
    // as long as the table asks for cells.
    table->setDataSource(&rows);
    window->addSubview(table);
    window->layoutIfNeeded();
  }
  // Pulls by dy, checking the header's text while the finger is still down, then lets go.
  std::string pullAndRelease(double dy) {
    ui::Point p{187, 200};
    driver.touchDown(p);
    driver.touchMove(p);
    // Ten equal steps, 0.02 s apart, make a gradual pull: with dy = 100 the finger moves 10 points
    // a step.
    for (int i = 1; i <= 10; ++i) {
      driver.wait(0.02);
      driver.touchMove({p.x, p.y + dy * i / 10});
    }
    // The finger rests for 0.1 s and reports the same point again, so it is let go from a
    // standstill and the distance alone decides the outcome.
    driver.wait(0.1);
    driver.touchMove({p.x, p.y + dy});
    window->layoutIfNeeded();
    // The text is copied before the finger lifts because the release may change it at once: after
    // a 100-point pull it turns from "松手更新..." to "更新中...". Without a header of the expected type
    // the result is empty.
    std::string during = header() ? header()->stateLabel().text() : "";
    driver.touchUp({p.x, p.y + dy});
    return during;
  }

 public:
  // Both callbacks are public because the tests pass their member pointers to the
  // target-and-action helpers.
  void refresh() { ++refreshes; }
  void more() { ++loads; }

 protected:
  // Looked up afresh on each call, so it follows a header that has been replaced. It is null when
  // the table has no header or one of another type.
  QMLittlePemmoHeader* header() { return dynamic_cast<QMLittlePemmoHeader*>(ui::refreshHeader(*table)); }
  Rows rows;
  std::shared_ptr<ui::TableView> table;
  int refreshes = 0, loads = 0;
};

TEST_F(RefreshTest, HeaderTextsPicturesAndTheRefreshCycle) {
  addHeaderWithCallback(*table, [this] { refresh(); });
  ASSERT_TRUE(header());
  EXPECT_EQ(header()->stateLabel().text(), "下拉更新...");
  EXPECT_TRUE(header()->lastUpdatedTimeLabel().isHidden());
  EXPECT_EQ(header()->gifViewForTesting().image()->name(), "image_loading_1");
  // The size has to be asserted before the next line reads index 4, the last of five pictures.
  ASSERT_EQ(header()->imagesForState(ui::RefreshState::Refreshing).size(), 5u);
  EXPECT_EQ(header()->imagesForState(ui::RefreshState::Refreshing)[4]->name(), "image_loading_5");

  // A short pull goes back without refreshing.
  EXPECT_EQ(pullAndRelease(40), "下拉更新...");
  driver.wait(0.5);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(table->contentOffset().y, 0);

  // 100 points is far enough where 40 was not: the text changes under the finger, and letting go
  // starts the refresh.
  EXPECT_EQ(pullAndRelease(100), "松手更新...");
  EXPECT_EQ(header()->stateLabel().text(), "更新中...");
  EXPECT_TRUE(header()->gifViewForTesting().isAnimating());
  driver.wait(0.5);
  EXPECT_EQ(refreshes, 1);
  // While refreshing, the top inset grows by the header's height; that is what lets the table rest
  // at a negative offset.
  EXPECT_EQ(table->contentInset().top, ui::RefreshHeader::kHeight);
  EXPECT_EQ(table->contentOffset().y, -ui::RefreshHeader::kHeight);  // the header stays in sight
  EXPECT_TRUE(driver.isShowing("更新中..."));

  // Nothing ends the refresh by itself. After this call the text, inset, offset and animation must
  // all return to their idle values.
  headerEndRefreshing(*table);
  driver.wait(0.5);
  EXPECT_EQ(header()->stateLabel().text(), "下拉更新...");
  EXPECT_EQ(table->contentInset().top, 0);
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_FALSE(header()->gifViewForTesting().isAnimating());
}

// The first header reports to more() and the second to refresh(), so the counters tell which of
// them survived.
TEST_F(RefreshTest, TargetActionAndReplacement) {
  addHeaderWithTarget(*table, this, &RefreshTest::more);
  addHeaderWithTarget(*table, this, &RefreshTest::refresh);
  int headers = 0;
  // The cast result compared with null adds 1 for a header and 0 for any other subview.
  for (auto& sub : table->subviews()) headers += dynamic_cast<ui::RefreshHeader*>(sub.get()) != nullptr;
  EXPECT_EQ(headers, 1);
  header()->beginRefreshing();
  loop.drain();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(loads, 0);
}

// A scroll view that never got a header or footer must accept both end calls and must not gain a
// subview from them.
TEST_F(RefreshTest, EndingWithoutControlsDoesNothing) {
  auto plain = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 100, 100));
  headerEndRefreshing(*plain);
  footerEndRefreshing(*plain);
  EXPECT_TRUE(plain->subviews().empty());
}

TEST_F(RefreshTest, PullUpFooterLoadsMoreAndShowsTheEnd) {
  addFooterWithCallback(*table, [this] { more(); });
  auto* footer = dynamic_cast<ui::RefreshBackFooter*>(ui::refreshFooter(*table));
  ASSERT_TRUE(footer);
  window->layoutIfNeeded();
  EXPECT_EQ(footer->stateLabel().text(), "上拉可以加载更多");
  // The footer sits right below the rows: 20 rows of 44 points end at 880.
  EXPECT_EQ(footer->frame().y(), 20 * 44);
  // 880 points of rows less the 400-point table gives 480, the offset at which the last row
  // touches the bottom edge.
  table->setContentOffset({0, 20 * 44 - 400});  // at the end
  driver.drag(table.get(), 0, -30);
  EXPECT_EQ(loads, 0);
  // The short drag may have moved the table, so the second pull starts again from the same offset
  // of 480.
  table->setContentOffset({0, 20 * 44 - 400});
  ui::Point p{187, 300};
  driver.touchDown(p);
  driver.touchMove(p);
  for (int i = 1; i <= 10; ++i) {
    driver.wait(0.02);
    // Ten steps of 8 points pull 80 points past the end, against the 30 that were not enough.
    driver.touchMove({p.x, p.y - 8.0 * i});
  }
  EXPECT_EQ(footer->stateLabel().text(), "松开立即加载更多");
  driver.wait(0.1);
  driver.touchMove({p.x, p.y - 80});
  driver.touchUp({p.x, p.y - 80});
  driver.wait(0.5);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer->stateLabel().text(), "正在加载更多的数据...");
  footer->endRefreshingWithNoMoreDataForTesting();
  EXPECT_EQ(footer->stateLabel().text(), "已经全部加载完毕");
  // With no more data the footer gives back the room it held while loading.
  EXPECT_EQ(table->contentInset().bottom, 0);
  // Even a pull of 200 points must not load again once the footer is in the no-more-data state.
  driver.drag(table.get(), 0, -200);
  driver.wait(0.5);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer->state(), ui::RefreshState::NoMoreData);
}

TEST_F(RefreshTest, AutoFooterSpinsOnlyWhileLoading) {
  rows.count = 5;  // a short list: the footer is in sight and does not load by itself
  table->reloadData();
  addAutoFooterWithTarget(*table, this, &RefreshTest::more);
  auto* footer = dynamic_cast<QMRefreshAutoCustomFooter*>(ui::refreshFooter(*table));
  ASSERT_TRUE(footer);
  window->layoutIfNeeded();
  EXPECT_EQ(footer->stateLabel().text(), "上滑加载更多...");
  EXPECT_TRUE(footer->loadingView()->isHidden());
  EXPECT_FALSE(footer->loadingView()->layer().animationForKeyForTesting("rotationAnimation"));
  // The spinner is centred 50 points left of the middle of the 375-point width, at 137.5.
  EXPECT_EQ(footer->loadingView()->center(), (ui::Point{375.0 / 2 - 50, 22}));

  ASSERT_TRUE(driver.tap("上滑加载更多..."));  // a tap on the text loads too
  loop.drain();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer->stateLabel().text(), "商品加载中...");
  EXPECT_FALSE(footer->loadingView()->isHidden());
  auto spin = footer->loadingView()->layer().animationForKeyForTesting("rotationAnimation");
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->keyPath, "transform.rotation.z");
  EXPECT_TRUE(spin->repeatsForever());
  // Ending must both hide the spinner and remove its animation, which repeats forever and would
  // not stop by itself.
  footerEndRefreshing(*table);
  EXPECT_TRUE(footer->loadingView()->isHidden());
  EXPECT_FALSE(footer->loadingView()->layer().animationForKeyForTesting("rotationAnimation"));

  // Scrolling to the end of a long list loads by itself.
  rows.count = 20;
  table->reloadData();
  window->layoutIfNeeded();
  // The list is 880 points long again, so dragging 250 from the top stays short of the end and the
  // count stays at 1.
  driver.drag(table.get(), 0, -250);
  EXPECT_EQ(loads, 1);
  // Reaching the largest offset triggers the load without a touch, and draining the loop lets the
  // callback run.
  table->setContentOffset({0, table->maximumContentOffset().y});
  loop.drain();
  EXPECT_EQ(loads, 2);
  footer->endRefreshingWithNoMoreDataForTesting();
  EXPECT_EQ(footer->stateLabel().text(), "没有更多商品了");
}

}  // namespace
