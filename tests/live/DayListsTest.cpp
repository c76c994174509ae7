// The two schedule day lists on screen: the rows they show and what a tap tells their pager.
#include "view/media/AudieoPlayBillListViewController.h"
#include "view/media/MediaPlaybillListCell.h"
#include "view/media/MediaPlaybillListController.h"

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "support/UiWorld.h"

#include <string>
#include <vector>

namespace live_day_lists_test {

constexpr int64_t kStart = 1765600000;  // the programme under test runs kStart … kEnd
// The window is 1800 seconds long, 12:26:40 to 12:56:40 at UTC+8. The tests probe the seconds
// around both ends, because television and radio disagree about who owns the second kEnd itself.
constexpr int64_t kEnd = kStart + 1800;

// Writes each message down as one text line, so a test can compare the whole list and catch a
// wrong, missing or doubled call in a single check.
struct TvListener : MediaPlaybillListDelegate {
  std::vector<std::string> calls;
  void onDidTouchPlaybill(const std::shared_ptr<BillcontentModel>& p) override {
    calls.push_back("replay " + p->title.value_or(""));
  }
  void onDidTouchPlayLive(const std::shared_ptr<BillcontentModel>& p) override {
    calls.push_back("live " + p->title.value_or(""));
  }
};

// Tells the two radio messages apart: a replay carries the programme and its row, while going live
// carries nothing, so the recorded word is all there is to compare.
struct FmListener : AudieoPlayBillListDelegate {
  std::vector<std::string> calls;
  void onDidTouchFMPlayLive(const Json& p, int64_t row) override {
    calls.push_back("replay " + LiveModel::programmeText(p, "program_name") + " row " + std::to_string(row));
  }
  void onDidTouchFMPlayLiving() override { calls.push_back("living"); }
};

// A delegate that answers neither message.
struct DeafListener : MediaPlaybillListDelegate, AudieoPlayBillListDelegate {};

// Shared set-up for both lists. A test sets the time first, then shows a list, since the rows read
// the clock when they are built; a later change of time needs a reload to reach the flags.
class DayListsTest : public UiWorld {
 protected:
  void SetUp() override {
    UiWorld::SetUp();
    // No server offset: "now" is the device clock.
    foundation::UserDefaults::standard().removeObjectForKey("localNowTime");
    // Both stored times must go. Left behind by another test, they could shift "now" away from the
    // second that setNow chose, and the edge cases here depend on single seconds.
    foundation::UserDefaults::standard().removeObjectForKey("serverNowTime");
  }

  void setNow(int64_t seconds) { clock.setWallTime(static_cast<double>(seconds)); }

  // Two programmes back to back: the second starts at kEnd + 1, so kEnd belongs to the first one's
  // window alone. The printed "12:00" deliberately differs from kStart, which is 12:26:40, so
  // finding it on screen proves the row shows the server's text and not a computed time.
  std::shared_ptr<PlaybillModel> tvDay() {
    return BaseModel::make<PlaybillModel>(Json::parse(R"({"playdate2": "12-13", "week": "周六", "billcontent": [
        {"title": "午间新闻", "start_time": )" + std::to_string(kStart) +
                                                      R"(, "end_time": )" + std::to_string(kEnd) +
                                                      R"(, "start_time_str": "12:00"},
        {"title": "生活帮", "start_time": )" + std::to_string(kEnd + 1) +
                                                      R"(, "end_time": )" + std::to_string(kEnd + 3600) +
                                                      R"(, "start_time_str": "12:30"}]})"));
  }

  // Four entries that mix the shapes a reply may take: times as text and as numbers, a null name,
  // and a string where a programme should be. The first entry ends at kStart - 1, just before the
  // programme under test begins.
  Json fmDay() {
    return Json::parse(R"([{"program_name": "早安新闻", "starttime": ")" + std::to_string(kStart - 7200) +
                       R"(", "endtime": ")" + std::to_string(kStart - 1) + R"("},
        {"program_name": "午间音乐厅", "host_name": "刘洋", "starttime": ")" +
                       std::to_string(kStart) + R"(", "endtime": )" + std::to_string(kEnd) +
                       R"(}, {"program_name": null, "starttime": 1, "endtime": 2}, "junk"])");
  }

  // Hands over the day and the delegate before the list goes on screen, so the first layout
  // already has its rows. The delegate may be null.
  std::shared_ptr<MediaPlaybillListController> showTv(const std::shared_ptr<MediaPlaybillListDelegate>& listener) {
    auto list = std::make_shared<MediaPlaybillListController>();
    list->setPlaybill(tvDay());
    list->setDelegate(listener);
    show(list);
    return list;
  }

  std::shared_ptr<AudieoPlayBillListViewController> showFm(
      const std::shared_ptr<AudieoPlayBillListDelegate>& listener) {
    auto list = std::make_shared<AudieoPlayBillListViewController>();
    list->setListArr(fmDay());
    list->setDelegate(listener);
    show(list);
    return list;
  }

  // The flag text of a row, as the row view shows it.
  std::string flagOf(ui::TableView* table, int64_t row) {
    // The cast gives null both for a missing cell and for a cell of another class. The two lists
    // share this cell type, so one helper serves both.
    auto* cell = dynamic_cast<MediaPlaybillListCell*>(table->cellForRowAtIndexPath({0, row}));
    // The "(no row)" text keeps a missing cell apart from a row whose flag is really empty, which
    // the tests expect for programmes still to come.
    return cell && cell->flagLabel() ? cell->flagLabel()->text() : "(no row)";
  }
};

TEST_F(DayListsTest, TelevisionRowsShowTimeNameAndFlag) {
  // One minute into the first programme: it is on air, and the second, which starts at kEnd + 1,
  // lies ahead.
  setNow(kStart + 60);
  auto list = showTv(std::make_shared<TvListener>());
  auto* table = list->tableView();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_EQ(table->separatorStyleForTesting(), ui::TableViewCellSeparatorStyle::None);
  EXPECT_EQ(table->rectForRow({0, 1}).height(), 44);
  EXPECT_NE(driver.find("12:00"), nullptr);
  EXPECT_NE(driver.find("午间新闻"), nullptr);
  EXPECT_EQ(flagOf(table, 0), "LIVE");
  EXPECT_EQ(flagOf(table, 1), "");  // still to come
}

// For television the start second counts as live and the end second does not: kStart and kEnd - 1
// go live, kEnd already replays, and kStart - 1 does nothing.
TEST_F(DayListsTest, TelevisionTapFollowsTheClockRule) {
  struct Case {
    int64_t now;
    const char* call;  // "" for none
  };
  for (auto c : std::initializer_list<Case>{{kStart - 1, ""},
                                            {kStart, "live 午间新闻"},
                                            {kEnd - 1, "live 午间新闻"},
                                            {kEnd, "replay 午间新闻"},
                                            {kEnd + 1, "replay 午间新闻"}}) {
    setNow(c.now);
    // A fresh listener and list for every case, so the recorded calls come from this case's single
    // tap.
    auto listener = std::make_shared<TvListener>();
    auto list = showTv(listener);
    ASSERT_TRUE(driver.tap("午间新闻")) << c.now - kStart;
    // An empty call text has a zero first character and stands for an empty list. Comparing whole
    // lists also fails if one tap sends two messages.
    EXPECT_EQ(listener->calls, c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{})
        << "at S" << (c.now - kStart >= 0 ? "+" : "") << c.now - kStart;
    // The row must lose its selection in every case, also before the start, when the delegate
    // hears nothing.
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRowForTesting().has_value());
  }
}

TEST_F(DayListsTest, TelevisionRowAtItsEndSecondShowsReplayAsTheTapDoes) {
  setNow(kEnd - 1);
  auto list = showTv(std::make_shared<TvListener>());
  EXPECT_EQ(flagOf(list->tableView(), 0), "LIVE");
  setNow(kEnd);
  // The row keeps the flag it was built with, so the list is reloaded and laid out again after the
  // clock moves by one second, from LIVE to replay.
  list->tableView()->reloadData();
  list->tableView()->layoutIfNeeded();
  EXPECT_EQ(flagOf(list->tableView(), 0), "回放");
}

TEST_F(DayListsTest, RadioRowsShowClockTimeAndFlags) {
  setNow(kStart + 60);
  auto list = showFm(std::make_shared<FmListener>());
  auto* table = list->tableView();
  ASSERT_NE(table, nullptr);
  // The "junk" entry still takes up a row, so the row index stays equal to the index in the
  // server's list.
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
  EXPECT_NE(driver.find("12:26"), nullptr);  // kStart on the station's clock (UTC+8)
  EXPECT_NE(driver.find("午间音乐厅"), nullptr);
  EXPECT_EQ(flagOf(table, 0), "回放");
  EXPECT_EQ(flagOf(table, 1), "LIVE");
  EXPECT_EQ(flagOf(table, 2), "回放");  // a null name shows empty
  EXPECT_EQ(flagOf(table, 3), "");      // not a programme: an empty row
}

// The time is after every window in the list, so a real programme would replay; only the shape of
// the entry decides whether the tap does anything.
TEST_F(DayListsTest, RadioRowThatIsNotAProgrammeDoesNothingWhenTapped) {
  setNow(kEnd + 10);
  auto listener = std::make_shared<FmListener>();
  auto list = showFm(listener);
  // Tapped through its cell because this row has no name on screen to search for.
  ASSERT_TRUE(driver.tap(list->tableView()->cellForRowAtIndexPath({0, 3})));
  EXPECT_TRUE(listener->calls.empty());
  ASSERT_TRUE(driver.tap(list->tableView()->cellForRowAtIndexPath({0, 2})));
  // The null name becomes empty text, which leaves two spaces: "replay " + "" + " row 2". The list
  // holds this one call, so the earlier tap on row 3 added nothing.
  EXPECT_EQ(listener->calls, std::vector<std::string>{"replay  row 2"});
}

// Radio keeps its end second live, unlike television: at kEnd the tap still sends "living", and
// the replay begins at kEnd + 1.
TEST_F(DayListsTest, RadioTapIsInclusiveAtBothEnds) {
  struct Case {
    int64_t now;
    const char* call;
  };
  // The replay text ends in "row 1" because the programme is the second entry of fmDay.
  for (auto c : std::initializer_list<Case>{{kStart - 1, ""},
                                            {kStart, "living"},
                                            {kEnd - 1, "living"},
                                            {kEnd, "living"},
                                            {kEnd + 1, "replay 午间音乐厅 row 1"}}) {
    setNow(c.now);
    auto listener = std::make_shared<FmListener>();
    auto list = showFm(listener);
    ASSERT_TRUE(driver.tap("午间音乐厅")) << c.now - kStart;
    EXPECT_EQ(listener->calls, c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{})
        << "at S" << (c.now - kStart >= 0 ? "+" : "") << c.now - kStart;
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRowForTesting().has_value());
  }
}

TEST_F(DayListsTest, WithoutADelegateThatAnswersATapOnlyDeselects) {
  setNow(kEnd + 10);
  // The first pass has no delegate at all, the second has one that inherits the default answers.
  // Both must end the same way, with no crash and no row left selected.
  for (bool deaf : {false, true}) {
    auto listener = std::make_shared<DeafListener>();
    auto tv = showTv(deaf ? listener : nullptr);
    ASSERT_TRUE(driver.tap("午间新闻"));
    EXPECT_FALSE(tv->tableView()->indexPathForSelectedRowForTesting().has_value());
    auto fm = showFm(deaf ? listener : nullptr);
    ASSERT_TRUE(driver.tap("午间音乐厅"));
    EXPECT_FALSE(fm->tableView()->indexPathForSelectedRowForTesting().has_value());
  }
}

// Three ways to have no programmes: a null list in the day, no day set at all, and a dictionary
// where the radio list expects an array.
TEST_F(DayListsTest, DaysWithoutProgrammesShowEmptyLists) {
  auto tv = std::make_shared<MediaPlaybillListController>();
  tv->setPlaybill(BaseModel::make<PlaybillModel>(Json::parse(R"({"week": "周一", "billcontent": null})")));
  show(tv);
  EXPECT_EQ(tv->tableView()->numberOfRowsInSection(0), 0);
  auto none = std::make_shared<MediaPlaybillListController>();
  show(none);
  EXPECT_EQ(none->tableView()->numberOfRowsInSection(0), 0);
  auto fm = std::make_shared<AudieoPlayBillListViewController>();
  fm->setListArr(Json::parse(R"({"content": "not a list"})"));
  show(fm);
  EXPECT_EQ(fm->tableView()->numberOfRowsInSection(0), 0);
}

}  // namespace live_day_lists_test
