// The radio station list and the station's schedule pager.
#include "RadioWorld.h"

#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/media/AudieoPlayBillListViewController.h"
#include "view/media/AudieoPlayBillViewController.h"
#include "view/media/MediaFMLiveController.h"
#include "view/media/RadioStationTableViewCell.h"
#include "view/media/RadioStationViewController.h"

#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

#include <functional>

namespace radio_test {

namespace {

// Serves both to register the station's reply and to count the requests sent, so the two must stay
// the same text.
inline constexpr const char* kSlidesAction = "mob.php?m=mobile&c=index&a=lists";

}  // namespace

// Adds a banner reply to the world's station list, so that a test can set banners and stations
// separately before it opens the list.
class StationListTest : public RadioWorld {
 protected:
  // The base comes first because it starts the station that the action is added to. The handler
  // reads slidesReply when a request arrives, so a reply set later in the test body still takes
  // effect.
  void SetUp() override {
    RadioWorld::SetUp();
    station.addAction("mob", kSlidesAction, [this](const station::Request&) {
      std::lock_guard lock(mutex);
      return slidesReply;
    });
  }
  // The dictionary and the navigation stack are handed over before the push, since showing the
  // page sends its requests; the type_value "31" goes out as the banner request's catid. On return
  // the replies have settled.
  std::shared_ptr<RadioStationViewController> openList() {
    auto list = std::make_shared<RadioStationViewController>();
    list->setDictInfo({{"name", "广播直播"}, {"type_value", "31"}});
    list->setNav(nav.get());
    push(list);
    settle();
    return list;
  }
  // Gives null when the table has no cell there or the cell is of another class, so callers assert
  // before using it.
  RadioStationTableViewCell* row(RadioStationViewController& list, int64_t index) {
    return dynamic_cast<RadioStationTableViewCell*>(list.tableVIew()->cellForRowAtIndexPath({0, index}));
  }
  // Empty by default, which gives a list without a banner.
  station::Reply slidesReply = station::Reply::ok({{"lists", Json::array()}});
};

TEST_F(StationListTest, RowsShowStationsAndAReplayButtonOnlyWithProgrammes) {
  // A day with no programmes in it: having days is not enough for a replay button, unlike the
  // second station, which has no days at all.
  Json emptyDays = Json::array({{{"week", "周一"}, {"playdate", "12-01"}, {"content", Json::array()}}});
  setStations(Json::array({stationRecord("11", "新闻广播", kNewsLive, sevenDays()),
                           stationRecord("12", "交通广播", kTrafficLive, Json::array()),
                           stationRecord("13", "音乐广播", kNewsLive, emptyDays)}));
  auto list = openList();
  auto sent = requests(kSlidesAction);
  ASSERT_EQ(sent.size(), 1u);
  // Compares the whole parameter set, so an extra parameter fails the test as much as a missing
  // one.
  EXPECT_EQ(ownParams(sent[0]),
            (Json{{"catid", "31"}, {"_lk", RadioStationViewController::kSlidesFields}, {"pagesize", 5}}));
  EXPECT_EQ(requests(kRadioAction).size(), 1u);
  ASSERT_EQ(list->lists().size(), 3u);
  struct Case {
    int64_t index;
    const char* name;
    bool replay;
  };
  for (auto c : {Case{0, "新闻广播", true}, Case{1, "交通广播", false}, Case{2, "音乐广播", false}}) {
    SCOPED_TRACE(c.name);
    auto* cell = row(*list, c.index);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->text(), c.name);
    EXPECT_EQ(cell->programnowLabel()->text(), "午间音乐厅");
    EXPECT_EQ(!cell->button()->isHidden(), c.replay);
    // The tag carries the row number, which is how a button shared by all rows' code can be told
    // apart.
    EXPECT_EQ(cell->button()->tag(), c.index);
    EXPECT_DOUBLE_EQ(cell->frame().height(), 90);
  }
  // No banner: no visible header.
  EXPECT_LT(list->tableViewHeightForHeaderInSection(*list->tableVIew(), 0), 1e-6);
}

// The stations share their live address and schedule and differ in id and name, so only the name
// shows which one was opened: row 3 is "电台3".
TEST_F(StationListTest, TheReplayButtonOfTheFourthRowOpensTheFourthStationsSchedule) {
  Json stations = Json::array();
  for (int i = 0; i < 5; ++i)
    stations.push_back(stationRecord(std::to_string(20 + i), "电台" + std::to_string(i), kNewsLive, sevenDays()));
  setStations(stations);
  auto list = openList();
  auto* cell = row(*list, 3);
  ASSERT_TRUE(cell);
  cell->button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  sb.loop.drain();
  auto* schedule = dynamic_cast<AudieoPlayBillViewController*>(nav->topViewController());
  ASSERT_TRUE(schedule);
  EXPECT_EQ(schedule->liveModel()->fc_name, "电台3");
}

TEST_F(StationListTest, ABannerHeadsTheListAndAPullEndsAtOnce) {
  slidesReply = station::Reply::ok({{"lists", Json::array({{{"id", "7001"},
                                                            {"catid", "40"},
                                                            {"title", "晚间书场"},
                                                            {"contenttype", 4},
                                                            {"full_path", "首页_直播_广播_晚间书场"}}})}});
  auto list = openList();
  ASSERT_EQ(list->slides().size(), 1u);
  // The height follows from the screen width; a width of 412 would give 200.
  EXPECT_DOUBLE_EQ(list->tableViewHeightForHeaderInSection(*list->tableVIew(), 0),
                   ui::Screen::mainBounds().width() / 2.06);
  // The banner is asked for once; a pull asks for the stations again.
  auto* header = ui::refreshHeader(*list->tableVIew());
  ASSERT_NE(header, nullptr);
  header->beginRefreshing();
  sb.loop.drain();
  // Checked before settle(), so the header has to stop without waiting for the stations' reply.
  EXPECT_FALSE(header->isRefreshingForTesting());
  settle();
  EXPECT_EQ(requests(kSlidesAction).size(), 1u);
  // One request from opening the list and one from the pull.
  EXPECT_EQ(requests(kRadioAction).size(), 2u);
}

TEST_F(StationListTest, ARowOpensTheStationLive) {
  auto list = openList();
  list->tableViewDidSelectRowAtIndexPath(*list->tableVIew(), {0, 1});
  sb.loop.drain();
  auto* page = dynamic_cast<MediaFMLiveController*>(nav->topViewController());
  ASSERT_TRUE(page);
  // The flag is false on a page opened for live listening and true on one opened from the
  // schedule, as the replay test below expects, so do not read it by its name.
  EXPECT_FALSE(page->isLive());
  EXPECT_EQ(page->liveModel()->fc_name, "交通广播");
}

TEST_F(RadioWorld, TheScheduleHasOneTabPerDayAndOpensReplaysWithTheirPlace) {
  Json days = sevenDays();
  // Two ways a text can be missing, an absent key and a null value; both must give an empty label
  // and leave the day's other label in place.
  days[1].erase("week");
  days[2]["playdate"] = nullptr;
  auto schedule = std::make_shared<AudieoPlayBillViewController>();
  schedule->setLiveModel(BaseModel::make<LiveModel>(stationRecord("11", "新闻广播", kNewsLive, days)));
  push(schedule);
  EXPECT_EQ(schedule->titleLabel()->text(), "回放节目单");
  const double width = ui::Screen::mainBounds().width();
  for (uint64_t i = 0; i < 7; ++i) EXPECT_NEAR(schedule->tabViewAtIndex(i)->frame().width(), width / 7, 0.5);
  // Gathers label texts depth first, so week comes before date. The inner function is a
  // std::function because it has to call itself by name.
  auto labels = [&](uint64_t i) {
    std::vector<std::string> texts;
    std::function<void(const ui::View&)> collect = [&](const ui::View& view) {
      for (const auto& v : view.subviews()) {
        if (auto* l = dynamic_cast<ui::Label*>(v.get())) texts.push_back(l->text());
        collect(*v);
      }
    };
    // The tab's own view, inside the pager's tab holder.
    for (const auto& v : schedule->tabViewAtIndex(i)->subviews())
      if (!dynamic_cast<ui::Label*>(v.get())) collect(*v);
    return texts;
  };
  EXPECT_EQ(labels(0), (std::vector<std::string>{"周1", "12-01"}));
  EXPECT_EQ(labels(1), (std::vector<std::string>{"", "12-02"}));
  EXPECT_EQ(labels(2), (std::vector<std::string>{"周3", ""}));

  schedule->setActiveTabIndex(4);
  sb.loop.drain();
  auto day = std::dynamic_pointer_cast<AudieoPlayBillListViewController>(schedule->viewControllerAtIndex(4));
  ASSERT_TRUE(day);
  // Called for its effect, so that the view exists before the table is asked for.
  day->view();
  ASSERT_TRUE(day->tableView());
  // Row 0 of day 4 is the programme that ended: that day lies 2 * 86400 seconds back, so it ran
  // from now - 180000 to now - 176400.
  day->tableViewDidSelectRowAtIndexPath(*day->tableView(), {0, 0});
  sb.loop.drain();
  auto* replay = dynamic_cast<MediaFMLiveController*>(nav->topViewController());
  ASSERT_TRUE(replay);
  EXPECT_TRUE(replay->isLive());
  // The replay page is told its place as well as its programme: day index 4 here, and row 0 in the
  // next check.
  EXPECT_EQ(replay->selectCount(), 4);
  EXPECT_EQ(replay->selectBigCount(), 0);
  EXPECT_EQ(replay->contentDic(), days[4]["content"][0]);
}

// An empty day array is a valid schedule: the page still opens with its title, and the pager gets
// zero tabs.
TEST_F(RadioWorld, AStationWithoutDaysGivesAScheduleWithoutTabs) {
  auto schedule = std::make_shared<AudieoPlayBillViewController>();
  schedule->setLiveModel(BaseModel::make<LiveModel>(stationRecord("12", "交通广播", kTrafficLive, Json::array())));
  push(schedule);
  EXPECT_EQ(schedule->numberOfTabsForViewPager(*schedule), 0u);
  EXPECT_EQ(schedule->titleLabel()->text(), "回放节目单");
}

}  // namespace radio_test
