// The search page against the sample station: the overlay with the history and the hot keywords,
// a search from the keyboard and from the overlay, the request on the wire, paging, failures and
// malformed replies, and the history as stored.
#include "SearchWorld.h"
#include "support/ReplyGate.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "view/news/SearchController.h"
#include "view/news/SearchHistoryCell.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Responder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace search_page_test {
namespace {

using search_test::kHotKeysAction;
using search_test::kSearchAction;
using search_test::SearchWorld;

// Drives a SearchController through the keyboard, taps and direct calls, and judges it by the
// station's request log, the rows in datas() and the history in the user defaults. Opening the
// page brings up the overlay and asks for hot keywords; a search closes the overlay, stores the
// keyword and loads page 1, and pulls append further pages. Replies come in through the event
// loop, so a test has to settle or wait for a condition before it reads a result. Tests of unusual
// replies put their own answer in place of the station's.
class SearchPageTest : public SearchWorld {
 protected:
  // The type is set before the page is shown, because the request for hot keywords goes out on
  // opening and is built from it: "12;;3401" becomes catid 12 and id 3401. Each call replaces the
  // page member, so an overlay or field taken from an earlier page is not the current one.
  std::shared_ptr<SearchController> openSearch(const std::string& type = "12;;3401") {
    page = std::make_shared<SearchController>();
    page->setType(type);
    nav = showInNavigation(page);
    settle();
    return page;
  }
  // Types into the field that has the keyboard and presses return.
  void typeAndReturn(const std::string& text) {
    ASSERT_TRUE(sb.driver.type(text));
    ASSERT_TRUE(sb.driver.pressReturn());
    settle();
  }
  static std::vector<std::string> titles(const SearchController& p) {
    std::vector<std::string> out;
    // A record without a title gives an empty string instead of being skipped, so positions here
    // match the rows.
    for (const auto& item : p.datas()) out.push_back(item->title.value_or(""));
    return out;
  }
  // The list's pull-up control starts, as when a reader drags the list up past its end.
  void pullUp() {
    auto* table = page->tableView();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(ui::refreshFooter(*table), nullptr);
    ui::refreshFooter(*table)->beginRefreshing();
    // The loop is drained but not settled, so a caller can act while the page is still on its way.
    // Callers wait for what they need: the gate in the overlap test, or settle() for a plain pull.
    sb.loop.drain();
  }
  std::shared_ptr<SearchController> page;
};

TEST_F(SearchPageTest, AKeyboardSearchSendsTheKeywordClosesTheOverlayAndIsRemembered) {
  openSearch();
  ASSERT_NE(page->searchHistoryView(), nullptr);
  ASSERT_NE(page->searchField(), nullptr);
  // The field has the keyboard from the start, which is why typeAndReturn can type without tapping
  // it first.
  EXPECT_EQ(ui::Responder::currentFirstResponder(), page->searchField());
  EXPECT_EQ(page->searchField()->placeholder(), "请输入查询关键字");
  EXPECT_TRUE(sb.driver.isShowing("取消"));
  // Nothing is searched until the reader searches.
  EXPECT_TRUE(requests(kSearchAction).empty());

  typeAndReturn("公交");
  auto sent = requests(kSearchAction);
  ASSERT_EQ(sent.size(), 1u);
  // The sort "id" is sent although the test sets none, and the 15 rows below are one full page of
  // the requested size.
  EXPECT_EQ(own(sent[0]), (Json{{"q", "公交"}, {"page", 1}, {"pagesize", 15}, {"_sk", "*"}, {"s_order", "id"}}));
  EXPECT_EQ(page->datas().size(), 15u);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 15);
  for (const auto& title : titles(*page)) EXPECT_NE(title.find("公交"), std::string::npos) << title;
  EXPECT_EQ(page->searchHistoryView(), nullptr);
  EXPECT_EQ(SearchHistoryView::storedHistory(), std::vector<std::string>{"公交"});
  auto events = services::AnalyticsMirror::shared().events();
  auto search = std::find_if(events.begin(), events.end(), [](auto& e) { return e.eventId == "search"; });
  ASSERT_NE(search, events.end());
  EXPECT_EQ(search->properties["ctx"], "SearchController");
  // "extendinfo" is JSON text inside the event's properties, so it needs a parse of its own. If it
  // is missing, the default "{}" still parses and the keyword comparison fails instead.
  auto ext = foundation::parseJson(search->properties.value("extendinfo", std::string("{}")));
  ASSERT_TRUE(ext);
  EXPECT_EQ((*ext)["keyword"], "公交");

  // The same keyword again is stored once; a new one after it.
  page->searchKey("公交");
  settle();
  page->searchKey("地铁");
  settle();
  EXPECT_EQ(SearchHistoryView::storedHistory(), (std::vector<std::string>{"公交", "地铁"}));
  // A search started from code also writes its keyword into the field.
  EXPECT_EQ(page->searchField()->text(), "地铁");

  // Coming back to the page: a new empty field with the keyboard, and a new overlay with the
  // history as now stored.
  nav->pushViewController(std::make_shared<BaseViewController>(), false);
  settle();
  // The field is given up while another screen is on top, so a pointer from searchField() must be
  // fetched again after coming back.
  EXPECT_EQ(page->searchField(), nullptr);
  nav->popViewController(false);
  settle();
  ASSERT_NE(page->searchField(), nullptr);
  EXPECT_EQ(page->searchField()->text(), "");
  ASSERT_NE(page->searchHistoryView(), nullptr);
  EXPECT_EQ(page->searchHistoryView()->searchHistoryKeys(), (std::vector<std::string>{"公交", "地铁"}));
}

TEST_F(SearchPageTest, ReturnInAnEmptyFieldSendsNothingAndKeepsTheOverlay) {
  openSearch();
  ASSERT_TRUE(sb.driver.pressReturn());
  settle();
  EXPECT_TRUE(requests(kSearchAction).empty());
  ASSERT_NE(page->searchHistoryView(), nullptr);
  EXPECT_NE(page->searchHistoryView()->superview(), nullptr);
  // The key itself is missing here. That differs from a history whose last entry was deleted,
  // which leaves an empty array under the key.
  EXPECT_FALSE(foundation::UserDefaults::standard().arrayForKey(SearchHistoryView::kHistoryKey).has_value());
}

TEST_F(SearchPageTest, TheOverlayListsTheHistoryOverSevenHotKeywordsAndAChoiceSearches) {
  // The history has to be stored before the page opens, since the overlay shows what it finds at
  // that time.
  SearchHistoryView::storeHistory({"马拉松"});
  openSearch();
  auto* overlay = page->searchHistoryView();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->frame().origin.y, 10);
  auto hot = requests(kHotKeysAction);
  ASSERT_EQ(hot.size(), 1u);
  EXPECT_EQ(own(hot[0]), (Json{{"catid", "12"}, {"id", "3401"}, {"_ck", "id,content"}}));
  EXPECT_EQ(overlay->searchHotKeys(),
            (std::vector<std::string>{"公交", "地铁", "供暖", "图书馆", "马拉松", "招聘会", "城市记忆"}));
  EXPECT_EQ(overlay->collViewHeightConstraint(), 120);
  EXPECT_EQ(overlay->bottomViewHeightConstraint(), 148);
  EXPECT_EQ(overlay->tableViewHeightConstraint(), 44);
  EXPECT_EQ(overlay->topViewHeightConstraint(), 72);
  // The hot keyword block starts where the history block ends: one row of 44 plus 28 gives 72.
  EXPECT_EQ(overlay->bottomView()->frame().origin.y, 72);

  // A hot keyword searches and the overlay closes itself; the page still knows it, so it does not
  // come back.
  ASSERT_TRUE(sb.driver.tap("图书馆"));
  settle();
  auto sent = requests(kSearchAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["q"], "图书馆");
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_FALSE(page->datas().empty());
  EXPECT_EQ(SearchHistoryView::storedHistory(), (std::vector<std::string>{"马拉松", "图书馆"}));
  nav->pushViewController(std::make_shared<BaseViewController>(), false);
  settle();
  nav->popViewController(false);
  settle();
  // The same overlay object and a single hot keyword request show that no new overlay was made on
  // return. This differs from a keyboard search, after which searchHistoryView() is null and a
  // return builds a new one.
  EXPECT_EQ(page->searchHistoryView(), overlay);
  EXPECT_EQ(requests(kHotKeysAction).size(), 1u);
}

TEST_F(SearchPageTest, AHistoryRowSearchesAndDeletingTheOnlyEntryHidesItsBlock) {
  SearchHistoryView::storeHistory({"供暖"});
  openSearch();
  auto* overlay = page->searchHistoryView();
  ASSERT_NE(overlay, nullptr);
  auto* cell =
      dynamic_cast<SearchHistoryCell*>(overlay->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->titLabel->text(), "供暖");
  ASSERT_TRUE(sb.driver.tap(cell->deleteBtn.get()));
  settle();
  EXPECT_EQ(overlay->topViewHeightConstraint(), 0);
  EXPECT_EQ(overlay->tableViewHeightConstraint(), 0);
  auto stored = foundation::UserDefaults::standard().arrayForKey(SearchHistoryView::kHistoryKey);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, Json::array());
  EXPECT_TRUE(requests(kSearchAction).empty());

  // A row of a new overlay searches its keyword.
  SearchHistoryView::storeHistory({"地铁"});
  // The first overlay also offers "地铁" among its hot keywords. Closing it keeps the tap below from
  // landing there instead of on the new overlay's history row.
  page->searchHistoryView()->close();
  auto again = std::make_shared<SearchController>();
  nav->pushViewController(again, false);
  settle();
  ASSERT_NE(again->searchHistoryView(), nullptr);
  ASSERT_TRUE(sb.driver.tap("地铁"));
  settle();
  auto sent = requests(kSearchAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["q"], "地铁");
}

TEST_F(SearchPageTest, HotKeywordSourcesAndReplies) {
  struct Case {
    const char* type;
    const char* catid;
    const char* id;
  };
  // A type with ";;" is split into catid and id, one without it serves as both, and an empty one
  // sends both empty.
  for (const Case& c : {Case{"12;;345", "12", "345"}, Case{"777", "777", "777"}, Case{"", "", ""}}) {
    station.clearRequestLog();
    openSearch(c.type);
    auto hot = requests(kHotKeysAction);
    ASSERT_EQ(hot.size(), 1u) << c.type;
    EXPECT_EQ(hot[0].params["catid"], c.catid) << c.type;
    EXPECT_EQ(hot[0].params["id"], c.id) << c.type;
    // Unknown items of the station are refused with its message; no source gives no keywords.
    EXPECT_TRUE(page->searchHistoryView()->searchHotKeys().empty()) << c.type;
    // An alert left by a refusal would still be in front when the next case opens its page.
    if (auto alert = ui::AlertView::frontAlert()) alert->dismissWithClickedButtonIndex(0, false);
    settle();
  }

  struct Reply {
    const char* label;
    Json data;
    std::vector<std::string> keys;
  };
  // The text is split at "#", so "a#b" gives two keywords, while an empty text gives one empty
  // keyword and not an empty list. Content that is missing or not a text gives none, and so does
  // data that is not a dictionary.
  for (const Reply& r : std::initializer_list<Reply>{{"two", {{"content", "a#b"}}, {"a", "b"}},
                                                     {"empty text", {{"content", ""}}, {""}},
                                                     {"missing", Json::object(), {}},
                                                     {"null", {{"content", nullptr}}, {}},
                                                     {"a number", {{"content", 5}}, {}},
                                                     {"a list", {{"content", Json::array({"a"})}}, {}},
                                                     {"data a text", "a#b", {}}}) {
    ResponseModel reply;
    reply.setCode(0);
    reply.setData(r.data);
    EXPECT_EQ(SearchHistoryView::hotKeysOf(reply), r.keys) << r.label;
  }
}

TEST_F(SearchPageTest, BlockHeightsFollowTheListLengths) {
  struct Case {
    size_t history, hot;
    double table, top, grid, bottom;
  };
  // A history row takes 44, a grid row takes 40 and holds three keywords, and a block with entries
  // adds 28. Seven keywords need three grid rows, 120, so their block is 148; six fit in two rows,
  // 80 and 108. An empty block is 0 and drops the 28 as well.
  for (const Case& c : {Case{0, 0, 0, 0, 0, 0}, Case{1, 0, 44, 72, 0, 0}, Case{0, 1, 0, 0, 40, 68},
                        Case{3, 7, 132, 160, 120, 148}, Case{2, 6, 88, 116, 80, 108}}) {
    auto h = SearchHistoryView::heightsFor(c.history, c.hot);
    EXPECT_EQ(h.table, c.table) << c.history << "/" << c.hot;
    EXPECT_EQ(h.top, c.top) << c.history << "/" << c.hot;
    EXPECT_EQ(h.grid, c.grid) << c.history << "/" << c.hot;
    EXPECT_EQ(h.bottom, c.bottom) << c.history << "/" << c.hot;
  }
}

TEST_F(SearchPageTest, PullsPageOnAndAnEmptyPageStillMovesTheCounter) {
  openSearch();
  // A pull before any search asks without a keyword.
  page->reloadResults();
  settle();
  auto sent = requests(kSearchAction);
  ASSERT_EQ(sent.size(), 1u);
  // Before a search the key is left out altogether, not sent as an empty text.
  EXPECT_FALSE(sent[0].params.contains("q"));
  EXPECT_EQ(sent[0].params["page"], 1);

  page->searchKey("公交");
  settle();
  ASSERT_EQ(page->datas().size(), 15u);
  page->loadMoreResults();
  settle();
  sent = requests(kSearchAction);
  // The three are the reload without a keyword, page 1 of the search and this page 2.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].params["page"], 2);
  EXPECT_EQ(sent[2].params["q"], "公交");
  EXPECT_EQ(page->currentPage(), 2);
  const size_t afterTwo = page->datas().size();
  EXPECT_GT(afterTwo, 20u);
  // Page 3 is empty: no rows, but the next pull asks for page 4.
  page->loadMoreResults();
  settle();
  EXPECT_EQ(page->datas().size(), afterTwo);
  EXPECT_EQ(page->currentPage(), 3);
  page->loadMoreResults();
  settle();
  EXPECT_EQ(requests(kSearchAction).back().params["page"], 4);
  // A reload goes back to page 1 and replaces the rows.
  page->reloadResults();
  settle();
  EXPECT_EQ(requests(kSearchAction).back().params["page"], 1);
  EXPECT_EQ(page->datas().size(), 15u);
  EXPECT_EQ(page->currentPage(), 1);

  // Nonsense finds nothing.
  page->searchKey("zzqxv");
  settle();
  EXPECT_TRUE(page->datas().empty());
}

// Pulls that overlap: while a further page waits, another pull-up asks nothing, and a new search
// made meanwhile is not followed by the old search's page when that comes at last.
TEST_F(SearchPageTest, OverlappingPullsKeepTheRowsOfTheLatestSearch) {
  openSearch();
  page->searchKey("公交");
  settle();
  ASSERT_EQ(page->datas().size(), 15u);
  // The handler holds its own share of the gate, so the gate lives as long as the action that
  // waits on it. The action is installed after the first search, whose page 1 therefore came from
  // the station's usual answer.
  auto gate = std::make_shared<testing_support::ReplyGate>();
  station.addAction("mob", kSearchAction, [gate](const station::Request& request) {
    const std::string keyword = foundation::jsonString(request.params, "q");
    const int64_t number = foundation::jsonInt(request.params, "page");
    // Only the old keyword waits, so the new search can be answered while page 2 of the old one is
    // held back.
    if (keyword == "公交") gate->wait();
    Json lists = Json::array();
    // Fifteen records make a full page, and ids stay distinct across pages: page 1 has 100 to 114,
    // page 2 has 200 to 214.
    for (int64_t i = 0; i < 15; ++i)
      lists.push_back({{"id", std::to_string(number * 100 + i)},
                       {"catid", "12"},
                       {"contenttype", 2},
                       {"title", keyword + " 第" + std::to_string(number) + "页"}});
    return station::Reply::ok({{"lists", lists}});
  });
  station.clearRequestLog();

  pullUp();
  // The first pull must have reached the station before the second is made, or the two would not
  // overlap.
  ASSERT_TRUE(sb.loop.runUntil([&] { return gate->waiting() == 1; }, 10));
  page->loadMoreResults();  // a second pull-up while the first waits asks nothing
  // Success here is the wait running out: for one second no second request arrives at the gate.
  EXPECT_FALSE(sb.loop.runUntil([&] { return gate->waiting() > 1; }, 1));

  page->searchKey("地铁");
  // Waits for the new rows themselves, because the old request is still held and the page has work
  // outstanding.
  ASSERT_TRUE(sb.loop.runUntil([&] { return !titles(*page).empty() && titles(*page)[0] == "地铁 第1页"; }, 10));
  gate->open();
  settle();
  // The gate opened after the new rows were in place, so a late page 2 that was accepted would
  // show as extra or replaced rows. Fifteen equal titles rule out both.
  EXPECT_EQ(titles(*page), std::vector<std::string>(15, "地铁 第1页")) << "the old search's page 2 was dropped";
  EXPECT_EQ(page->currentPage(), 1);

  // This pull has to go through, which shows that the dropped reply does not leave later pulls
  // blocked.
  pullUp();
  settle();
  // The station saw the one page 2 of the old search, page 1 of the new one and now its page 2.
  std::vector<std::pair<std::string, int64_t>> asked;
  for (const auto& r : requests(kSearchAction))
    asked.emplace_back(foundation::jsonString(r.params, "q"), foundation::jsonInt(r.params, "page"));
  // Sorting leaves the order of arrival out of the comparison, so only which pages were asked for,
  // and how often, counts.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, int64_t>>{{"公交", 2}, {"地铁", 1}, {"地铁", 2}}));
  ASSERT_EQ(page->datas().size(), 30u);
  EXPECT_EQ(titles(*page).back(), "地铁 第2页");
}

TEST_F(SearchPageTest, FailuresKeepTheRowsAndMalformedRepliesChangeNothing) {
  openSearch();
  page->searchKey("公交");
  settle();
  ASSERT_EQ(page->datas().size(), 15u);

  answerSearchWith(station::Reply::failure(30001, "搜索服务繁忙"));
  page->searchKey("地铁");
  settle();
  EXPECT_EQ(page->datas().size(), 15u);
  ASSERT_NE(ui::AlertView::frontAlert(), nullptr);
  EXPECT_TRUE(sb.driver.isShowing("搜索服务繁忙"));
  // Dismissed so that the same message seen after the next call can only come from a new alert.
  ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(0, false);
  page->loadMoreResults();
  settle();
  // A failed further page leaves the counter at 1, so the next pull asks for page 2 again, whereas
  // an empty page that succeeds moves it on.
  EXPECT_EQ(page->currentPage(), 1);
  EXPECT_TRUE(sb.driver.isShowing("搜索服务繁忙"));
  ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(0, false);
  settle();

  // The order matters, because rows and counter carry over from one reply to the next. The first
  // four have no array under "lists" and leave both alone; the array without a single dictionary
  // comes last because it counts as an empty page and clears the rows.
  for (const Json& data : {Json("lists"), Json{{"lists", "x"}}, Json{{"lists", {{"a", 1}}}}, Json(nullptr),
                           Json{{"lists", Json::array({1, "two", nullptr})}}}) {
    answerSearchWith(station::Reply::ok(data));
    page->reloadResults();
    settle();
    page->loadMoreResults();
    settle();
  }
  // Only the last reply was a list (of no records): the reload emptied the rows and the next
  // page moved the counter.
  EXPECT_TRUE(page->datas().empty());
  EXPECT_EQ(page->currentPage(), 2);
  // Malformed replies pass silently, unlike the failure above, which shows the station's message.
  EXPECT_EQ(ui::AlertView::frontAlert(), nullptr);

  // A body that is not JSON at all.
  station.addAction("mob", kSearchAction, [](const station::Request&) {
    station::Reply raw;
    raw.raw = "<html>busy</html>";
    raw.contentType = "text/html";
    return raw;
  });
  page->reloadResults();
  settle();
  EXPECT_TRUE(page->datas().empty());
}

TEST_F(SearchPageTest, RowsTakeTheCellAndHeightOfTheirKind) {
  struct Case {
    int contenttype;
    double width, height;
  };
  // The two heights of kind 3 fit a quarter of the width plus 42.5: 320 gives 80 + 42.5 = 122.5
  // and 375 gives 93.75 + 42.5 = 136.25. The other kinds listed stay at 89, whichever of the two
  // widths they are tried with.
  for (const Case& c :
       {Case{3, 320, 122.5}, Case{3, 375, 136.25}, Case{2, 320, 89}, Case{1, 375, 89}, Case{4, 375, 89}}) {
    auto item = BaseModel::make<ContentModel>(Json{{"contenttype", c.contenttype}});
    EXPECT_EQ(SearchResultList::rowHeight(*item, c.width), c.height) << c.contenttype << " at " << c.width;
  }
}

TEST_F(SearchPageTest, ATapOpensTheItemAndCancelLeaves) {
  // The page is pushed over a root of its own so that cancelling has a screen to go back to.
  auto root = std::make_shared<BaseViewController>();
  nav = showInNavigation(root);
  page = std::make_shared<SearchController>();
  page->setType("12;;3401");
  page->setIsFromCounty(true);
  nav->pushViewController(page, false);
  settle();
  typeAndReturn("公交都市");
  ASSERT_EQ(page->datas().size(), 1u);
  ASSERT_TRUE(sb.driver.tap(page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  settle();
  EXPECT_EQ(nav->topViewController()->nibName(), "MediaContentVideoController");
  nav->popViewController(false);
  settle();
  ASSERT_EQ(nav->topViewController(), page.get());
  ASSERT_NE(page->searchField(), nullptr);
  // Text typed but not searched must not hold the page back when the reader cancels.
  page->searchField()->setText("abc");
  ASSERT_TRUE(sb.driver.tap("取消"));
  // The test's own pops are not animated and need only settle(); leaving by the button is given a
  // second on the clock as well.
  sb.advance(1);
  settle();
  EXPECT_EQ(nav->topViewController(), root.get());
  EXPECT_EQ(page->searchField(), nullptr);
}

}  // namespace
}  // namespace search_page_test
