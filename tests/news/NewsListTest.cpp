// The channel list: the banner and first-page sequence, paging, top marking, row heights and the
// failure paths, against the sample station.
#include "NewsFixture.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/common/NewsContentListCell.h"
#include "view/news/NewsListController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"

#include <functional>
#include <limits>
#include <set>

namespace news_test {
namespace {

// Opens a real list controller on a navigation screen, lets its requests to the in-process station
// finish, and then checks the request log, the controller's rows and what is drawn. Tests that
// need special data replace the station's lists action before the list asks for it; the others
// read the station's sample channels. Calls that start requests have no result until settle() has
// run, so checks on rows come after it. The request log grows through a whole test, so the
// expected counts and indexes include the requests made by opening the list.
class NewsListTest : public NewsWorld {
 protected:
  // The channel, banner and headline settings are in place before the controller is shown, because
  // showing it is what starts its loading. The list comes back already settled, so a test can read
  // its rows at once.
  std::shared_ptr<NewsListController> openList(const std::string& catid, const std::string& slideid,
                                               bool headlines = false) {
    auto list = std::make_shared<NewsListController>();
    list->setCatid(catid);
    list->setSlideid(slideid);
    list->setIsHeadlines(headlines);
    nav = showInNavigation(list);
    settle();
    return list;
  }
};

TEST_F(NewsListTest, BannerFirstThenPageOne) {
  auto list = openList("12", "101", true);
  auto sent = requests(kListsAction);
  // Exactly two requests, in log order: the banner's comes first with 5 items and no page number,
  // then the channel's with 15 items and page 1.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].params["catid"], "101");
  EXPECT_EQ(sent[0].params["pagesize"], 5);
  EXPECT_FALSE(sent[0].params.contains("page"));
  EXPECT_EQ(sent[1].params["catid"], "12");
  EXPECT_EQ(sent[1].params["pagesize"], 15);
  EXPECT_EQ(sent[1].params["page"], 1);
  EXPECT_EQ(list->slides().size(), 5u);
  ASSERT_EQ(list->datas().size(), 15u);
  auto* table = list->tableView();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->numberOfSections(), 2);
  // Section 0 exists but holds no rows, while the 15 items sit in section 1. Code that looks for
  // an item's cell must therefore use the last section.
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
  EXPECT_EQ(table->numberOfRowsInSection(1), 15);
  EXPECT_TRUE(sb.driver.isShowing(list->datas()[0]->title.value_or("?")));
}

// An item time that is no date shows no age and no date: the row's date stays empty. (The row shows
// the later of its two times, and an absent update time is 0: a time before 1970 never shows.)
TEST_F(NewsListTest, AnItemTimeThatIsNoDateShowsNothing) {
  // Times are taken from the sandbox's clock, the one the test controls, so the expected ages do
  // not drift: now - 20 * 60 is 1200 seconds back and reads as 20 minutes.
  const int64_t now = static_cast<int64_t>(sb.clock.now());
  struct Case {
    const char* name;
    Json inputtime;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"twenty minutes old", now - 20 * 60, "20分钟前"},
      {"in the future", now + 600, "刚刚"},
      {"milliseconds", now * 1000, ""},
      {"beyond any integer", 1e20, ""},
      {"the largest integer", std::numeric_limits<int64_t>::max(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json item = {{"id", "1"}, {"catid", "14"}, {"title", "路况"}, {"contenttype", "2"}};
    Json timed = item;
    timed["inputtime"] = c.inputtime;
    // The item is captured by value, since the handler answers later and must not depend on this
    // pass's local variables. Each pass registers the action again and opens a new list, so no row
    // carries over from the case before.
    station.addAction("mob", kListsAction, [timed](const station::Request&) {
      return station::Reply::ok({{"lists", Json::array({timed})}, {"page", 1}, {"pagesize", 15}});
    });
    auto list = openList("14", "");
    ASSERT_EQ(list->datas().size(), 1u);
    auto* table = list->tableView();
    // Counting back from the number of sections finds the item rows whether or not another section
    // stands before them. The cast gives null for another kind of cell, which the assertion stops
    // on before dateLabel is read.
    auto* row = dynamic_cast<NewsContentListCell*>(table->cellForRowAtIndexPath({table->numberOfSections() - 1, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->dateLabel->text(), c.shown);
  }
}

// A banner that fails in transport keeps the channel's list coming: its first page is asked for
// all the same and shown, and no HUD is left waiting.
TEST_F(NewsListTest, ABannerThatFailsInTransportStillBringsThePage) {
  // One action serves both requests, so the handler tells them apart by catid: 101, the banner,
  // gets status 502, and the channel gets a single item.
  station.addAction("mob", kListsAction, [](const station::Request& request) {
    if (request.params.value("catid", "") == "101") {
      station::Reply r;
      r.status = 502;
      return r;
    }
    const Json item = {{"id", "1"}, {"catid", "12"}, {"title", "横幅之外的新闻"}, {"contenttype", "2"}};
    return station::Reply::ok({{"lists", Json::array({item})}, {"page", 1}, {"pagesize", 15}});
  });
  auto list = openList("12", "101");
  auto sent = requests(kListsAction);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].params["catid"], "101");
  EXPECT_EQ(sent[1].params["catid"], "12");
  EXPECT_EQ(sent[1].params["page"], 1);
  EXPECT_TRUE(list->slides().empty());
  ASSERT_EQ(list->datas().size(), 1u);
  EXPECT_TRUE(sb.driver.isShowing("横幅之外的新闻"));
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
}

TEST_F(NewsListTest, HeadlinesMarkTopOnlyOnRefresh) {
  auto list = openList("12", "", true);
  ASSERT_EQ(list->datas().size(), 15u);
  // Of the 15 rows on the first page, indexes 0 to 4 are marked and 5 to 14 are not.
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(list->datas()[i]->isTop, i < 5) << i;
  list->loadMore();
  settle();
  // The second page adds 11 rows to the first 15, and none of them, indexes 15 to 25, may be
  // marked even though this is the headline list.
  ASSERT_EQ(list->datas().size(), 26u);
  for (size_t i = 15; i < 26; ++i) EXPECT_FALSE(list->datas()[i]->isTop) << i;
  // Another channel never marks.
  auto other = openList("13", "", false);
  for (const auto& item : other->datas()) EXPECT_FALSE(item->isTop);
}

TEST_F(NewsListTest, LoadMoreAdvancesOnAnEmptyPage) {
  auto list = openList("14", "");
  EXPECT_EQ(list->currentPage(), 1);
  list->loadMore();
  settle();
  EXPECT_EQ(list->currentPage(), 2);
  // Page 2 is short, 7 rows after the first 15, yet the next pull-up still asks for page 3.
  EXPECT_EQ(list->datas().size(), 22u);
  list->loadMore();
  settle();
  EXPECT_EQ(list->currentPage(), 3) << "an empty page still counts";
  EXPECT_EQ(list->datas().size(), 22u);
  auto sent = requests(kListsAction);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].params["page"], 3);
}

// Pulls that overlap are kept apart: a second pull-up while one waits asks nothing, a pull-up
// answered after a newer pull-down adds nothing, and a first page that failed is asked again.
TEST_F(NewsListTest, OverlappingPullsAreKeptApart) {
  auto list = openList("14", "");
  ASSERT_EQ(list->datas().size(), 15u);
  list->loadMore();
  // There is no settle() between the two calls, so the second arrives while page 2 is still
  // awaited. The log then holds two requests, page 1 from opening and one page 2, not three.
  list->loadMore();
  settle();
  auto sent = requests(kListsAction);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params["page"], 2);
  EXPECT_EQ(list->datas().size(), 22u);

  // The footer's pull-up asks for page 3 and loadData() asks for page 1 before either answer is
  // taken in, which makes four requests in all.
  ui::refreshFooter(*list->tableView())->beginRefreshing();
  list->loadData();
  settle();
  sent = requests(kListsAction);
  ASSERT_EQ(sent.size(), 4u);
  // The two are on their way together: the station may take them in either order.
  std::set<int64_t> pages = {sent[2].params["page"].get<int64_t>(), sent[3].params["page"].get<int64_t>()};
  EXPECT_EQ(pages, (std::set<int64_t>{1, 3}));
  EXPECT_EQ(list->datas().size(), 15u);
  // Page 3 of this channel is empty, so the row count alone could not show that its reply was
  // dropped; a page number of 3 would.
  EXPECT_EQ(list->currentPage(), 1);
  // Dropping the reply must still end the footer's refreshing state.
  EXPECT_FALSE(ui::refreshFooter(*list->tableView())->isRefreshingForTesting());

  station.addAction("mob", kListsAction, [](const station::Request&) { return station::Reply::failure(7, "维护"); });
  auto fresh = openList("15", "");
  EXPECT_TRUE(fresh->datas().empty());
  fresh->loadMore();
  settle();
  EXPECT_EQ(requests(kListsAction).back().params["page"], 1) << "page 1 never came, so a pull-up asks for it";
}

TEST_F(NewsListTest, ServerFailureShowsItsMessageAndKeepsTheRows) {
  auto list = openList("13", "");
  ASSERT_EQ(list->datas().size(), 15u);
  station.addAction("mob", kListsAction, [](const station::Request&) {
    station::Reply r = station::Reply::failure(7, "envelope");
    // The envelope and its data carry different messages, so the alert check below proves that the
    // one inside data is shown.
    r.body["data"] = {{"message", "栏目维护中"}};
    return r;
  });
  list->loadData();
  settle();
  auto alert = ui::AlertView::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "栏目维护中");
  EXPECT_EQ(list->datas().size(), 15u);
}

TEST_F(NewsListTest, BadRepliesKeepTheRows) {
  auto list = openList("13", "");
  ASSERT_EQ(list->datas().size(), 15u);
  // The order matters: the first three bodies hold no usable list and leave the 15 rows alone,
  // while the last one empties them, so a case expecting 15 cannot follow it.
  for (Json data :
       {Json("text"), Json::array({1, 2}), Json{{"lists", "none"}}, Json{{"lists", Json::array({1, "x"})}}}) {
    station.addAction("mob", kListsAction, [data](const station::Request&) { return station::Reply::ok(data); });
    list->loadData();
    settle();
    // A lists array whose entries are not objects counts as a valid page with no items, hence 0
    // rows. is_object() is tested first because looking up a key in text or an array would throw.
    const size_t expected = data.is_object() && data["lists"].is_array() ? 0u : 15u;
    EXPECT_EQ(list->datas().size(), expected) << data.dump();
  }
}

TEST(NewsListRowHeight, ByKindOfItem) {
  struct Case {
    Json item;
    double height;
  };
  // An advertisement mark outranks the content type: type 3 with is_ad "1" is 115 high, but with
  // is_ad "0" it is 122.5.
  for (const Case& c : std::initializer_list<Case>{{{{"is_ad", "1"}, {"contenttype", "3"}}, 115},
                                                   {{{"is_ad", "0"}, {"contenttype", "3"}}, 122.5},
                                                   {{{"contenttype", "2"}}, 89},
                                                   {{{"contenttype", "4"}, {"is_ad", ""}}, 89},
                                                   {{{"contenttype", "1"}, {"is_ad", "2"}}, 115}}) {
    auto item = BaseModel::make<ContentModel>(c.item);
    EXPECT_DOUBLE_EQ(NewsListController::rowHeight(*item, 320), c.height) << c.item.dump();
  }
}

// The guess list's floating "换一批" covers no text a person must read: scrolled to its end, the
// list's last row lies above the button, every text of it in sight.
TEST_F(NewsListTest, TheGuessListsButtonLeavesTheLastRowsTextUncovered) {
  // Built by hand because openList() has no guess setting, and that must be set before the list is
  // shown.
  auto list = std::make_shared<NewsListController>();
  list->setCatid("12");
  list->setIsGuess(true);
  nav = showInNavigation(list);
  settle();
  auto* table = list->tableView();
  auto* button = list->refreshGuessBtn();
  ASSERT_TRUE(table && button);
  ASSERT_FALSE(button->isHidden());
  ASSERT_FALSE(list->datas().empty());
  table->setContentOffset(table->maximumContentOffset());
  // The scroll has to be worked through and laid out before the last cell is fetched and measured,
  // otherwise positions from before the scroll could be compared.
  sb.loop.drain();
  sb.window->layoutIfNeeded();
  // The button and every label are converted to the same coordinate space, without which
  // intersects() would mean nothing.
  const ui::Rect covered = button->convertRectToView(button->bounds(), nullptr);
  const int64_t last = table->numberOfRowsInSection(table->numberOfSections() - 1) - 1;
  auto* cell = table->cellForRowAtIndexPath(ui::IndexPath{table->numberOfSections() - 1, last});
  ASSERT_TRUE(cell);
  int texts = 0;
  // A std::function captured by reference lets the lambda call itself down the view tree. Hidden
  // and empty labels are skipped, as they show no text to cover.
  std::function<void(ui::View&)> look = [&](ui::View& v) {
    if (auto* label = dynamic_cast<ui::Label*>(&v); label && !label->isHidden() && !label->text().empty()) {
      ++texts;
      const ui::Rect at = label->convertRectToView(label->bounds(), nullptr);
      EXPECT_FALSE(at.intersects(covered)) << label->text() << " under the button at " << covered.y();
    }
    for (const auto& child : v.subviews()) look(*child);
  };
  look(*cell);
  // Without this, a cell with no visible label would pass with nothing compared.
  EXPECT_GT(texts, 0);
}

}  // namespace
}  // namespace news_test
