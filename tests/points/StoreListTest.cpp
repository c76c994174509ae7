// The store lists: the tag by kind, the paging, a failed pull-up, the rows and a tap.
#include "PointsFixture.h"

#include "lib/DataCenter/models/store/StoreModel.h"
#include "view/common/BaseViewController.h"
#include "view/store/StoreListCell.h"
#include "view/store/StoreListController.h"

#include "support/ReplyGate.h"

#include <atomic>

namespace points_test {
namespace {

// Drives the store list screen against a station that answers in the server's place, checking what
// the list asks for, keeps and shows. Each test opens the screen through openList, waits for the
// expected number of award/lists requests, then reads the controller's rows and page, the alert,
// or the recorded events. Replies come from the station's own data or from a handler a test
// installs with addAction before the request it should answer. The delegate just records its
// calls, so that a tap or a scroll can be checked afterwards.
class RecordingListDelegate : public StoreListDelegate {
 public:
  void onDidTouchCellItem(const std::string& faId, bool isCanExchange) override {
    taps.emplace_back(faId, isCanExchange);
  }
  void didScroll(double y) override { offsets.push_back(y); }
  std::vector<std::pair<std::string, bool>> taps;
  std::vector<double> offsets;
};

class StoreListTest : public PointsWorld {
 protected:
  // Kind, exchange flag and delegate are set before the screen is shown, because showing it sends
  // the first request: the tests wait for award/lists without calling loadData.
  std::shared_ptr<StoreListController> openList(int64_t storeType, bool canExchange = true) {
    auto list = std::make_shared<StoreListController>();
    list->setStoreType(storeType);
    list->setIsCanExchange(canExchange);
    list->setDelegate(&delegate);
    showInNavigation(list);
    return list;
  }
  RecordingListDelegate delegate;
};

TEST_F(StoreListTest, TheKindChoosesTheTag) {
  struct Case {
    int64_t storeType;
    Json tag;  // null: no tag sent
  };
  // waitFor counts requests from the start of the test, not per list, so the expected number grows
  // by one with each kind.
  size_t seen = 0;
  for (const auto& c : std::initializer_list<Case>{{0, "gold"}, {1, "game"}, {2, nullptr}}) {
    auto list = openList(c.storeType);
    waitFor("award/lists", ++seen);
    const Json params = requests("award/lists").back().params;
    // Kind 2 must send no tag: a missing key becomes a null Json here, which equals the null in
    // the table.
    EXPECT_EQ(params.contains("tag") ? params["tag"] : Json(), c.tag) << c.storeType;
    // Digits sent as text would fail here; these must travel as JSON numbers.
    for (const char* key : {"pagesize", "typeid", "channel", "dosubmit", "page"}) EXPECT_TRUE(params[key].is_number());
    EXPECT_EQ(params["pagesize"], 15);
    EXPECT_EQ(params["page"], 1);
  }
}

TEST_F(StoreListTest, PagesOneToFourThenOneAndAFailedPullUpKeepsThePage) {
  // Written by the test and read in the station's handler, hence atomic. Zero refuses nothing,
  // since pages start at 1.
  std::atomic<int64_t> failPage{0};
  station.addAction("fun", "award/lists", [&failPage](const station::Request& r) {
    const int64_t page = foundation::jsonInt(r.params, "page");
    if (page == failPage) {
      station::Reply refused = station::Reply::failure(1, "稍后再试");
      refused.body["data"] = {{"message", "稍后再试"}};
      return refused;
    }
    Json items = Json::array();
    // Full pages of 15, the size asked for, with ids made from the page: page 2 gives 200 to 214,
    // so no id repeats.
    for (int i = 0; i < 15; ++i)
      items.push_back({{"fa_id", std::to_string(page * 100 + i)},
                       {"fa_title", "奖品" + std::to_string(page)},
                       {"fa_gold", "20"},
                       {"fa_store", "5"},
                       {"fa_way", "快递到家"}});
    return station::Reply::ok(items);
  });
  auto list = openList(0);
  waitFor("award/lists", 1);
  // The pull-ups are requests 2, 3 and 4 and bring the pages of the same numbers: 4 pages of 15
  // make the 60 rows below.
  for (int i = 0; i < 3; ++i) {
    list->loadMore();
    waitFor("award/lists", 2 + i);
  }
  EXPECT_EQ(list->currentPage(), 4);
  EXPECT_EQ(list->datas().size(), 60u);
  list->loadData();
  waitFor("award/lists", 5);
  std::vector<int64_t> pages;
  for (const auto& r : requests("award/lists")) pages.push_back(r.params["page"].get<int64_t>());
  EXPECT_EQ(pages, (std::vector<int64_t>{1, 2, 3, 4, 1}));
  EXPECT_EQ(list->datas().size(), 15u);
  EXPECT_EQ(list->currentPage(), 1);

  // A refused page 2 must leave page and rows alone, so that the next pull-up asks for page 2
  // again and not for page 3.
  failPage = 2;
  list->loadMore();
  waitFor("award/lists", 6);
  EXPECT_EQ(alertText(), "稍后再试");
  EXPECT_EQ(list->currentPage(), 1);
  EXPECT_EQ(list->datas().size(), 15u);
  failPage = 0;
  list->loadMore();
  waitFor("award/lists", 7);
  EXPECT_EQ(requests("award/lists").back().params["page"], 2);
  EXPECT_EQ(list->currentPage(), 2);
  EXPECT_EQ(list->datas().size(), 30u);
}

TEST_F(StoreListTest, RowsShowTheItemAndATapTellsTheDelegateAndReports) {
  // Opened with canExchange false, so the false in the recorded tap shows that the list hands on
  // its own setting.
  auto list = openList(1, false);
  waitFor("award/lists", 1);
  ASSERT_EQ(list->datas().size(), 5u);  // the station's five Zolla prizes
  auto* cell = dynamic_cast<StoreListCell*>(list->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  const StoreModel& first = *list->datas()[0];
  EXPECT_EQ(cell->contentLabel->text(), first.fa_title.value_or(""));
  EXPECT_EQ(cell->postTypeBtn->titleForState(ui::ControlStateNormal), "定点兑换");
  EXPECT_EQ(cell->postTypeBtn->imageForState(ui::ControlStateNormal)->name(), "store_location");
  // A stock of 12 is under 100, so the exact count is shown with the store_shao picture.
  EXPECT_EQ(cell->numStatusBtn->titleForState(ui::ControlStateNormal), "剩余12件");
  EXPECT_EQ(cell->numStatusBtn->imageForState(ui::ControlStateNormal)->name(), "store_shao");
  ASSERT_TRUE(cell->numLabel->attributedText());
  EXPECT_EQ(cell->numLabel->attributedText()->string(), "20 小Pemmo");
  // Character 1 is the 0 of the price 20, in red; 2 is the space and 3 begins the grey unit.
  EXPECT_EQ(cell->numLabel->attributedText()->colorAtForTesting(1), ui::Color::rgb255(226, 18, 0));
  EXPECT_EQ(cell->numLabel->attributedText()->colorAtForTesting(3), ui::Color::rgb255(146, 146, 146));
  EXPECT_EQ(list->tableView->rectForRow(ui::IndexPath::forRow(0, 0)).height(), 110);

  ASSERT_TRUE(sb.driver.tap(first.fa_title.value_or("")));
  ASSERT_EQ(delegate.taps.size(), 1u);
  EXPECT_EQ(delegate.taps[0], std::make_pair(first.fa_id.value_or(""), false));
  auto clicks = events("nav_click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].properties["pagename"], "Zolla掌柜_" + first.fa_title_short.value_or(""));
  EXPECT_EQ(clicks[0].properties["ctx"], "StoreListController");

  // Scrolling reports the vertical offset.
  list->tableView->setContentOffset({0, 30});
  ASSERT_FALSE(delegate.offsets.empty());
  EXPECT_EQ(delegate.offsets.back(), 30);
}

}  // namespace
}  // namespace points_test

namespace points_test {
namespace {

// The list's pages answer only while its screen is there: a pull-up answered after the screen has
// gone shows nothing.
TEST_F(StoreListTest, APullUpAnsweredAfterTheScreenHasGoneDoesNothing) {
  auto list = openList(0);
  waitFor("award/lists", 1);
  auto gate = std::make_shared<testing_support::ReplyGate>();
  // Installed once the first page is in, so the gate holds back the pull-up alone.
  station.addAction("fun", "award/lists", [gate](const station::Request&) {
    gate->wait();
    station::Reply refused = station::Reply::failure(1, "稍后再试");
    refused.body["data"] = {{"message", "稍后再试"}};
    return refused;
  });
  list->loadMore();
  // Leaving is tested only once the request sits in the handler; before that no reply would be
  // pending.
  ASSERT_TRUE(sb.loop.runUntil([&] { return gate->waiting() == 1; }, 10));
  // The window, the navigation and the local variable must all let go of the screen. That it then
  // expires shows the pending request doesn't keep it alive.
  std::weak_ptr<StoreListController> gone = list;
  sb.window->setRootViewController(std::make_shared<BaseViewController>());
  nav.reset();
  list.reset();
  ASSERT_TRUE(gone.expired());
  // Only now does the refusal arrive. It carries a text, so a list that still handled it would
  // show an alert.
  gate->open();
  settle();
  EXPECT_EQ(requests("award/lists").size(), 2u);
  EXPECT_EQ(alertText(), "");
}

}  // namespace
}  // namespace points_test
