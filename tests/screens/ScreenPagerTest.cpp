// The sub-menu pager and its tabs against the station: which page each tab holds, what the tabs
// ask for, show and open, and what they report.
#include "ScreensWorld.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "view/common/AutoZoomImageView.h"
#include "view/news/NewsListController.h"
#include "view/news/SpecialMiniController.h"
#include "view/services/ScreenFunnyTableViewCell.h"
#include "view/services/ScreenFunnyViewController.h"
#include "view/services/ScreenSpecialCollectionViewCell.h"
#include "view/services/ScreenSpecialViewController.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>

namespace screens_test {
namespace {

using Kind = ScreenPageViewController::TabKind;

// The type alone picks the kind of tab. A type without a page of its own, including an empty one,
// falls to Empty rather than failing, so a menu with unfamiliar entries can still be shown.
TEST(ScreenPagerRules, TabKindsByTypeAndTheNewsTabsIds) {
  struct KindCase {
    const char* type;
    Kind kind;
  };
  for (auto c : std::initializer_list<KindCase>{{"menu8", Kind::NewsList},
                                                {"menu12", Kind::CategoryGrid},
                                                {"menu36", Kind::ContentList},
                                                {"menu5", Kind::Empty},
                                                {"", Kind::Empty}})
    EXPECT_EQ(ScreenPageViewController::tabKindFor(c.type), c.kind) << c.type;

  struct SplitCase {
    const char* value;
    const char* catid;
    const char* slideid;
  };
  // Only a double semicolon separates the two ids. "12;34" therefore stays whole as the category
  // id, and "12;;" has a category but an empty slide id.
  for (auto c : std::initializer_list<SplitCase>{
           {"12;;34", "12", "34"}, {"12", "12", ""}, {"", "", ""}, {"12;;", "12", ""}, {"12;34", "12;34", ""}}) {
    auto [catid, slideid] = ScreenPageViewController::splitTypeValue(c.value);
    EXPECT_EQ(catid, c.catid) << c.value;
    EXPECT_EQ(slideid, c.slideid) << c.value;
  }
}

TEST(ScreenPagerRules, GridItemsKeepTheProportionsOfA320PointGrid) {
  struct Case {
    double width, itemWidth, itemHeight;
  };
  // Both sides are scaled by width / 320 and not rounded, unlike the squares of the life page. For
  // 375 the factor is 1.171875, which turns 90 × 80 into 105.46875 × 93.75.
  for (auto c : std::initializer_list<Case>{{320, 90, 80}, {375, 105.46875, 93.75}, {414, 116.4375, 103.5}}) {
    const ui::Rect item = ScreenSpecialViewController::getFrameWith320WidthFrame(ui::Rect(0, 0, 90, 80), c.width);
    EXPECT_DOUBLE_EQ(item.width(), c.itemWidth) << c.width;
    EXPECT_DOUBLE_EQ(item.height(), c.itemHeight) << c.width;
  }
}

TEST(ScreenPagerRules, RowTimesAreWrittenInTheDevicesTimeZone) {
  const char* old = std::getenv("TZ");
  // Copied because setenv() below may invalidate the text getenv() returned. Afterwards the
  // pointer only tells whether the variable was set at all.
  const std::string saved = old ? old : "";
  struct Case {
    const char* zone;
    int64_t seconds;
    const char* shown;
  };
  foundation::log::ScopedCapture log;
  // The same second 0 falls on different days: 08:00 on 1 January in Shanghai, 19:00 on 31
  // December in New York. In the last row 40 seconds past 01:06 are cut off, not rounded up.
  for (auto c : std::initializer_list<Case>{{"Asia/Shanghai", 0, "1970-01-01 08:00"},
                                            {"UTC", 0, "1970-01-01 00:00"},
                                            {"America/New_York", 0, "1969-12-31 19:00"},
                                            {"Asia/Shanghai", 1765300000, "2025-12-10 01:06"}}) {
    setenv("TZ", c.zone, 1);
    // The C library may keep using the zone it read earlier until tzset() is called, so every
    // change of TZ is followed by one, the restoring one included.
    tzset();
    EXPECT_EQ(ScreenFunnyViewController::changeTimerWith(c.seconds), c.shown) << c.zone;
  }
  // An unset variable is unset again instead of being set to an empty text, which the C library
  // does not treat as the same thing. Later tests in this process would otherwise see another
  // zone.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_TRUE(log.contains("date:1970-01-01 00:00:00 +0000")) << log.joined();
}

TEST_F(ScreensWorld, TopicPagerHasATabPerEntryOfTheRightKindAndReportsEachChangeOnce) {
  auto pager = showTopicPager();
  settle();
  EXPECT_EQ(pager->titleLabel()->text(), "专题");
  ASSERT_EQ(pager->tabCount(), 4u);
  EXPECT_DOUBLE_EQ(pager->tabsView()->frame().height(), 36);
  // The four tabs share the screen's width equally.
  EXPECT_DOUBLE_EQ(pager->tabViewAtIndex(2)->frame().width(), ui::Screen::mainBounds().width() / 4);

  auto news = std::dynamic_pointer_cast<NewsListController>(pager->viewControllerAtIndex(0));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->catid(), "12");
  EXPECT_EQ(news->slideid(), "34");
  EXPECT_EQ(news->catname(), "本地新闻");
  // Both sides are compared as the delegate interface, because an object with several base classes
  // can have a different address for each of them.
  EXPECT_EQ(news->delegate().get(), static_cast<NewsListControllerDelegate*>(pager.get()));
  auto grid = std::dynamic_pointer_cast<ScreenSpecialViewController>(pager->viewControllerAtIndex(1));
  ASSERT_TRUE(grid);
  // The grid and the list push screens by themselves and need the navigation controller for it.
  // The news list gets none here; it reports a tapped row to the pager, which does the pushing.
  EXPECT_EQ(grid->nav(), nav.get());
  auto list = std::dynamic_pointer_cast<ScreenFunnyViewController>(pager->viewControllerAtIndex(2));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->nav(), nav.get());
  // "更多" is a grid of more topics.
  auto more = std::dynamic_pointer_cast<ScreenSpecialViewController>(pager->viewControllerAtIndex(3));
  ASSERT_TRUE(more);
  EXPECT_EQ(more->nav(), nav.get());

  // A baseline, so that reports made while the pager opened do not count. Each real change of tab
  // must add exactly one to it.
  const size_t before = events("nav_click").size();
  ASSERT_TRUE(sb.driver.tap("精彩专题"));
  sb.advance(1);
  settle();
  auto clicks = events("nav_click");
  ASSERT_EQ(clicks.size(), before + 1);
  EXPECT_EQ(clicks.back().properties["pagename"], "首页/专题/精彩专题");
  ASSERT_TRUE(sb.driver.tap("趣味视频"));
  sb.advance(1);
  settle();
  clicks = events("nav_click");
  ASSERT_EQ(clicks.size(), before + 2);
  EXPECT_EQ(clicks.back().properties["pagename"], "首页/专题/趣味视频");
  ASSERT_TRUE(sb.driver.tap("趣味视频"));  // the tab on show: no change, no report
  sb.advance(1);
  settle();
  EXPECT_EQ(events("nav_click").size(), before + 2);
  ASSERT_TRUE(sb.driver.tap("更多"));
  // Waits for category 920 in particular. The 精彩专题 tab opened earlier uses the same action, so its
  // request alone must not end the wait.
  ASSERT_TRUE(sb.loop.runUntil(
      [&] {
        for (const auto& r : requests(kCategoryAction))
          if (r.params["catid"] == "920") return true;
        return false;
      },
      60));
  waitForRequests(kCategoryAction, requests(kCategoryAction).size());
  std::vector<std::string> topics;
  // The name is optional in the model; a topic without one would show up as an empty text in the
  // comparison.
  for (const auto& topic : more->lists()) topics.push_back(topic->catname.value_or(""));
  EXPECT_EQ(topics, (std::vector<std::string>{"城市更新", "冬日影像", "图说本地"}));

  // A tab of a kind the pager does not know is a white page, not the pager's grey.
  auto unknown = std::make_shared<ScreenPageViewController>();
  unknown->setMenu(BaseModel::make<MenuModel>(
      Json{{"name", "专题"}, {"type", "menu8"}, {"sub_menu", Json::array({{{"name", "未知"}, {"type", "menu99"}}})}}));
  // Asking for the view builds the page without putting it on screen, which is enough for its tabs
  // to exist.
  unknown->view();
  auto blank = unknown->viewControllerAtIndex(0);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->className(), "ViewController");
  EXPECT_EQ(blank->view()->backgroundColor(), ui::Color::white());

  // A news row tapped in the list opens on the pager's navigation controller.
  auto item = BaseModel::make<ContentModel>(Json{{"id", "7"}, {"catid", "12"}, {"contenttype", 2}, {"title", "要闻"}});
  // Called directly, the way the news list calls its delegate, so no list has to be loaded for
  // this step.
  pager->onDidTouchContent(item);
  settle();
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(ScreensWorld, CategoryGridShowsTheChildCategoriesAndOpensTheirTopicPages) {
  auto pager = showTopicPager();
  auto grid = std::dynamic_pointer_cast<ScreenSpecialViewController>(pager->viewControllerAtIndex(1));
  ASSERT_TRUE(grid);
  ASSERT_TRUE(sb.driver.tap("精彩专题"));
  waitForRequests(kCategoryAction, 1);
  auto asked = requests(kCategoryAction);
  // Opening the tab must load it once only. The counts of 2, 3 and 4 further down build on this
  // one.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].params["catid"], "910");
  EXPECT_EQ(asked[0].params["_ck"], "catid,catname,full_path,itv_other,image");
  EXPECT_EQ(asked[0].params["_nk"], "catid,catname,full_path,itv_other,image");
  ASSERT_EQ(grid->lists().size(), 7u);
  EXPECT_EQ(grid->lists()[0]->catname, "城市记忆");

  // 375 points wide: items of 105.46875 × 93.75, three a row, no gaps.
  auto* view = grid->collectionView();
  // Checked first because the sizes below depend on it. Three items take 316.40625 points and a
  // fourth would need 421.875, so three fit in a row.
  ASSERT_DOUBLE_EQ(view->bounds().width(), 375);
  auto* second =
      dynamic_cast<ScreenSpecialCollectionViewCell*>(view->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
  ASSERT_NE(second, nullptr);
  EXPECT_DOUBLE_EQ(second->frame().width(), 105.46875);
  EXPECT_DOUBLE_EQ(second->frame().height(), 93.75);
  ASSERT_TRUE(second->autoImgView);
  EXPECT_EQ(second->autoImgView->type(), 2);
  EXPECT_EQ(second->accessibilityIdentifier(), "非遗传承");
  EXPECT_EQ(second->autoImgView->url(), station.hostUrl("mob") + "pictures/news_2.png");

  // A pull-down asks again and its header ends before the reply.
  auto* header = ui::refreshHeader(*view);
  ASSERT_NE(header, nullptr);
  header->beginRefreshing();
  // Runs what is already queued without waiting for the station, so a header still turning here
  // would be one that hangs on the reply.
  sb.loop.drain();
  EXPECT_FALSE(header->isRefreshingForTesting());
  waitForRequests(kCategoryAction, 2);
  // Still seven and not fourteen: a second load replaces the categories instead of adding to them.
  EXPECT_EQ(grid->lists().size(), 7u);

  // A tap opens the topic page of the category, titled with its name.
  grid->collectionViewDidSelectItemAtIndexPath(*view, ui::IndexPath::forItem(0, 0));
  settle();
  auto* topic = dynamic_cast<SpecialMiniController*>(nav->topViewController());
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->catId(), "911");
  EXPECT_TRUE(topic->isOriginal());
  EXPECT_EQ(topic->titles(), "城市记忆");
  EXPECT_EQ(topic->titleLabel()->text(), "城市记忆");
  // Goes back to the pager without animation before the grid is loaded again.
  nav->popViewController(false);
  settle();

  // A refusal changes nothing; a reply without children empties the grid.
  station.addAction("mob", kCategoryAction, [](const station::Request&) { return station::Reply::failure(1, "x"); });
  grid->loadListsData();
  waitForRequests(kCategoryAction, 3);
  // The refused request counts in the station's log like any other, but the rows already held
  // stay.
  EXPECT_EQ(grid->lists().size(), 7u);
  // This reply succeeds but names no children, which is an answer in its own right and clears the
  // grid. A failure, by contrast, says nothing about the children.
  station.addAction("mob", kCategoryAction, [](const station::Request&) {
    return station::Reply::ok({{"catid", "910"}});
  });
  grid->loadListsData();
  waitForRequests(kCategoryAction, 4);
  EXPECT_TRUE(grid->lists().empty());
  // The view must have been reloaded too, or it would go on drawing cells for categories that are
  // gone.
  EXPECT_EQ(view->numberOfItemsInSection(0), 0);
}

// The content tab, shown alone on a navigation controller.
class ContentTabTest : public ScreensWorld {
 protected:
  // Opens the tab and returns once its first page has been asked for, so a case starts with one
  // request in the log and counts its own from 2. It fits only a fresh log; a case that opens
  // several lists has to make them itself.
  std::shared_ptr<ScreenFunnyViewController> showList() {
    auto list = std::make_shared<ScreenFunnyViewController>();
    list->setDictInfo({{"name", "趣味视频"}, {"type", "menu36"}, {"type_value", "950"}});
    showInNavigation(list);
    list->setNav(nav.get());
    waitForRequests(kListsAction, 1);
    return list;
  }
  // Gives the pages in the order of the station's log, which need not be the order in which the
  // tab asked. A request without a page number shows as "?".
  std::vector<std::string> pagesAsked() const {
    std::vector<std::string> pages;
    for (auto& r : requests(kListsAction)) pages.push_back(r.params.value("page", "?"));
    return pages;
  }
  // One page of the station's sample list, as the station pages it.
  Json samplePage(int64_t page) const {
    // Page n covers the indices from (n - 1) × 15 up to n × 15, cut at the end of the list. Page 2
    // is 15 to 29, and a page past the end is an empty list, not an error.
    const Json all = station.data("screens")["lists"]["950"];
    Json items = Json::array();
    for (int64_t i = (page - 1) * 15; i < page * 15 && i < static_cast<int64_t>(all.size()); ++i)
      items.push_back(all[static_cast<size_t>(i)]);
    return {{"lists", items}};
  }
};

TEST_F(ContentTabTest, PullUpsAppendTheNextPagesAndAPullDownReplacesThem) {
  auto list = showList();
  auto first = requests(kListsAction).front();
  EXPECT_EQ(first.params["catid"], "950");
  EXPECT_EQ(first.params["page"], "1");
  EXPECT_EQ(first.params["pagesize"], "15");
  EXPECT_EQ(first.params["_lk"], ScreenFunnyViewController::kListFields);
  ASSERT_EQ(list->lists().size(), 15u);

  struct Step {
    const char* asks;
    size_t rows;
  };
  size_t sent = 1;
  // The sample has 40 rows, so page 3 brings only ten. Page 4 is still asked for and comes back
  // empty, which leaves the 40 rows in place.
  for (auto step : std::initializer_list<Step>{{"2", 30}, {"3", 40}, {"4", 40}}) {
    list->loadMore();
    waitForRequests(kListsAction, ++sent);
    EXPECT_EQ(pagesAsked().back(), step.asks);
    EXPECT_EQ(list->lists().size(), step.rows) << "after page " << step.asks;
  }
  list->refresh();
  waitForRequests(kListsAction, ++sent);
  EXPECT_EQ(pagesAsked().back(), "1");
  // The pull-down drops all 40 rows for the first 15 and starts counting pages from 1 again.
  ASSERT_EQ(list->lists().size(), 15u);
  EXPECT_EQ(list->lists()[0]->title, samplePage(1)["lists"][0]["title"].get<std::string>());

  // What a row shows, and what a tap on it opens and reports.
  auto* cell =
      dynamic_cast<ScreenFunnyTableViewCell*>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  // Refers to a row the list holds, so the list must not be loaded again while this is in use.
  const ContentModel& top = *list->lists()[0];
  EXPECT_EQ(cell->nameLabel->text(), top.title.value_or(""));
  EXPECT_EQ(cell->timeLabel->text(), ScreenFunnyViewController::changeTimerWith(top.inputtime));
  EXPECT_EQ(cell->timeLabel->textColor(), ui::Color::rgb255(98, 99, 100));
  EXPECT_DOUBLE_EQ(cell->bgView->alpha(), 0.7);
  EXPECT_DOUBLE_EQ(cell->frame().height(), 186);
  // The grey time stands on the cell's light background, clear of the dark strip and the picture;
  // the white title stays on the strip, and everything inside the row.
  const ui::Rect time = cell->timeLabel->frame(), strip = cell->bgView->frame(), title = cell->nameLabel->frame(),
                 picture = cell->headerImgView->frame();
  // These checks compare frames with each other instead of with fixed numbers, so the layout may
  // shift as long as nothing overlaps or leaves the row.
  EXPECT_FALSE(time.intersects(strip));
  EXPECT_FALSE(time.intersects(picture));
  EXPECT_TRUE(title.minX() >= strip.minX() && title.maxX() <= strip.maxX() && title.minY() >= strip.minY() &&
              title.maxY() <= strip.maxY());
  EXPECT_LE(time.maxY(), cell->bounds().height());
  EXPECT_EQ(cell->backgroundColor(), ui::Color::rgb255(235, 240, 241));
  EXPECT_EQ(cell->headerImgView->url(), top.thumb.value_or(""));
  list->tableViewDidSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0));
  settle();
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  auto clicks = events("btn_click");
  // Loading, pulling and reading cells must not have reported anything; the single report comes
  // from this tap.
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].properties["pagename"], top.title.value_or(""));
}

// A row's time that is no date shows nothing, instead of an impossible one.
TEST_F(ContentTabTest, ARowTimeThatIsNoDateShowsNothing) {
  // The time is kept as JSON because the rows differ in kind: integers, a text and a
  // floating-point number.
  struct Case {
    const char* name;
    Json inputtime;
    const char* shown;
  };
  // A number and the same number as text give the same time, here in Shanghai time as in the zone
  // table above. Everything below zero shows nothing, even -1. Milliseconds read as seconds would
  // land tens of thousands of years ahead, and 1e20 does not fit a 64-bit integer, whose largest
  // value is about 9.2e18.
  const std::vector<Case> cases = {
      {"a date", 1765300000, "2025-12-10 01:06"},
      {"a date as text", "1765300000", "2025-12-10 01:06"},
      {"negative", int64_t{-6919439311000000}, ""},
      {"before 1970 by a second", -1, ""},
      {"milliseconds", int64_t{1765300000000}, ""},
      {"beyond any integer", 1e20, ""},
      {"the largest integer", std::numeric_limits<int64_t>::max(), ""},
  };
  size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json page = samplePage(1);
    page["lists"][0]["inputtime"] = c.inputtime;
    // The page is captured by value, so the handler keeps its own copy after this pass of the loop
    // is over.
    station.addAction("mob", kListsAction, [page](const station::Request&) { return station::Reply::ok(page); });
    // The log runs on from case to case, so the expected count grows by one each time. This is
    // also why showList(), which waits for a count of 1, is not used here.
    asked += 1;
    auto list = std::make_shared<ScreenFunnyViewController>();
    list->setDictInfo({{"name", "趣味视频"}, {"type", "menu36"}, {"type_value", "950"}});
    showInNavigation(list);
    waitForRequests(kListsAction, asked);
    auto* cell =
        dynamic_cast<ScreenFunnyTableViewCell*>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->timeLabel->text(), c.shown);
  }
}

TEST_F(ContentTabTest, AFailedPullUpIsAskedAgainAndNothingElseMoves) {
  auto list = showList();
  // Shared and atomic because the handler keeps its own hold on the flag and reads it while
  // answering, apart from the test that changes it.
  auto refuse = std::make_shared<std::atomic<bool>>(true);
  station.addAction("mob", kListsAction, [this, refuse](const station::Request& r) {
    if (*refuse) return station::Reply::failure(1, "x");
    return station::Reply::ok(samplePage(foundation::jsonInt(r.params, "page", 1)));
  });
  list->loadMore();
  waitForRequests(kListsAction, 2);
  EXPECT_EQ(list->lists().size(), 15u);
  // The page number moves only when a page has arrived. Had the failed pull-up moved it, the next
  // one would ask for page 3 and rows 16 to 30 would be missing.
  EXPECT_EQ(list->page(), 1);
  *refuse = false;
  list->loadMore();
  waitForRequests(kListsAction, 3);
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2"}));
  EXPECT_EQ(list->lists().size(), 30u);

  // A reply without a list keeps the rows.
  station.addAction("mob", kListsAction, [](const station::Request&) { return station::Reply::ok({{"lists", 3}}); });
  // The reply counts as a success, but its "lists" is a number. The rows must survive, so the
  // pull-down may not clear them before it has a usable list.
  list->refresh();
  waitForRequests(kListsAction, 4);
  EXPECT_EQ(list->lists().size(), 30u);
}

TEST_F(ContentTabTest, APullDownAfterAPullUpWhoseReplyComesLateKeepsPageOneOnly) {
  auto list = showList();
  // Page 2 is held at the station until the test lets it go (at the latest when the test ends).
  struct Hold {
    // Guards "released", which the waiting handler and the test both use. "arrived" is atomic
    // instead, because the test polls it without taking the lock.
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    std::atomic<bool> arrived{false};
    void release() {
      {
        std::lock_guard lock(mutex);
        released = true;
      }
      cv.notify_all();
    }
  };
  auto hold = std::make_shared<Hold>();
  struct ReleaseAtEnd {
    std::shared_ptr<Hold> hold;
    // Runs on every way out of the test, a failed ASSERT included, so the handler is not left
    // waiting for its full ten seconds.
    ~ReleaseAtEnd() { hold->release(); }
  } releaseAtEnd{hold};
  const Json all = station.data("screens")["lists"]["950"];
  station.addAction("mob", kListsAction, [hold, all](const station::Request& r) {
    const int64_t page = foundation::jsonInt(r.params, "page", 1);
    if (page == 2) {
      // Set before the wait begins, so the test knows that page 2 has reached the station and the
      // pull-down really overtakes it.
      hold->arrived = true;
      std::unique_lock lock(hold->mutex);
      // The condition is tested before sleeping as well, so a release that came earlier is not
      // missed. After it page 2 is answered at once, as the last pull-up needs.
      hold->cv.wait_for(lock, std::chrono::seconds(10), [&] { return hold->released; });
    }
    Json items = Json::array();
    for (int64_t i = (page - 1) * 15; i < page * 15 && i < static_cast<int64_t>(all.size()); ++i)
      items.push_back(all[static_cast<size_t>(i)]);
    return station::Reply::ok({{"lists", items}});
  });
  list->loadMore();  // page 2, held
  ASSERT_TRUE(sb.loop.runUntil([&] { return hold->arrived.load(); }, 10));
  list->refresh();  // page 1, answered at once
  // The held request enters the log only when it is answered, so these two are the first load and
  // the pull-down.
  ASSERT_TRUE(sb.loop.runUntil([&] { return requests(kListsAction).size() >= 2; }, 10));
  // One request in flight can only be the held page 2, so the pull-down's reply is already in when
  // the rows are counted.
  ASSERT_TRUE(sb.loop.runUntil([&] { return MobService::sharedInstance().requestsInFlight() == 1; }, 10));
  settle();
  EXPECT_EQ(list->lists().size(), 15u);
  hold->release();
  waitForRequests(kListsAction, 3);
  // The late page 2 belongs to the list the pull-down replaced. Appending it would give 30 rows,
  // and moving the page number to 2 would make the next pull-up skip a page.
  EXPECT_EQ(list->lists().size(), 15u);
  EXPECT_EQ(list->page(), 1);
  list->loadMore();
  waitForRequests(kListsAction, 4);
  // In the order the station answered them: the first load, the pull-down, the late page 2, and
  // the next pull-up, which asks for page 2 again.
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "1", "2", "2"}));
  EXPECT_EQ(list->lists().size(), 30u);
}

}  // namespace
}  // namespace screens_test
